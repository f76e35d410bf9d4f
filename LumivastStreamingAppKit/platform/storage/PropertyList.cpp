/*
 * Turns XML property lists into QVariant trees and back through libplist, and prints such trees as
 * one log line. Reading checks the size, kind and nesting of the bytes before the library gets
 * them, then copies the node tree into values. Writing first brings the value to a normal form,
 * refuses it if anything had to be dropped, and only then builds nodes for the library to print.
 * That normal form ties the halves together: toNode() knows no other types, and the normalizing
 * functions also offer it on its own, returning a value that already has it without rebuilding it.
 */
#include "LumivastStreamingAppKit/platform/storage/PropertyList.h"

#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/platform/storage/ReferenceDate.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <QVariantHash>
#include <QVariantList>
#include <QVariantMap>

#include <plist/plist.h>

#include <cstdlib>
#include <algorithm>
#include <limits>
#include <locale.h>
#include <unordered_map>
#include <memory>
#include <string_view>

namespace lumivast::platform::PropertyList {

namespace {

// Added to the library's seconds when reading a date and subtracted when writing one.
constexpr qint64 referenceDateOffset = referenceDateSecsSinceEpoch;

// plist_free() releases a node with everything below it, so only the root of a tree may have such
// an owner.
struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPointer = std::unique_ptr<void, PlistDeleter>;

// libplist reads reals with atof(), which follows LC_NUMERIC; QCoreApplication sets the user's
// locale, where "2.5" may read as 2. uselocale() switches only the calling thread.
class CNumericLocale {
public:
    // If the "C" locale cannot be made or set, m_previous stays null and the thread goes on in the
    // locale it had.
    CNumericLocale()
    {
        // Made on first use and kept for the life of the process, so a switch costs no new locale
        // object.
        static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
        if (cLocale)
            m_previous = uselocale(cLocale);
    }
    ~CNumericLocale()
    {
        // Null means that nothing was switched, so there is nothing to put back.
        if (m_previous)
            uselocale(m_previous);
    }
    // A copy would restore the old locale a second time, perhaps after other code had set its own.
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    locale_t m_previous = locale_t(nullptr);
};

// libplist's XML reader recurses once per nested array or dict and overflows the stack on deep
// input, so the nesting is measured before it sees the bytes.
bool nestingWithinLimit(const QByteArray& xml)
{
    const qsizetype size = xml.size();
    const char* text = xml.constData();
    auto startsWith = [&](qsizetype at, std::string_view prefix) {
        // The remaining length is compared first, so a prefix cut off by the end of the input is
        // no match and nothing past it is read.
        return size - at >= qsizetype(prefix.size()) && std::string_view(text + at, prefix.size()) == prefix;
    };
    // The character after the name must end it: "<dict>" and "<dict/>" count, "<dictionary>" does
    // not.
    auto startsWithName = [&](qsizetype at, std::string_view name) {
        if (!startsWith(at, name))
            return false;
        const qsizetype after = at + qsizetype(name.size());
        if (after >= size)
            return false;
        const char next = text[after];
        return next == '>' || next == '/' || next == ' ' || next == '\t' || next == '\r' || next == '\n';
    };

    int depth = 0;
    qsizetype at = 0;
    while ((at = xml.indexOf('<', at)) >= 0) {
        ++at;
        // A "<array>" inside a comment or CDATA section is plain text; counting it would refuse
        // flat documents, and a "</array>" there would hide real depth.
        if (startsWith(at, "!--") || startsWith(at, "![CDATA[")) {
            const bool comment = startsWith(at, "!--");
            const qsizetype end = xml.indexOf(comment ? "-->" : "]]>", at);
            if (end < 0)
                return true; // unterminated: libplist refuses it without nesting further
            // Both endings, "-->" and "]]>", are three characters long.
            at = end + 3;
            continue;
        }
        const bool closing = at < size && text[at] == '/';
        const qsizetype nameAt = closing ? at + 1 : at;
        if (!startsWithName(nameAt, "array") && !startsWithName(nameAt, "dict"))
            continue;
        const qsizetype end = xml.indexOf('>', nameAt);
        if (end < 0)
            return true;
        // A closing tag without an opening one is refused, since a negative count would let as
        // many later levels go unnoticed. An empty element such as "<array/>" adds no level. For
        // "<array><dict/></array>" the depth goes 1, 1, 0; the 257th open level is refused.
        if (closing) {
            if (--depth < 0)
                return false;
        } else if (text[end - 1] != '/' && ++depth > maximumDepth) {
            return false;
        }
        at = end + 1;
    }
    return true;
}

// libplist keeps a date as seconds in a double, but hands it in and out as 32-bit seconds from
// the reference date, which reach from 1932-12-13 to 2069-01-19 only: a date beyond them would
// wrap (2099 read back as 1932). Its text form has no such limit, so those dates pass through
// the library as text. Years run from 1 to 9999, as four-digit years do.
constexpr int firstYear = 1;
constexpr int lastYear = 9999;

// Used in both directions, so that a date written as text for its range is also read as text.
bool fitsLibraryDate(qint64 secondsFromReference)
{
    // The ends themselves are what the library gives for any date beyond them.
    return secondsFromReference > std::numeric_limits<int32_t>::min()
        && secondsFromReference < std::numeric_limits<int32_t>::max();
}

// Gives none for text of another form and for days or times that do not exist, such as 2023-02-30
// or 24:00:00. At most nine digits are taken for the year, which fit an int.
std::optional<QDateTime> dateFromText(const QByteArray& text)
{
    // Written by the library: "2099-01-01T00:00:00Z", its year not padded ("1-01-01T...").
    static const QRegularExpression form(QStringLiteral("^(-?\\d{1,9})-(\\d\\d)-(\\d\\d)T(\\d\\d):(\\d\\d):(\\d\\d)Z$"));
    const QRegularExpressionMatch match = form.match(QString::fromLatin1(text));
    if (!match.hasMatch())
        return std::nullopt;
    const QDate day(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(day, time, Qt::UTC);
}

// The date of a node whose seconds the library cannot hand out.
std::optional<QDateTime> wideDate(plist_t node)
{
    // Prints the single node as a document of its own and cuts the text out between the tags. In
    // "<date>2099-01-01T00:00:00Z</date>" the 6 is the length of "<date>", which leaves the 20
    // characters between.
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(node, &xml, &length);
    if (!xml)
        return std::nullopt;
    // Copied before the library's buffer is released; the QByteArray is all that is used from here
    // on.
    const QByteArray document(xml, qsizetype(length));
    plist_to_xml_free(xml);
    const qsizetype start = document.indexOf("<date>");
    const qsizetype end = document.indexOf("</date>");
    if (start < 0 || end < start)
        return std::nullopt;
    return dateFromText(document.mid(start + 6, end - start - 6));
}

// Makes a date node by having the library parse a tiny document. The fields are printed as they
// stand and marked "Z", so the date must already be in UTC and in the years 1 to 9999, as the
// normalizer leaves it. The caller owns the node.
plist_t wideDateNode(const QDateTime& date)
{
    const QDate day = date.date();
    const QTime time = date.time();
    const QByteArray document = QStringLiteral("<plist version=\"1.0\"><date>%1-%2-%3T%4:%5:%6Z</date></plist>")
                                    .arg(day.year(), 4, 10, QLatin1Char('0'))
                                    .arg(day.month(), 2, 10, QLatin1Char('0'))
                                    .arg(day.day(), 2, 10, QLatin1Char('0'))
                                    .arg(time.hour(), 2, 10, QLatin1Char('0'))
                                    .arg(time.minute(), 2, 10, QLatin1Char('0'))
                                    .arg(time.second(), 2, 10, QLatin1Char('0'))
                                    .toLatin1();
    plist_t node = nullptr;
    plist_from_xml(document.constData(), uint32_t(document.size()), &node);
    // Never expected: the text is the library's own form. A node is needed all the same.
    return node ? node : plist_new_date(0, 0);
}

// A long list of dictionaries (the visit history) repeats the same keys and short values in
// every entry: one shared copy of each keeps a file of thousands of entries to the memory of
// what differs between them.
class SharedTexts {
public:
    // Gives the text for some UTF-8 bytes, from the table when they are short. The table lives for
    // one parse() only, but the QString copies taken from it go on sharing their characters
    // afterwards.
    QString text(std::string_view utf8)
    {
        // Long texts seldom repeat, and keeping them would hold a second copy as the key. The
        // limit counts UTF-8 bytes, not characters.
        if (utf8.size() > longestShared)
            return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
        const auto found = m_texts.find(utf8);
        if (found != m_texts.end())
            return found->second;
        return m_texts.emplace(std::string(utf8), QString::fromUtf8(utf8.data(), qsizetype(utf8.size()))).first->second;
    }

private:
    // With is_transparent here and in std::equal_to<>, find() takes the string_view itself, so a
    // text already known costs no temporary std::string.
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    static constexpr std::size_t longestShared = 24;
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> m_texts;
};

// Copies a node and everything below it into a value that no longer needs the library's tree.
// `depth` is the number of arrays and dicts around the node. One unreadable node anywhere gives
// none for the whole document, in contrast to normalizing, which leaves out single entries.
std::optional<QVariant> fromNode(plist_t node, int depth, SharedTexts& texts)
{
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return QVariant(value != 0);
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        // Negative integers arrive as two's complement, so the cast brings them back:
        // 18446744073709551615 becomes -1.
        return QVariant(qint64(value));
    }
    // Read as a plain integer, so toXml() writes it back as an integer and not as a UID.
    case PLIST_UID: {
        uint64_t value = 0;
        plist_get_uid_val(node, &value);
        return QVariant(qint64(value));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return QVariant(value);
    }
    case PLIST_STRING: {
        uint64_t length = 0;
        // The pointer leads into the node and is not freed here; text() makes its own copy.
        const char* text = plist_get_string_ptr(node, &length);
        return QVariant(texts.text(text ? std::string_view(text, std::size_t(length)) : std::string_view()));
    }
    case PLIST_DATE: {
        int32_t seconds = 0;
        int32_t microseconds = 0;
        plist_get_date_val(node, &seconds, &microseconds);
        // A date no calendar holds reads as an invalid one, which normalizing drops, rather than
        // making the whole document unreadable.
        if (!fitsLibraryDate(seconds))
            return QVariant(wideDate(node).value_or(QDateTime()));
        // Widened to 64 bits before the multiplication: 3,000,000 seconds are already
        // 3,000,000,000 milliseconds, more than 32 bits with a sign can hold. The fraction keeps
        // milliseconds, so 500000 microseconds add 500.
        const qint64 milliseconds = (qint64(seconds) + referenceDateOffset) * 1000 + microseconds / 1000;
        return QVariant(QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC));
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        // Without a pointer the length is not relied on and the value is an empty array of bytes.
        return QVariant(QByteArray(bytes, bytes ? qsizetype(length) : 0));
    }
    case PLIST_ARRAY: {
        // The root is at depth 0, so arrays and dicts may stand at depths 0 to 255, which makes
        // maximumDepth levels. normalizeList() and normalizeMap() count alike, so a tree read here
        // is not too deep to write.
        if (depth >= maximumDepth)
            return std::nullopt;
        QVariantList list;
        const uint32_t count = plist_array_get_size(node);
        list.reserve(qsizetype(count));
        for (uint32_t index = 0; index < count; ++index) {
            std::optional<QVariant> item = fromNode(plist_array_get_item(node, index), depth + 1, texts);
            if (!item)
                return std::nullopt;
            list.append(std::move(*item));
        }
        return QVariant(list);
    }
    case PLIST_DICT: {
        if (depth >= maximumDepth)
            return std::nullopt;
        // QVariantMap sorts by key, so the order of the entries in the document is not kept.
        QVariantMap map;
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        if (!iterator)
            return std::nullopt;
        bool ok = true;
        while (true) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, iterator, &key, &value);
            // The iterator reports its end by leaving the key null.
            if (!key)
                break;
            const QString name = texts.text(key);
            // Each key is handed over as an allocated copy and must be freed on every round, also
            // when its value turns out unreadable.
            std::free(key);
            std::optional<QVariant> item = value ? fromNode(value, depth + 1, texts) : std::nullopt;
            if (!item) {
                // Leaves the loop instead of returning, so that the iterator below is freed on
                // failure too.
                ok = false;
                break;
            }
            map.insert(name, std::move(*item));
        }
        std::free(iterator);
        return ok ? std::optional<QVariant>(QVariant(map)) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// Takes a value that normalized() returned.
plist_t toNode(const QVariant& value)
{
    // The caller owns the returned node, while children become the property of the array or dict
    // they are put into. A type outside the normal form gives null.
    switch (value.typeId()) {
    case QMetaType::Bool:
        return plist_new_bool(value.toBool() ? 1 : 0);
    case QMetaType::LongLong:
        // libplist keeps the two's complement and writes it as a signed integer.
        return plist_new_uint(uint64_t(value.toLongLong()));
    case QMetaType::Double:
        return plist_new_real(value.toDouble());
    case QMetaType::QString:
        // Passed as a C string, which would end at the first NUL; that is why texts and keys
        // holding one are refused beforehand.
        return plist_new_string(value.toString().toUtf8().constData());
    case QMetaType::QDateTime: {
        // The normal form holds whole seconds, so nothing is lost by the zero microseconds below.
        const qint64 seconds = value.toDateTime().toSecsSinceEpoch() - referenceDateOffset;
        if (!fitsLibraryDate(seconds))
            return wideDateNode(value.toDateTime());
        return plist_new_date(int32_t(seconds), 0);
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return plist_new_data(bytes.constData(), uint64_t(bytes.size()));
    }
    case QMetaType::QVariantList: {
        plist_t array = plist_new_array();
        for (const QVariant& item : value.toList())
            plist_array_append_item(array, toNode(item));
        return array;
    }
    case QMetaType::QVariantMap: {
        plist_t dict = plist_new_dict();
        const QVariantMap map = value.toMap();
        for (auto entry = map.cbegin(); entry != map.cend(); ++entry)
            plist_dict_set_item(dict, entry.key().toUtf8().constData(), toNode(entry.value()));
        return dict;
    }
    default:
        return nullptr;
    }
}

// Rebuilds a value in the normal form, leaving out what cannot be held. The path exists only for
// the messages; the depth travels along to enforce the nesting limit.
class Normalizer {
public:
    explicit Normalizer(QStringList* dropped) : m_dropped(dropped) {}

