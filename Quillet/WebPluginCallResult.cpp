/*
 * Writes a call's outcome as the text the page receives; only a value has content to encode, the
 * other kinds being fixed text.
 */
#include "Quillet/WebPluginCallResult.h"

#include "Quillet/AnyCodable.h"

#include <nlohmann/json.hpp>

namespace quillet {

QString WebPluginCallResult::json() const
{
    switch (m_kind) {
    case Kind::none:
        return QStringLiteral("null");
    case Kind::error:
        return QStringLiteral("{error: 'Could not run method'}");
    case Kind::value:
        break;
    }
    nlohmann::json value;
    if (!AnyEncodable(m_value).encode(value))
        return QStringLiteral("{error: 'Could not serialize result'}");
    const nlohmann::json wrapped = {{"value", std::move(value)}};
    // Invalid UTF-8 becomes U+FFFD here, where the default error handler would throw.
    const std::string text = wrapped.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace quillet
