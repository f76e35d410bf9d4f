#pragma once

#include <optional>

namespace lumivast {

// A tab of the preferences window; the raw value is the tab's index there.
enum class GlobalPreferenceTab { general = 0 };

// None for any value that names no tab.
inline std::optional<GlobalPreferenceTab> globalPreferenceTabFromRawValue(int rawValue)
{
    if (rawValue == int(GlobalPreferenceTab::general))
        return GlobalPreferenceTab::general;
    return std::nullopt;
}

inline int rawValue(GlobalPreferenceTab tab)
{
    return int(tab);
}

} // namespace lumivast
