/*
 * Holds whether one title is saved and turns that into the save button's look. The constructor
 * subscribes to the store's saved list and then looks the title up once; after that the list alone
 * moves the state. toggleSaved() writes to the store without touching the state, which changes
 * when the store publishes its new list.
 */
#include "LumivastStreamingAppKit/discovery/DiscoverableMediasCollectionViewItemViewModel.h"

#include "LumivastStreamingAppKit/core/persistence/PersistenceService.h"
#include "LumivastStreamingAppKit/discovery/content-client/MediaItem.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"

#include <algorithm>

namespace lumivast {

DiscoverableMediasCollectionViewItemViewModel::DiscoverableMediasCollectionViewItemViewModel(
    std::shared_ptr<const tavrin::MediaItem> mediaItem, std::shared_ptr<PersistenceService> persistenceService)
    : m_mediaItem(std::move(mediaItem)),
      m_persistenceService(std::move(persistenceService)),
      m_uniqueIdentifier(m_mediaItem ? m_mediaItem->uniqueIdentifier() : QString())
{
    // Without a store the state stays unsaved and toggleSaved() does nothing.
    if (!m_persistenceService)
        return;
    // The subject carries the whole saved list: the title is looked for in it rather than
    // asking the store once more for every cell shown.
    platform::Property<BookmarkPersistenceState> state = m_bookmarkPersistedState;
    // The callback works on copies, not on this object; setting the copied property reaches the
    // member because copies of a Property share one value.
    m_disposeBag.add(m_persistenceService->persistenceServiceSavedMediaItemChange().observe(
        [state, id = m_uniqueIdentifier](const QList<SavedMediaItem>& saved) mutable {
            const bool persisted = std::any_of(saved.cbegin(), saved.cend(), [&id](const SavedMediaItem& item) { return item.id == id; });
            state.setValue(persisted ? BookmarkPersistenceState::persisted : BookmarkPersistenceState::unPersisted);
        }));
    // Set after subscribing, so the look-up decides the starting value even if observe() has
    // already delivered a list.
    m_bookmarkPersistedState.setValue(m_persistenceService->isMediaItemSaved(m_uniqueIdentifier) ? BookmarkPersistenceState::persisted
                                                                                                 : BookmarkPersistenceState::unPersisted);
}

SaveButtonAppearance DiscoverableMediasCollectionViewItemViewModel::saveButtonAppearance() const
{
    if (m_bookmarkPersistedState.value() == BookmarkPersistenceState::persisted)
        return {style::tile::discoverable().savedChip, QStringLiteral("bookmark_button")};
    return {style::tile::discoverable().unsavedChip, QStringLiteral("bookmark_border_button")};

}

void DiscoverableMediasCollectionViewItemViewModel::toggleSaved()
{
    if (m_persistenceService && m_mediaItem)
        m_persistenceService->toggleSaved(savedMediaItem(*m_mediaItem));
}

} // namespace lumivast
