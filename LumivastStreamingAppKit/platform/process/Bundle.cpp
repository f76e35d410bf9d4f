/*
 * Finds and reads resources below a root folder, and decodes strings files and region codes.
 * Lookups by name go through pathForResource(), which refuses paths that climb out, and
 * resourceData(), which reads the bytes; the property list, image and strings readers build on
 * these. Failures come back as empty values, and nothing read is cached, so each version or name
 * query reads "Info.plist" again. Strings files are decoded to text first and then parsed in one
 * pass.
 */
#include "LumivastStreamingAppKit/platform/process/Bundle.h"

#include "LumivastStreamingAppKit/platform/storage/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>

namespace lumivast::platform {

namespace {

const QString kLprojSuffix = QStringLiteral(".lproj");

// The relative part of a resource path, or nothing when it would climb out of the root.
std::optional<QString> relativeResourcePath(const QString& name, const QString& extension,
                                            const QString& subdirectory)
{
    // Name "logo", extension "png" and subdirectory "images" give "images/logo.png".
    QString relative = subdirectory.isEmpty() ? name : subdirectory + u'/' + name;
    if (!extension.isEmpty())
        relative += u'.' + extension;
    // Tested on the joined path, so a ".." in any of the three arguments is caught. Whole
    // components are compared: "a..b" passes, "../a" does not.
    if (name.isEmpty() || relative.split(u'/').contains(QStringLiteral("..")))
        return std::nullopt;
    return relative;
}

} // namespace

Bundle& Bundle::main()
{
    static Bundle bundle(QStringLiteral(":/bundle"));
    return bundle;
}

Bundle::Bundle(const QString& root) : m_root(root) {}

std::optional<QString> Bundle::pathForResource(const QString& name, const QString& extension,
                                               const QString& subdirectory) const
{
    const std::optional<QString> relative = relativeResourcePath(name, extension, subdirectory);
    if (!relative)
        return std::nullopt;
    const QString path = QDir::cleanPath(m_root + u'/' + *relative);
    // True for folders as well, which is why resourceData() checks for a file itself.
    if (!QFileInfo::exists(path))
        return std::nullopt;
    return path;
}

std::optional<QByteArray> Bundle::resourceData(const QString& name, const QString& extension,
                                               const QString& subdirectory) const
{
    const std::optional<QString> path = pathForResource(name, extension, subdirectory);
    if (!path || !QFileInfo(*path).isFile())
        return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

std::optional<QVariant> Bundle::propertyList(const QString& name) const
{
    const std::optional<QByteArray> bytes = resourceData(name, QStringLiteral("plist"));
    if (!bytes)
        return std::nullopt;
    return PropertyList::parse(*bytes);
}

std::optional<QImage> Bundle::image(const QString& name) const
{
    const std::optional<QByteArray> bytes = resourceData(name, QStringLiteral("png"), QStringLiteral("images"));
    if (!bytes)
        return std::nullopt;
    QImage image = QImage::fromData(*bytes);
    // Bytes that are no readable picture give a null image, reported here like a missing file.
    if (image.isNull())
        return std::nullopt;
    return image;
}

QVariantMap Bundle::infoDictionary() const
{
    const std::optional<QVariant> info = propertyList(QStringLiteral("Info"));
    // A list whose top level is not a dictionary counts as empty, so the getters below then return
    // empty strings.
    if (!info || info->metaType() != QMetaType::fromType<QVariantMap>())
        return {};
    return info->toMap();
}

QString Bundle::bundleIdentifier() const
{
    return infoDictionary().value(QStringLiteral("CFBundleIdentifier")).toString();
}

QString Bundle::shortVersion() const
{
    return infoDictionary().value(QStringLiteral("CFBundleShortVersionString")).toString();
}

QString Bundle::buildVersion() const
{
    return infoDictionary().value(QStringLiteral("CFBundleVersion")).toString();
}

QString Bundle::name() const
{
    return infoDictionary().value(QStringLiteral("CFBundleName")).toString();
}

QStringList Bundle::localizations() const
{
    QStringList languages;
    // Sorted by name, so the result does not depend on the order of the file system. "en.lproj"
    // loses its six-character suffix and becomes "en".
    const QStringList folders = QDir(m_root).entryList({u'*' + kLprojSuffix}, QDir::Dirs | QDir::NoDotAndDotDot,
                                                       QDir::Name);
    for (const QString& folder : folders)
        languages << folder.chopped(kLprojSuffix.size());
    return languages;
}

std::optional<QMap<QString, QString>> Bundle::stringsTable(const QString& table, const QString& language) const
{
    // An empty language would otherwise look in a folder named just ".lproj".
    if (language.isEmpty())
        return std::nullopt;
    const std::optional<QByteArray> bytes =
        resourceData(table, QStringLiteral("strings"), language + kLprojSuffix);
    if (!bytes)
        return std::nullopt;
    return parseStringsFile(*bytes);
}

namespace {

std::optional<QString> decodeStringsText(const QByteArray& bytes)
{
    // UTF-8 holds unless a byte-order mark says otherwise; the mark is cut off so that it does not
    // become part of the first key.
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    qsizetype bomSize = 0;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bomSize = 3;
    } else if (bytes.startsWith("\xFF\xFE")) {
        encoding = QStringConverter::Utf16LE;
        bomSize = 2;
    } else if (bytes.startsWith("\xFE\xFF")) {
        encoding = QStringConverter::Utf16BE;
        bomSize = 2;
    }
    const QByteArrayView body = QByteArrayView(bytes).sliced(bomSize);
    // UTF-16 comes in units of two bytes, so an odd count means a truncated file.
    if (encoding != QStringConverter::Utf8 && body.size() % 2 != 0)
        return std::nullopt;
    // The whole text is decoded in one call, so a sequence cut off at the end has no later input
    // to complete it and counts as an error.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    // decode() returns a lazy result; storing it as a QString does the conversion, so hasError()
    // means something only after this line.
    QString text = decoder.decode(body);
    if (decoder.hasError() || !QStringView(text).isValidUtf16())
        return std::nullopt;
    return text;
}

// ASCII only: an accented letter in a key or value needs quotes.
bool isBareCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '.' ||
           u == '-';
}

// The value of one hex digit, such as 11 for "b" or "B"; -1 ends the digit loop in quoted().
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// A single-pass parser around one position, m_pos. Each step starts there and leaves it just
// behind what it consumed. The first error ends the parse with no result, so a caller never gets
// half a table.
class StringsParser {
public:
    explicit StringsParser(const QString& text) : m_text(text) {}