    std::optional<QVariant> normalize(const QVariant& value, const QString& path, int depth)
    {
        switch (value.typeId()) {
        case QMetaType::Bool:
            return QVariant(value.toBool());
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Char:
        case QMetaType::SChar:
            return QVariant(value.toLongLong());
        case QMetaType::UInt:
        case QMetaType::UShort:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
        case QMetaType::UChar: {
            // Unsigned values are checked before the cast, since 9223372036854775808 would
            // otherwise turn into a negative number.
            const qulonglong number = value.toULongLong();
            if (number > qulonglong(std::numeric_limits<qint64>::max()))
                return refuse(path, QStringLiteral("an integer above 9223372036854775807"));
            return QVariant(qint64(number));
        }
        case QMetaType::Float:
        case QMetaType::Double:
            return QVariant(value.toDouble());
        case QMetaType::QString: {
            QString text = value.toString();
            if (text.contains(QChar(u'\0')))
                return refuse(path, QStringLiteral("text with a NUL character"));
            // An unpaired surrogate has no UTF-8 form. The round trip puts a replacement in its
            // place now, so the value equals what reading it back would give; this is not reported
            // as dropped.
            if (!text.isValidUtf16())
                text = QString::fromUtf8(text.toUtf8());
            return QVariant(text);
        }
        case QMetaType::QByteArray:
            return value;
        case QMetaType::QDateTime:
            return normalizeDate(value.toDateTime(), path);
        case QMetaType::QVariantList:
        case QMetaType::QStringList:
            return normalizeList(value.toList(), path, depth);
        case QMetaType::QVariantMap:
            return normalizeMap(value.toMap(), path, depth);
        case QMetaType::QVariantHash: {
            // Moved into a map first, so that entries and messages come in key order and not in
            // the hash's arbitrary one.
            const QVariantHash hash = value.toHash();
            QVariantMap map;
            for (auto entry = hash.cbegin(); entry != hash.cend(); ++entry)
                map.insert(entry.key(), entry.value());
            return normalizeMap(map, path, depth);
        }
        default:
            return refuse(path, value.isValid() ? QStringLiteral("a %1").arg(QLatin1String(value.typeName()))
                                                : QStringLiteral("a null"));
        }
    }

private:
    // Records the reason, if the caller wants reasons, and gives the empty result to return. The
    // path is empty for the outermost value, which is then described without a place.
    std::optional<QVariant> refuse(const QString& path, const QString& reason)
    {
        if (m_dropped)
            m_dropped->append(path.isEmpty() ? reason : reason + QStringLiteral(" at ") + path);
        return std::nullopt;
    }

