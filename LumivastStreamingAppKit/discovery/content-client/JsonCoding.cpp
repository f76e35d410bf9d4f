/*
 * Turns JSON text into checked C++ values and writes JSON back as compact text. A document first
 * passes the nesting check and the parser, which report by returning an error. The readers after
 * that report by throwing DecodingError, which decodeJson() turns back into a returned one. Each
 * reader is handed a chain of CodingPath steps, spelled out as text only when a read fails.
 */
#include "LumivastStreamingAppKit/discovery/content-client/JsonCoding.h"

#include "LumivastAPIKit/JsonNesting.h"

#include <limits>

namespace lumivast::tavrin {

namespace {

const char* typeName(const nlohmann::json& value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return "a Boolean";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: return "an integer";
    case nlohmann::json::value_t::number_float: return "a number with a fraction or exponent";
    case nlohmann::json::value_t::string: return "a string";
    case nlohmann::json::value_t::array: return "an array";
    case nlohmann::json::value_t::object: return "an object";
    default: return "another kind of value";
    }
}

} // namespace

QString CodingPath::text() const
{
    // The top is the one step without a parent, so the recursion ends here and the text grows from
    // the outermost step inwards: items, then items[3], then items[3].id.
    if (!m_parent)
        return QString();
    QString text = m_parent->text();
    if (m_index >= 0)
        return text + QStringLiteral("[%1]").arg(m_index);
    if (!text.isEmpty())
        text += u'.';
    return text + QString::fromUtf8(m_member.data(), qsizetype(m_member.size()));
}

QString DecodingError::description() const
{
    return codingPath.isEmpty() ? detail : codingPath + QStringLiteral(": ") + detail;
}

namespace coding {

void fail(DecodingError::Kind kind, const CodingPath& path, QString detail)
{
    throw DecodingError{kind, path.text(), std::move(detail)};
}

void failType(const nlohmann::json& found, const char* expected, const CodingPath& path)
{
    if (found.is_null())
        fail(DecodingError::Kind::valueNotFound, path, QStringLiteral("expected %1, found null").arg(QLatin1String(expected)));
    fail(DecodingError::Kind::typeMismatch, path,
         QStringLiteral("expected %1, found %2").arg(QLatin1String(expected), QLatin1String(typeName(found))));
}

QString readString(const nlohmann::json& value, const CodingPath& path)
{
    // Checked first because get_ref() on another type throws the library's own exception, which
    // decodeJson() does not catch.
    if (!value.is_string())
        failType(value, "a string", path);
    return QString::fromStdString(value.get_ref<const std::string&>());
}

qint64 readInteger(const nlohmann::json& value, const CodingPath& path)
{
    // The parser stores integers without a minus sign as unsigned. 9223372036854775807 passes; one
    // more is refused, since the cast would make it negative.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > std::uint64_t(std::numeric_limits<qint64>::max()))
            fail(DecodingError::Kind::dataCorrupted, path, QStringLiteral("an integer beyond 64 bits"));
        return qint64(number);
    }
    if (!value.is_number_integer())
        failType(value, "an integer", path);
    return value.get<std::int64_t>();
}

double readReal(const nlohmann::json& value, const CodingPath& path)
{
    if (!value.is_number())
        failType(value, "a number", path);
    return value.get<double>();
}

bool readBoolean(const nlohmann::json& value, const CodingPath& path)
{
    if (!value.is_boolean())
        failType(value, "a Boolean", path);
    return value.get<bool>();
}

Decoded<nlohmann::json> parseDocument(const QByteArray& text)
{
    // Runs before the parser, so that text nested too deep is refused without being parsed.
    if (!api::jsonNestingWithin(text))
        return DecodingError{DecodingError::Kind::dataCorrupted, QString(),
                             QStringLiteral("arrays and objects nest deeper than %1").arg(api::maximumJsonDepth)};
    // With exceptions off, bad text gives a discarded value instead of a throw.
    nlohmann::json document = nlohmann::json::parse(text.cbegin(), text.cend(), nullptr, false);
    if (document.is_discarded())
        return DecodingError{DecodingError::Kind::dataCorrupted, QString(), QStringLiteral("the data is not valid JSON")};
    return document;
}

} // namespace coding

// Keeps references to the value and the path, so both must outlive the reader.
ObjectReader::ObjectReader(const nlohmann::json& value, const CodingPath& path) : m_object(value), m_path(path)
{
    if (!value.is_object())
        coding::failType(value, "an object", path);
}

// Points into the object, or is null when the member is absent. A member holding JSON null is
// still found, so required() reports keyNotFound only for an absent one.
const nlohmann::json* ObjectReader::member(std::string_view key) const
{
    const auto found = m_object.find(key);
    return found == m_object.end() ? nullptr : &*found;
}

QByteArray jsonText(const nlohmann::ordered_json& value)
{
    // Bytes that are not valid UTF-8 become the replacement character; the default handler would
    // throw.
    const std::string text = value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

} // namespace lumivast::tavrin
