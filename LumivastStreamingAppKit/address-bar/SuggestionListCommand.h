#pragma once

#include <cstdint>

namespace lumivast {

// A key of the address bar that the suggestion list under it acts on while it is shown.
enum class SuggestionListCommand : std::uint8_t {
    moveDown = 0,
    moveUp = 1,
    openHighlighted = 2,
};

} // namespace lumivast