    std::optional<QVariant> normalizeDate(const QDateTime& date, const QString& path)
    {
        if (!date.isValid())
            return refuse(path, QStringLiteral("an invalid date"));
        const qint64 milliseconds = date.toMSecsSinceEpoch();
        // Rounds down, also before 1970, where plain division would round toward zero: -1500 gives
        // -1 - 1 = -2, while -2000 has no remainder and stays -2.
        const qint64 seconds = milliseconds / 1000 - (milliseconds % 1000 < 0 ? 1 : 0);
        const QDateTime whole = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
        // Checked on the UTC date, because a local time on the last day of 9999 can already be in
        // the year 10000 there.
        if (whole.date().year() < firstYear || whole.date().year() > lastYear)
            return refuse(path, QStringLiteral("a date outside the years 1 to 9999"));
        return QVariant(whole);
    }

    std::optional<QVariant> normalizeList(const QVariantList& list, const QString& path, int depth)
    {
        // Refuses this list as a whole; the container around it loses just this entry and goes on.
        if (depth >= maximumDepth)
            return refuse(path, QStringLiteral("lists and dictionaries nested deeper than %1").arg(maximumDepth));
        QVariantList result;
        result.reserve(list.size());
        for (qsizetype index = 0; index < list.size(); ++index) {
            // The index is that of the given list, not of the result, where later entries move up:
            // (1, null, 2) becomes (1, 2) with "a null at [1]".
            const QString itemPath = path + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
            if (std::optional<QVariant> item = normalize(list.at(index), itemPath, depth + 1))
                result.append(std::move(*item));
        }
        return QVariant(result);
    }

