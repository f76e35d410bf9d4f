#pragma once

namespace lumivast {

// What a grid of titles shows in place of its titles. `failed`: the catalogue could not be
// reached (or its answer not read) for the titles asked for, which is no empty result.
enum class MediasLoadingStatus { loading, populated, noResults, failed };

} // namespace lumivast
