#pragma once

#include <optional>

namespace lumivast {

// A tab of the preferences window; the raw value is the tab's index there.
enum class GlobalPreferenceTab { general = 0 };

// 0 gives general; any other value, none.
inline std::optional<GlobalPreferenceTab> globalPreferenceTab(int rawValue)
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