    std::optional<QVariant> normalizeMap(const QVariantMap& map, const QString& path, int depth)
    {
        if (depth >= maximumDepth)
            return refuse(path, QStringLiteral("lists and dictionaries nested deeper than %1").arg(maximumDepth));
        QVariantMap result;
        for (auto entry = map.cbegin(); entry != map.cend(); ++entry) {
            const QString itemPath = path + QLatin1Char('.') + entry.key();
            // refuse() is called for its message alone; its empty result is not needed, as the
            // entry is simply skipped.
            if (entry.key().contains(QChar(u'\0'))) {
                refuse(itemPath, QStringLiteral("a key with a NUL character"));
                continue;
            }
            if (std::optional<QVariant> item = normalize(entry.value(), itemPath, depth + 1)) {
                const QString key = entry.key().isValidUtf16() ? entry.key() : QString::fromUtf8(entry.key().toUtf8());
                result.insert(key, std::move(*item));
            }
        }
        return QVariant(result);
    }

    // Borrowed from the caller and possibly null. Reasons are appended, so whatever the list held
    // before stays in it.
    QStringList* m_dropped;
};

} // namespace

std::optional<QVariant> parse(const QByteArray& bytes)
{
    // The library takes 32-bit lengths, and a larger size would be cut off by the casts below.
    if (bytes.isEmpty() || bytes.size() > qsizetype(std::numeric_limits<uint32_t>::max()))
        return std::nullopt;
    // Anything that begins with "bplist" is refused here, whether or not the library recognizes it
    // as binary.
    if (plist_is_binary(bytes.constData(), uint32_t(bytes.size())) || bytes.startsWith("bplist"))
        return std::nullopt;
    if (!nestingWithinLimit(bytes))
        return std::nullopt;

    plist_t root = nullptr;
    {
        // The braces limit the switched locale to the library call; the copying below runs in the
        // thread's usual one.
        CNumericLocale locale;
        plist_from_xml(bytes.constData(), uint32_t(bytes.size()), &root);
    }
    // Frees the tree on every return below, after fromNode() has copied what it needs.
    const PlistPointer owner(root);
    if (!root)
        return std::nullopt;
    SharedTexts texts;
    return fromNode(root, 0, texts);
}

