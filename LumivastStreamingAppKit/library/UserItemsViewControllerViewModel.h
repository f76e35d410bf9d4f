#pragma once

#include "LumivastDIKit/Container.h"
#include "LumivastStreamingAppKit/core/SavedMediaItem.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/platform/events/NotificationCenter.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/events/reactive/PassthroughSubject.h"
#include "LumivastStreamingAppKit/platform/grid/CollectionViewLayoutAttributes.h"
#include "LumivastStreamingAppKit/platform/grid/ListDifference.h"

#include <QImage>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace lumivast {

class PersistenceService;

enum class UserItemsSectionType { recents, savedMedia };

// A row of RECENT: a visit, or the row that opens the whole history.
struct RecentsItem {
    std::optional<HistoryEntry> entry; // none: the "See all..." row
    static RecentsItem recent(HistoryEntry entry) { return {std::move(entry)}; }
    static RecentsItem action() { return {}; }
    bool isAction() const { return !entry; }
};

// What a section shows: visits, saved titles, or one line of text in place of an empty list.
struct UserSectionContent {
    struct Message {
        QString text;
    };
    std::variant<QList<RecentsItem>, QList<SavedMediaItem>, Message> value;

    const QList<RecentsItem>* recents() const { return std::get_if<QList<RecentsItem>>(&value); }
    const QList<SavedMediaItem>* savedMedia() const { return std::get_if<QList<SavedMediaItem>>(&value); }
    const Message* message() const { return std::get_if<Message>(&value); }
    int rowCount() const;
};

struct UserItemsSection {
    UserItemsSectionType type;
    QString title;
    QString iconImageName;
    UserSectionContent content;
};

// The saved list's change as one batch of the SAVED section: old positions deleted, new ones
// inserted, moves from old to new. Titles are compared by id only, so a changed title or poster
// is no change at all.
struct UserItemsBatchUpdate {
    int section = 0;
    platform::ListDifference difference;
};

// What the page asks of its coordinator.
class UserItemsViewControllerViewModelDelegate : public platform::WeaklyReferenced<UserItemsViewControllerViewModelDelegate> {
public:
    virtual ~UserItemsViewControllerViewModelDelegate() = default;
    virtual void showMediaDetail(const SavedMediaItem& item) = 0;
    virtual void showAllRecentHistory() = 0;
    virtual void openHistoryEntry(const HistoryEntry& entry) = 0;
};

// A row of a recents list: a visit, an action with its title, or a message.
struct RecentsCollectionViewItemType {
    enum class Kind { history, action, empty };
    Kind kind;
    std::optional<HistoryEntry> entry; // history only
    QString text;                      // action's title, empty's message

    static RecentsCollectionViewItemType history(HistoryEntry entry) { return {Kind::history, std::move(entry), {}}; }
    static RecentsCollectionViewItemType action(QString title) { return {Kind::action, std::nullopt, std::move(title)}; }
    static RecentsCollectionViewItemType empty(QString message) { return {Kind::empty, std::nullopt, std::move(message)}; }
};

class UserItemsRecentsCollectionViewItemViewModel {
public:
    // `siteService` is the page's for a visit (its deletion reaches the page), none otherwise.
    UserItemsRecentsCollectionViewItemViewModel(RecentsCollectionViewItemType collectionViewItemType,
                                                std::shared_ptr<SiteService> siteService,
                                                std::shared_ptr<di::Resolver> resolver = nullptr);

    const RecentsCollectionViewItemType& collectionViewItemType() const { return m_type; }
    bool isHistory() const { return m_type.kind == RecentsCollectionViewItemType::Kind::history; }
    QString primaryText() const;
    std::optional<QString> secondaryText() const;
    void deleteHistoryEntry() const;
    // The site's icon for a visit, nothing (a null image) for the other rows; the completion may
    // run before this returns or later, once.
    void loadIcon(std::function<void(const QImage& image)> completion) const;

private:
    RecentsCollectionViewItemType m_type;
    std::shared_ptr<SiteService> m_siteService;
    std::shared_ptr<di::Resolver> m_resolver;
};

struct SavedMediaItemCollectionViewItemViewModel {
    SavedMediaItem savedMediaItem;
    std::shared_ptr<PersistenceService> persistenceService;
    void deleteItem() const;
};

// The "My Streaming" page's model: RECENT (the four newest visits and "See all...") and SAVED
// (the saved titles, newest first), always these two sections in this order. RECENT is rebuilt
// whole on every history change of the page's own site service; SAVED follows every change of
// the saved list, as a reload when it turns empty or stops being so, else as one batch. Main
// thread only.
class UserItemsViewControllerViewModel final : public platform::WeaklyReferenced<UserItemsViewControllerViewModel> {
public:
    static inline const QString recentsMessage = QStringLiteral("Recently played movies will show up here.");
    static inline const QString savedMediaMessage = QStringLiteral("Saved movies will show up here.");
    static constexpr int recentsShown = 4;

    // Both sections are built when this returns.
    UserItemsViewControllerViewModel(std::shared_ptr<PersistenceService> persistenceService, std::shared_ptr<SiteService> siteService,
                                     std::shared_ptr<di::Resolver> resolver = nullptr);
    UserItemsViewControllerViewModel(const UserItemsViewControllerViewModel&) = delete;
    UserItemsViewControllerViewModel& operator=(const UserItemsViewControllerViewModel&) = delete;

    const QList<UserItemsSection>& sections() const { return m_sections; }
    // Section indexes to reload.
    const platform::PassthroughSubject<QList<int>>& sectionDidChange() const { return m_sectionDidChange; }
    const platform::PassthroughSubject<UserItemsBatchUpdate>& batchUpdates() const { return m_batchUpdates; }

    platform::WeakReference<UserItemsViewControllerViewModelDelegate> delegate() const { return m_delegate; }
    void setDelegate(platform::WeakReference<UserItemsViewControllerViewModelDelegate> delegate) { m_delegate = std::move(delegate); }

    void loadSections();
    // RECENT anew from the stored history, one section reload.
    void reloadRecents();

    std::optional<UserItemsRecentsCollectionViewItemViewModel> recentsItemViewModel(const platform::IndexPath& indexPath) const;
    std::optional<SavedMediaItemCollectionViewItemViewModel> savedMediaItemViewModel(const platform::IndexPath& indexPath) const;
    void didSelectItem(const platform::IndexPath& indexPath);

private:
    UserSectionContent recentsContent() const;
    UserSectionContent savedContent() const;
    int sectionIndex(UserItemsSectionType type) const;
    void savedMediaDidChange(const QList<SavedMediaItem>& items);

    std::shared_ptr<PersistenceService> m_persistenceService;
    std::shared_ptr<SiteService> m_siteService;
    std::shared_ptr<di::Resolver> m_resolver;
    QList<UserItemsSection> m_sections;
    platform::PassthroughSubject<QList<int>> m_sectionDidChange;
    platform::PassthroughSubject<UserItemsBatchUpdate> m_batchUpdates;
    platform::DisposeBag m_disposeBag;
    platform::NotificationToken m_historyObserver;
    platform::WeakReference<UserItemsViewControllerViewModelDelegate> m_delegate;
};

} // namespace lumivast