    std::optional<QMap<QString, QString>> parse()
    {
        QMap<QString, QString> table;
        if (!skipSpaceAndComments())
            return std::nullopt;
        // At the top of each round the position is at the start of a key or at the end. A file
        // with only spaces and comments therefore gives an empty table, not a failure.
        while (!atEnd()) {
            std::optional<QString> key = token();
            if (!key || !skipSpaceAndComments() || atEnd())
                return std::nullopt;
            if (peek() == u';') {
                ++m_pos;
                table.insert(*key, *key);
            } else if (peek() == u'=') {
                ++m_pos;
                if (!skipSpaceAndComments())
                    return std::nullopt;
                std::optional<QString> value = token();
                // The semicolon is required after the last entry too.
                if (!value || !skipSpaceAndComments() || atEnd() || peek() != u';')
                    return std::nullopt;
                ++m_pos;
                table.insert(*key, *value);
            } else {
                return std::nullopt;
            }
            if (!skipSpaceAndComments())
                return std::nullopt;
        }
        return table;
    }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    QChar peek(qsizetype ahead = 0) const
    {
        // Past the end this is a null character, which equals none of the delimiters, so callers
        // can compare without a bounds check.
        return m_pos + ahead < m_text.size() ? m_text.at(m_pos + ahead) : QChar();
    }