// Stricter than normalized(): a dictionary with one null entry could be written without it, but
// the filled `dropped` makes the whole call give none, so nothing is lost silently.
std::optional<QByteArray> toXml(const QVariant& value)
{
    QStringList dropped;
    const std::optional<QVariant> normalizedValue = normalized(value, &dropped);
    if (!normalizedValue || !dropped.isEmpty())
        return std::nullopt;

    const PlistPointer root(toNode(*normalizedValue));
    if (!root)
        return std::nullopt;
    char* xml = nullptr;
    uint32_t length = 0;
    {
        // Reals must be printed with a point; under a locale with a decimal comma, 2.5 could come
        // out as "2,5".
        CNumericLocale locale;
        plist_to_xml(root.get(), &xml, &length);
    }
    if (!xml)
        return std::nullopt;
    QByteArray result(xml, qsizetype(length));
    plist_to_xml_free(xml);
    return result;
}

// Whether a value is already in the form normalized() gives, so that it can be kept as it is
// (shared, not copied): the history and other large values are stored again and again.
static bool isNormalized(const QVariant& value, int depth)
{
    // Must agree with Normalizer case by case: a value accepted here skips it and reaches toNode()
    // as it is. An int or a QStringList is therefore not normal, though it converts without loss.
    // Containers stop at their first entry that fails.
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::QByteArray:
        return true;
    case QMetaType::QString: {
        const QString text = value.toString();
        return !text.contains(QChar(u'\0')) && text.isValidUtf16();
    }
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        if (!date.isValid() || date.timeSpec() != Qt::UTC || date.toMSecsSinceEpoch() % 1000 != 0)
            return false;
        return date.date().year() >= firstYear && date.date().year() <= lastYear;
    }
    case QMetaType::QVariantList: {
        if (depth >= maximumDepth)
            return false;
        const QVariantList list = value.toList();
        return std::all_of(list.cbegin(), list.cend(), [depth](const QVariant& item) { return isNormalized(item, depth + 1); });
    }
    case QMetaType::QVariantMap: {
        if (depth >= maximumDepth)
            return false;
        const QVariantMap map = value.toMap();
        for (auto entry = map.cbegin(); entry != map.cend(); ++entry) {
            if (entry.key().contains(QChar(u'\0')) || !entry.key().isValidUtf16() || !isNormalized(entry.value(), depth + 1))
                return false;
        }
        return true;
    }
    default:
        return false;
    }
}

