/*
 * Carries one shared, read-only media item for a results tile; the pointer is taken at
 * construction without a null check, so item() can return null.
 */
#pragma once

#include "LumivastStreamingAppKit/discovery/content-client/MediaItem.h"

#include <memory>

namespace lumivast {

// One title of the search results.
class SearchCollectionViewItemViewModel {
public:
    explicit SearchCollectionViewItemViewModel(std::shared_ptr<const tavrin::MediaItem> item) : m_item(std::move(item)) {}

    const std::shared_ptr<const tavrin::MediaItem>& item() const { return m_item; }

private:
    std::shared_ptr<const tavrin::MediaItem> m_item;
};

} // namespace lumivast
