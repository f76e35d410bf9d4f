#include "LumivastStreamingAppKit/platform/images/ImageDecoding.h"

#include <QBuffer>
#include <QByteArrayList>
#include <QImageReader>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>

namespace lumivast::platform {

namespace {

QSize boundOf(std::optional<QSize> maximumPixelSize)
{
    QSize bound(kLargestDecodedSide, kLargestDecodedSide);
    if (maximumPixelSize && maximumPixelSize->isValid() && !maximumPixelSize->isEmpty())
        bound = bound.boundedTo(*maximumPixelSize);
    return bound;
}

bool exceedsCaps(QSize size)
{
    return size.width() > kLargestImageSide || size.height() > kLargestImageSide ||
           qint64(size.width()) * qint64(size.height()) > kLargestImagePixelCount;
}

// By the names Qt's readers give the formats they detect ("cur" files read as "ico").
bool acceptsRaster(const QByteArray& format, ImageOrigin origin)
{
    static const QByteArrayList fromTheNetwork{"png", "jpeg", "gif", "webp", "bmp", "ico"};
    return fromTheNetwork.contains(format) || (origin == ImageOrigin::channelStore && format == "tiff");
}

bool isFragment(QStringView reference)
{
    return reference.trimmed().startsWith(u'#');
}

// Any url(...) in the text names a "#fragment", whatever its spacing and quotes.
bool urlsNameOnlyFragments(const QString& text)
{
    static const QRegularExpression url(QStringLiteral(R"(url\s*\(\s*['"]?\s*(.?))"), QRegularExpression::CaseInsensitiveOption);
    for (QRegularExpressionMatchIterator match = url.globalMatch(text); match.hasNext();) {
        if (match.next().captured(1) != QLatin1String("#"))
            return false;
    }
    return true;
}

// Style text goes through a CSS reader: an escape can spell "url" so that no search finds it,
// and @import loads another style sheet.
bool isSelfContainedStyle(const QString& text)
{
    return !text.contains(u'\\') && !text.contains(QLatin1String("@import"), Qt::CaseInsensitive) && urlsNameOnlyFragments(text);
}

// Read with the same XML reader Qt's SVG renderer reads with, so that both see the same
// document: what this finds is what would be drawn.
bool isSelfContainedSvg(const QByteArray& bytes)
{
    QXmlStreamReader reader(bytes);
    int styleDepth = 0;
    // A style element's text whole: comments and CDATA sections cut it into pieces, and a
    // reference may be spread over them.
    QString styleText;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            // A bare DOCTYPE naming the SVG DTD is what drawing programs write, and neither
            // reader fetches the DTD it names; an internal subset can declare entities.
            if (reader.text().contains(u'[') || !reader.entityDeclarations().isEmpty())
                return false;
            break;
        case QXmlStreamReader::EntityReference:
        case QXmlStreamReader::ProcessingInstruction:
            return false;
        case QXmlStreamReader::StartElement: {
            if (styleDepth > 0 || reader.name().compare(u"style", Qt::CaseInsensitive) == 0)
                ++styleDepth;
            for (const QXmlStreamAttribute& attribute : reader.attributes()) {
                const QString value = attribute.value().toString();
                // Any namespace: the renderer looks attributes up by their written name.
                if (attribute.name().compare(u"href", Qt::CaseInsensitive) == 0 && !isFragment(value))
                    return false;
                const bool isStyle = attribute.name().compare(u"style", Qt::CaseInsensitive) == 0;
                if (isStyle ? !isSelfContainedStyle(value) : !urlsNameOnlyFragments(value))
                    return false;
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            if (styleDepth > 0 && --styleDepth == 0) {
                if (!isSelfContainedStyle(styleText))
                    return false;
                styleText.clear();
            }
            break;
        case QXmlStreamReader::Characters:
            if (styleDepth > 0)
                styleText += reader.text();
            break;
        default:
            break;
        }
    }
    return !reader.hasError();
}

// The format the bytes are read as, when `origin` accepts it.
std::optional<QByteArray> acceptedFormat(const QByteArray& bytes, ImageOrigin origin)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer).toLower();
    if (format == "svg")
        return isSelfContainedSvg(bytes) ? std::optional(format) : std::nullopt;
    if (acceptsRaster(format, origin))
        return format;
    return std::nullopt;
}

// A reader bound to the format that was checked: left to detect the format again, it might
// hand the bytes to a reader that was not.
void bindFormat(QImageReader& reader, const QByteArray& format)
{
    reader.setFormat(format);
    reader.setAutoDetectImageFormat(false);
}

// The picture of a multi-picture file that suits `preferredSide` best; -1 when there is
// only one or the sizes cannot be read. Surveys with a reader of its own, which it moves.
int bestPictureFor(const QByteArray& bytes, const QByteArray& format, int preferredSide)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    bindFormat(reader, format);
    const int count = reader.imageCount();
    if (count <= 1)
        return -1;
    int best = -1;
    int bestSide = 0;
    for (int index = 0; index < count; ++index) {
        if (!reader.jumpToImage(index))
            return -1;
        const QSize size = reader.size();
        if (!size.isValid() || exceedsCaps(size))
            continue;
        const int side = std::max(size.width(), size.height());
        const bool reaches = side >= preferredSide;
        const bool bestReaches = bestSide >= preferredSide;
        const bool better = best < 0 || (reaches && (!bestReaches || side < bestSide)) || (!reaches && !bestReaches && side > bestSide);
        if (better) {
            best = index;
            bestSide = side;
        }
    }
    return best;
}

} // namespace

std::optional<QImage> decodeImage(const QByteArray& bytes, ImageOrigin origin, std::optional<QSize> maximumPixelSize,
                                  std::optional<int> preferredSide)
{
    if (bytes.isEmpty() || bytes.size() > kLargestImageFileBytes)
        return std::nullopt;
    const std::optional<QByteArray> format = acceptedFormat(bytes, origin);
    if (!format)
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    bindFormat(reader, *format);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return std::nullopt;

    if (preferredSide && *preferredSide > 0) {
        const int best = bestPictureFor(bytes, *format, *preferredSide);
        if (best > 0 && !reader.jumpToImage(best))
            return std::nullopt;
    }

    const QSize size = reader.size();
    if (size.isValid() && exceedsCaps(size))
        return std::nullopt;
    const QSize bound = boundOf(maximumPixelSize);
    if (size.isValid() && (size.width() > bound.width() || size.height() > bound.height()))
        reader.setScaledSize(size.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));

    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    // A reader that could not tell the size first decoded it whole: the caps and the bound
    // hold for the result still.
    if (exceedsCaps(image.size()))
        return std::nullopt;
    if (image.width() > bound.width() || image.height() > bound.height())
        image = image.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace lumivast::platform