std::optional<QVariant> normalized(const QVariant& value, QStringList* dropped)
{
    return normalizedAtDepth(value, 0, dropped);
}

std::optional<QVariant> normalizedAtDepth(const QVariant& value, int depth, QStringList* dropped)
{
    // A negative depth would allow more levels than the limit, so it counts as 0.
    depth = std::max(depth, 0);
    // Checking first costs a second walk for values that fail, but spares normal ones the
    // rebuilding and keeps their storage shared, which normalizedReplacing() depends on.
    if (isNormalized(value, depth))
        return value;
    return Normalizer(dropped).normalize(value, QString(), depth);
}

// Whether two values are copies of one stored list or dictionary.
static bool sharesStorage(const QVariant& a, const QVariant& b)
{
    if (a.typeId() != b.typeId())
        return false;
    switch (a.typeId()) {
    case QMetaType::QVariantMap:
        // constData() gives the stored object itself, so comparing makes no copy. Only the
        // identity of the storage counts: equal dictionaries built separately do not match, nor do
        // texts and numbers, which are cheap to check anyway.
        return static_cast<const QVariantMap*>(a.constData())->isSharedWith(*static_cast<const QVariantMap*>(b.constData()));
    case QMetaType::QVariantList:
        return static_cast<const QVariantList*>(a.constData())->isSharedWith(*static_cast<const QVariantList*>(b.constData()));
    default:
        return false;
    }
}

