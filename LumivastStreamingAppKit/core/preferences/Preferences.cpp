/*
 * Reads single preferences from the store's map and sends writes through the service, which
 * applies them later. A value() straight after setValue() can therefore still give the former
 * value.
 */
#include "LumivastStreamingAppKit/core/preferences/Preferences.h"

namespace lumivast {

bool BoolPreference::value() const
{
    const QVariant stored = m_service->store()->preferences().value(m_key);
    // A stored value of another type counts as not set: the string "true" leads to the default,
    // not to true.
    if (stored.typeId() == QMetaType::Bool)
        return stored.toBool();
    if (const bool* constant = std::get_if<bool>(&m_defaultValue))
        return *constant;
    const auto& function = std::get<std::function<bool()>>(m_defaultValue);
    // Calling an empty std::function would throw, so it reads as false.
    return function ? function() : false;
}

void BoolPreference::setValue(bool value) const
{
    m_service->update({{m_key, value}});
}

std::optional<platform::Rect> NSRectPreference::value() const
{
    const QVariant stored = m_service->store()->preferences().value(m_key);
    if (stored.typeId() != QMetaType::QString)
        return std::nullopt;
    // Text that holds no rectangle reads as the zero rectangle, as the text form's reader gives.
    return platform::Rect::fromString(stored.toString()).value_or(platform::Rect{});
}

void NSRectPreference::setValue(const platform::Rect& rect) const
{
    m_service->update({{m_key, rect.toString()}});
}

} // namespace lumivast