    // False on a comment that never closes.
    bool skipSpaceAndComments()
    {
        while (!atEnd()) {
            const QChar c = peek();
            if (c.isSpace()) {
                ++m_pos;
            } else if (c == u'/' && peek(1) == u'*') {
                const qsizetype end = m_text.indexOf(QStringLiteral("*/"), m_pos + 2);
                if (end < 0)
                    return false;
                m_pos = end + 2;
            } else if (c == u'/' && peek(1) == u'/') {
                // The line break itself is left for the white-space branch of the next round.
                while (!atEnd() && peek() != u'\n' && peek() != u'\r')
                    ++m_pos;
            } else {
                return true;
            }
        }
        return true;
    }

    // Reads a key or a value, quoted or bare. The position must be past white space and comments.
    std::optional<QString> token()
    {
        if (peek() == u'"')
            return quoted();
        const qsizetype start = m_pos;
        while (!atEnd() && isBareCharacter(peek()))
            ++m_pos;
        // A bare token needs at least one character, so a stray "=" or ";" in a key's place fails
        // here. An empty string must be written as "".
        if (m_pos == start)
            return std::nullopt;
        return m_text.mid(start, m_pos - start);
    }

    // Reads up to the closing quote and resolves escapes on the way; the quotes are not part of
    // the result.
    std::optional<QString> quoted()
    {
        QString result;
        ++m_pos; // opening quote
        while (!atEnd()) {
            const QChar c = peek();
            // Stepping past the character before looking at it leaves the position behind the
            // closing quote on return.
            ++m_pos;
            if (c == u'"') {
                // Escapes can assemble a lone surrogate.
                if (!QStringView(result).isValidUtf16())
                    return std::nullopt;
                return result;
            }
            if (c != u'\\') {
                result += c;
                continue;
            }
            // A backslash as the last character of the text has nothing to escape.
            if (atEnd())
                return std::nullopt;
            const QChar escaped = peek();
            ++m_pos;
            switch (escaped.unicode()) {
            case u'n': result += u'\n'; break;
            case u't': result += u'\t'; break;
            case u'r': result += u'\r'; break;
            case u'U':
            case u'u': {
                // Up to four hex digits, as the classic format reads them.
                int code = 0;
                int digits = 0;
                // Stops at the first character that is no hex digit: in "\U41g" the code is 4 * 16
                // + 1 = 65, "A", and the "g" is read as plain text.
                while (digits < 4 && !atEnd() && hexValue(peek()) >= 0) {
                    code = code * 16 + hexValue(peek());
                    ++m_pos;
                    ++digits;
                }
                if (digits == 0)
                    return std::nullopt;
                // Each escape yields one UTF-16 unit, so a character above U+FFFF takes two in a
                // row; the check at the closing quote rejects an unpaired half.
                result += QChar(char16_t(code));
                break;
            }
            default:
                // \" \\ and any other escaped character stand for themselves.
                result += escaped;
                break;
            }
        }
        return std::nullopt; // unterminated
    }

    // A reference, not a copy: the text must outlive the parser, as the local in
    // parseStringsFile() does.
    const QString& m_text;
    qsizetype m_pos = 0;
};

} // namespace

std::optional<QMap<QString, QString>> parseStringsFile(const QByteArray& bytes)
{
    const std::optional<QString> text = decodeStringsText(bytes);
    if (!text)
        return std::nullopt;
    return StringsParser(*text).parse();
}

QString regionCode(const QLocale& locale)
{
    const QString fallback = QStringLiteral("US");
    // A locale without a territory has no code to look up.
    if (locale.territory() == QLocale::AnyTerritory)
        return fallback;
    // The ASCII bound below is needed because isUpper() also accepts capitals of other scripts.
    // "DE" passes; "419" has three characters and gives "US".
    const QString code = QLocale::territoryToCode(locale.territory());
    // Some territories are UN M.49 numbers ("419"), not ISO 3166 letters.
    const bool alpha2 = code.size() == 2 && code.at(0).isUpper() && code.at(1).isUpper() && code.at(0).unicode() < 128 &&
                        code.at(1).unicode() < 128;
    return alpha2 ? code : fallback;
}

QString currentRegionCode()
{
    return regionCode(QLocale::system());
}

} // namespace lumivast::platform
