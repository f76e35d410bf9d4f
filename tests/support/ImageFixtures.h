#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QtEndian>

namespace lumivast::test {

inline QImage solidImage(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// The colour most opaque pixels of a picture share: a button's fill, whatever its title, icon,
// edge and rounded corners leave of it.
inline QColor fillColour(const QImage& picture)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (const QColor pixel = picture.pixelColor(x, y); pixel.alpha() == 255)
                ++counts[pixel.rgb()];
    QRgb commonest = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            commonest = it.key();
        }
    return most ? QColor(commonest) : QColor();
}

inline QByteArray encoded(const QImage& image, const char* format = "png")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.write(image);
    return bytes;
}

inline QByteArray pngBytes(QSize size, QColor colour = Qt::red)
{
    return encoded(solidImage(size, colour));
}

// An icon file holding one picture per size (each a different shade, so a test can tell which
// one was read). Built from the single-picture files Qt writes, entries merged.
inline QByteArray icoBytes(const QList<QSize>& sizes)
{
    QList<QByteArray> entries;
    QList<QByteArray> pictures;
    int shade = 40;
    for (const QSize& size : sizes) {
        const QByteArray single = encoded(solidImage(size, QColor(shade, 0, 0)), "ico");
        shade += 60;
        entries.append(single.mid(6, 16));
        const quint32 offset = qFromLittleEndian<quint32>(single.constData() + 6 + 12);
        pictures.append(single.mid(offset));
    }
    QByteArray file;
    const quint16 header[3] = {qToLittleEndian<quint16>(0), qToLittleEndian<quint16>(1),
                               qToLittleEndian<quint16>(quint16(sizes.size()))};
    file.append(reinterpret_cast<const char*>(header), sizeof header);
    quint32 offset = quint32(6 + 16 * sizes.size());
    for (qsizetype index = 0; index < entries.size(); ++index) {
        QByteArray entry = entries[index];
        qToLittleEndian<quint32>(quint32(pictures[index].size()), entry.data() + 8);
        qToLittleEndian<quint32>(offset, entry.data() + 12);
        offset += quint32(pictures[index].size());
        file.append(entry);
    }
    for (const QByteArray& picture : pictures)
        file.append(picture);
    return file;
}

inline quint32 crc32(const char* data, qsizetype size)
{
    quint32 crc = 0xFFFFFFFFu;
    for (qsizetype i = 0; i < size; ++i) {
        crc ^= quint8(data[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG whose header claims a picture of `side` x `side` pixels, with next to no data behind
// it: what a hostile server sends to make a decoder allocate gigabytes.
inline QByteArray pngClaimingSide(int side)
{
    QByteArray png = pngBytes(QSize(1, 1));
    // The header chunk: length at 8, type at 12, width and height at 16 and 20, checksum at 29.
    qToBigEndian<quint32>(quint32(side), png.data() + 16);
    qToBigEndian<quint32>(quint32(side), png.data() + 20);
    qToBigEndian<quint32>(crc32(png.constData() + 12, 17), png.data() + 29);
    return png;
}

// A real, complete PNG of any size that stays small in memory and on disk: one bit a pixel.
inline QByteArray monochromePngBytes(QSize size)
{
    QImage image(size, QImage::Format_Mono);
    image.fill(1);
    return encoded(image);
}

// The bytes in a gzip wrapper, as a server sends a compressed SVG (".svgz").
inline QByteArray gzipped(const QByteArray& bytes)
{
    const QByteArray zlib = qCompress(bytes);
    // qCompress: a 4-byte length, a 2-byte zlib header, the deflate data, a 4-byte checksum.
    const QByteArray deflated = zlib.mid(6, zlib.size() - 10);
    QByteArray file("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
    file += deflated;
    quint32 trailer[2] = {qToLittleEndian(crc32(bytes.constData(), bytes.size())), qToLittleEndian(quint32(bytes.size()))};
    file.append(reinterpret_cast<const char*>(trailer), sizeof trailer);
    return file;
}

// An SVG document of `side` x `side` pixels around `body`, the xlink namespace declared.
inline QByteArray svgDocument(const QByteArray& body, int side = 16)
{
    const QByteArray sideText = QByteArray::number(side);
    return R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width=")" + sideText +
           R"(" height=")" + sideText + R"(">)" + body + "</svg>";
}

// Whether any pixel of the image is exactly `colour`.
inline bool showsColour(const QImage& image, QColor colour)
{
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            if (pixels.pixelColor(x, y) == colour)
                return true;
        }
    }
    return false;
}

// A picture of this machine, a PNG of a colour no other fixture uses in a temporary folder of
// its own, and the SVG a hostile server sends to show it: one <image> naming the file by its
// absolute path over the whole square.
class LocalPicture {
public:
    static QColor colour() { return QColor(18, 201, 123); }

    LocalPicture() { solidImage(QSize(16, 16), colour()).save(path(), "png"); }

    QString path() const { return m_folder.filePath(QStringLiteral("picture.png")); }

    QByteArray svgDrawingIt(int side = 16) const
    {
        const QByteArray sideText = QByteArray::number(side);
        return svgDocument(R"(<image xlink:href=")" + path().toHtmlEscaped().toUtf8() + R"(" width=")" + sideText +
                               R"(" height=")" + sideText + R"("/>)",
                           side);
    }

private:
    QTemporaryDir m_folder;
};

} // namespace lumivast::test
