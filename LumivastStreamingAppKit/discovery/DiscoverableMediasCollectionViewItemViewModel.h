#pragma once

#include "LumivastStreamingAppKit/discovery/MediasDetialViewControllerViewModel.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"

#include <QColor>
#include <QString>

#include <memory>

namespace lumivast {

namespace tavrin {
class MediaItem;
}

class PersistenceService;

// The save button's look for a saved state: its fill and its image asset.
struct SaveButtonAppearance {
    QColor backgroundColor;
    QString imageName;
};

// One title of a poster grid and whether it is among the saved media. The state starts from
// the store's answer for the title's unique identifier (one look-up, not a read of every saved
// item) and follows each saved list the store publishes after a change. Main thread only.
class DiscoverableMediasCollectionViewItemViewModel {
public:
    DiscoverableMediasCollectionViewItemViewModel(std::shared_ptr<const tavrin::MediaItem> mediaItem,
                                                  std::shared_ptr<PersistenceService> persistenceService);
    DiscoverableMediasCollectionViewItemViewModel(const DiscoverableMediasCollectionViewItemViewModel&) = delete;
    DiscoverableMediasCollectionViewItemViewModel& operator=(const DiscoverableMediasCollectionViewItemViewModel&) = delete;

    const std::shared_ptr<const tavrin::MediaItem>& mediaItem() const { return m_mediaItem; }
    const std::shared_ptr<PersistenceService>& persistenceService() const { return m_persistenceService; }
    const platform::Property<BookmarkPersistenceState>& bookmarkPersistedState() const { return m_bookmarkPersistedState; }

    // "2A2A2A" with "bookmark_border_button" while unsaved, "1E6ADC" with "bookmark_button" saved.
    SaveButtonAppearance saveButtonAppearance() const;

    // Saves the title, or removes it when it is saved.
    void toggleSaved();

private:
    std::shared_ptr<const tavrin::MediaItem> m_mediaItem;
    std::shared_ptr<PersistenceService> m_persistenceService;
    QString m_uniqueIdentifier;
    platform::Property<BookmarkPersistenceState> m_bookmarkPersistedState{BookmarkPersistenceState::unPersisted};
    platform::DisposeBag m_disposeBag; // last: its subscription ends before the property goes
};

} // namespace lumivast