// Sharing storage with an entry of `previous` proves an entry normal only because `previous` was
// normalized at the same depth; with another depth, a shared entry could exceed the nesting limit
// unnoticed.
std::optional<QVariant> normalizedReplacing(const QVariant& value, const QVariant& previous, int depth, QStringList* dropped)
{
    depth = std::max(depth, 0);
    if (value.typeId() != QMetaType::QVariantList || previous.typeId() != QMetaType::QVariantList || depth >= maximumDepth)
        return normalizedAtDepth(value, depth, dropped);

    const QVariantList& items = *static_cast<const QVariantList*>(value.constData());
    const QVariantList& known = *static_cast<const QVariantList*>(previous.constData());
    // A list edited in a few places (an entry put in front, one removed or replaced) keeps the
    // order of what it shares with the previous one, so a short look ahead finds each entry.
    constexpr qsizetype lookAhead = 3;
    // First known entry not yet passed; it only moves forward. With known (A, B, C), a new list
    // (N, A, B, C) checks N itself and leaves this at 0, then matches the rest in turn; (A, C)
    // matches A at 0 and finds C at 2. If three entries in a row are gone, the next one lies
    // outside the window and is walked in full, which is slower but gives the same result.
    qsizetype next = 0;
    for (const QVariant& item : items) {
        bool shared = false;
        for (qsizetype k = next; k < std::min(next + lookAhead, known.size()); ++k) {
            if (sharesStorage(item, known[k])) {
                next = k + 1;
                shared = true;
                break;
            }
        }
        // One entry that is neither shared nor normal sends the whole list through the normalizer,
        // so that the indexes in `dropped` are those of the full list.
        if (!shared && !isNormalized(item, depth + 1))
            return Normalizer(dropped).normalize(value, QString(), depth);
    }
    // Returned as it came, so its entries keep their storage and can be recognized when this value
    // is the previous one.
    return value;
}

} // namespace lumivast::platform::PropertyList

namespace lumivast::platform {

namespace {

// Leaves a text bare only if it consists of letters, digits, "_" and "."; "two words" and "a-b"
// are quoted, and an empty text shows as a pair of quotes.
QString describeText(const QString& text)
{
    for (const QChar c : text) {
        if (!c.isLetterOrNumber() && c != u'_' && c != u'.')
            return quotedForLog(text);
    }
    return text.isEmpty() ? QStringLiteral("\"\"") : text;
}

} // namespace

// Takes values of any type, normalized or not, and calls itself for entries. A dictionary of a
// number and a list reads {a = 1; b = (x, "y z"); }, with a separator after the last entry too.
// True prints like the number 1, and a type that QVariant cannot turn into text leaves an empty
// place.
QString propertyListDescription(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::UnknownType:
        return QStringLiteral("nil");
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QString:
        return describeText(value.toString());
    case QMetaType::QDateTime:
        // Converted first, since the fixed "+0000" holds for UTC only.
        return value.toDateTime().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
    case QMetaType::QVariantList: {
        QStringList items;
        for (const QVariant& item : value.toList())
            items << propertyListDescription(item);
        return u'(' + items.join(QStringLiteral(", ")) + u')';
    }
    case QMetaType::QVariantMap: {
        QString text = QStringLiteral("{");
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            text += describeText(it.key()) + QStringLiteral(" = ") + propertyListDescription(it.value()) + QStringLiteral("; ");
        return text + u'}';
    }
    default:
        return value.toString();
    }
}


} // namespace lumivast::platform
