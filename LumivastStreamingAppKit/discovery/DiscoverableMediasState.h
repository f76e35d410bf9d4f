#pragma once

namespace lumivast {

// Whether the home page shows its discovery strip.
enum class DiscoverableMediasState { hidden, visible };

} // namespace lumivast
