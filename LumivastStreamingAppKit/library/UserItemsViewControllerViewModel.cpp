/*
 * Builds the two sections of a library page from the stored history and the saved titles, and
 * keeps them in step with both stores. The constructor subscribes to changes first and then builds
 * the sections; from then on a change notice rewrites one section's content in m_sections and
 * announces it as a reload or a batch. The content is always written before the announcement, so a
 * listener that reads sections() in its handler finds the new rows. Row models and selections are
 * looked up by index in the same m_sections, so an index is good only for the content held at that
 * moment.
 */
#include "LumivastStreamingAppKit/library/UserItemsViewControllerViewModel.h"

#include "LumivastStreamingAppKit/core/HistoryFavIconProvider.h"
#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/core/persistence/PersistenceService.h"
#include "LumivastStreamingAppKit/library/RecentsViewControllerViewModel.h"

namespace lumivast {

namespace {

// Keeps order and length, so position i here is position i in the list; the indexes of the
// difference built from two such lists depend on it.
QList<QString> savedIds(const QList<SavedMediaItem>& items)
{
    QList<QString> ids;
    ids.reserve(items.size());
    for (const SavedMediaItem& item : items)
        ids.append(item.id);
    return ids;
}

} // namespace

int UserSectionContent::rowCount() const
{
    if (const QList<RecentsItem>* rows = recents())
        return int(rows->size());
    if (const QList<SavedMediaItem>* items = savedMedia())
        return int(items->size());
    // A message holds no list but still takes one row for its text, so a section without entries
    // counts 1, not 0. With two visits RECENT counts 3, as its action row is part of the list.
    return 1;
}

// ---- UserItemsRecentsCollectionViewItemViewModel

UserItemsRecentsCollectionViewItemViewModel::UserItemsRecentsCollectionViewItemViewModel(
    RecentsCollectionViewItemType collectionViewItemType, std::shared_ptr<SiteService> siteService,
    std::shared_ptr<di::Resolver> resolver)
    : m_type(std::move(collectionViewItemType)),
      m_siteService(std::move(siteService)),
      m_resolver(resolver ? std::move(resolver) : sharedMainContainer())
{
}

QString UserItemsRecentsCollectionViewItemViewModel::primaryText() const
{
    return m_type.entry ? m_type.entry->navigation.displayName() : m_type.text;
}

// No value means the row has no second line at all. A visit without a title falls back to its
// address, and without an address to an empty string, which is a present but blank line.
std::optional<QString> UserItemsRecentsCollectionViewItemViewModel::secondaryText() const
{
    if (!m_type.entry)
        return std::nullopt;
    if (!m_type.entry->title.isEmpty())
        return m_type.entry->title;
    const std::optional<platform::Url> url = m_type.entry->navigation.url();
    return url ? url->absoluteString() : QString();
}

void UserItemsRecentsCollectionViewItemViewModel::deleteHistoryEntry() const
{
    if (m_type.entry && m_siteService)
        m_siteService->deleteHistoryEntry(*m_type.entry);
}

void UserItemsRecentsCollectionViewItemViewModel::loadIcon(std::function<void(const QImage& image)> completion) const
{
    const std::optional<platform::Url> url = m_type.entry ? m_type.entry->navigation.url() : std::nullopt;
    const std::shared_ptr<HistoryFavIconProvider> provider =
        url ? OptionalRequirement<HistoryFavIconProvider>(m_resolver).get() : nullptr;
    // Reached without a provider for a row that is no visit, for a visit without an address, or
    // when none could be resolved. Past this check the address is certain to be set, because the
    // provider is looked up only when there is one.
    if (!provider) {
        completion(QImage());
        return;
    }
    provider->favIcon(*url, std::move(completion));
}

void SavedMediaItemCollectionViewItemViewModel::deleteItem() const
{
    if (persistenceService)
        persistenceService->deleteSavedMediaItem(savedMediaItem);
}

// ---- UserItemsViewControllerViewModel

UserItemsViewControllerViewModel::UserItemsViewControllerViewModel(std::shared_ptr<PersistenceService> persistenceService,
                                                                   std::shared_ptr<SiteService> siteService,
                                                                   std::shared_ptr<di::Resolver> resolver)
    : m_persistenceService(std::move(persistenceService)),
      m_siteService(std::move(siteService)),
      m_resolver(resolver ? std::move(resolver) : sharedMainContainer())
{
    // Both handlers hold the model weakly, so a notice that comes after its end does nothing. One
    // that comes before loadSections() below has run finds no sections, gets -1 from
    // sectionIndex() and returns.
    if (m_siteService) {
        m_historyObserver = m_siteService->observeHistoryChanges([self = weakReference()](const platform::Notification&) {
            if (UserItemsViewControllerViewModel* model = self.get())
                model->reloadRecents();
        });
    }
    if (m_persistenceService) {
        m_disposeBag.add(m_persistenceService->persistenceServiceSavedMediaItemChange().observe(
            [self = weakReference()](const QList<SavedMediaItem>& items) {
                if (UserItemsViewControllerViewModel* model = self.get())
                    model->savedMediaDidChange(items);
            }));
    }
    loadSections();
}

UserSectionContent UserItemsViewControllerViewModel::recentsContent() const
{
    // The page is made each time the selector opens: of a history of years it reads the few
    // visits it shows, not every one.
    const QList<HistoryEntry> history =
        m_siteService ? storedHistoryEntries(*m_siteService, recentsShown) : QList<HistoryEntry>();
    // A missing site service ends here too, as an empty history.
    if (history.isEmpty())
        return {UserSectionContent::Message{recentsMessage}};
    QList<RecentsItem> rows;
    for (const HistoryEntry& entry : history)
        rows.append(RecentsItem::recent(entry));
    // The action row follows at least one visit and is always last: four visits give five rows,
    // with the action at index 4.
    rows.append(RecentsItem::action());
    return {std::move(rows)};
}

UserSectionContent UserItemsViewControllerViewModel::savedContent() const
{
    const QList<SavedMediaItem> items = m_persistenceService ? m_persistenceService->getSavedMediaItems() : QList<SavedMediaItem>();
    if (items.isEmpty())
        return {UserSectionContent::Message{savedMediaMessage}};
    return {items};
}

// Gives -1 while m_sections is still empty; callers must test for it before they index.
int UserItemsViewControllerViewModel::sectionIndex(UserItemsSectionType type) const
{
    for (int i = 0; i < m_sections.size(); ++i) {
        if (m_sections[i].type == type)
            return i;
    }
    return -1;
}

void UserItemsViewControllerViewModel::loadSections()
{
    // The order here fixes the section numbers, and the {0, 1} sent below names exactly these two.
    // During construction nobody can have subscribed yet, so that first send reaches no one and
    // the page has to read sections() itself.
    m_sections = {
        {UserItemsSectionType::recents, QStringLiteral("RECENT"), QStringLiteral("site_selector_recents_icon"), recentsContent()},
        {UserItemsSectionType::savedMedia, QStringLiteral("SAVED"), QStringLiteral("site_selector_saved_media"), savedContent()},
    };
    m_sectionDidChange.send({0, 1});
}

void UserItemsViewControllerViewModel::reloadRecents()
{
    const int index = sectionIndex(UserItemsSectionType::recents);
    if (index < 0)
        return;
    m_sections[index].content = recentsContent();
    m_sectionDidChange.send({index});
}

// The list that arrives with the notice is used only to see whether it is empty; the rows
// themselves are read again from the service.
void UserItemsViewControllerViewModel::savedMediaDidChange(const QList<SavedMediaItem>& items)
{
    const int index = sectionIndex(UserItemsSectionType::savedMedia);
    if (index < 0)
        return;
    const QList<SavedMediaItem>* shown = m_sections[index].content.savedMedia();
    // The copy has to be taken before the content is replaced: `shown` points into the old content
    // and is invalid after the assignment.
    const QList<SavedMediaItem> oldItems = shown ? *shown : QList<SavedMediaItem>();
    m_sections[index].content = savedContent();
    const QList<SavedMediaItem>* stored = m_sections[index].content.savedMedia();
    // The grid's counts come from what is stored now: the diff must lead exactly there, or the
    // batch would not add up.
    const QList<SavedMediaItem> newItems = stored ? *stored : QList<SavedMediaItem>();
    // A difference counts titles only and knows nothing of the message row. Going from empty to
    // one title, the section has 1 row before and 1 after, but an insertion would make it 1 + 1 =
    // 2. Such a change therefore goes out as a reload of the whole section.
    if (!items.isEmpty() && !oldItems.isEmpty() && !newItems.isEmpty())
        m_batchUpdates.send({index, platform::listDifference(savedIds(oldItems), savedIds(newItems))});
    else
        m_sectionDidChange.send({index});
}

// Only the item part of the path is used, since the section is found by its type. An index left
// over from a longer list, or any index while the message is shown, gives no model.
std::optional<UserItemsRecentsCollectionViewItemViewModel>
UserItemsViewControllerViewModel::recentsItemViewModel(const platform::IndexPath& indexPath) const
{
    const int index = sectionIndex(UserItemsSectionType::recents);
    if (index < 0)
        return std::nullopt;
    const QList<RecentsItem>* rows = m_sections[index].content.recents();
    if (!rows || indexPath.item < 0 || indexPath.item >= rows->size())
        return std::nullopt;
    const RecentsItem& row = (*rows)[indexPath.item];
    // The action row gets no site service, so deleteHistoryEntry() does nothing on it. Testing it
    // first also ensures that the entry read below is present.
    if (row.isAction())
        return UserItemsRecentsCollectionViewItemViewModel(RecentsCollectionViewItemType::action(QStringLiteral("See all...")), nullptr,
                                                           m_resolver);
    return UserItemsRecentsCollectionViewItemViewModel(RecentsCollectionViewItemType::history(*row.entry), m_siteService, m_resolver);
}

std::optional<SavedMediaItemCollectionViewItemViewModel>
UserItemsViewControllerViewModel::savedMediaItemViewModel(const platform::IndexPath& indexPath) const
{
    const int index = sectionIndex(UserItemsSectionType::savedMedia);
    if (index < 0)
        return std::nullopt;
    const QList<SavedMediaItem>* items = m_sections[index].content.savedMedia();
    if (!items || indexPath.item < 0 || indexPath.item >= items->size())
        return std::nullopt;
    // The row model holds its own copy of the title, so it stays usable after the section is
    // rebuilt.
    return SavedMediaItemCollectionViewItemViewModel{(*items)[indexPath.item], m_persistenceService};
}

void UserItemsViewControllerViewModel::didSelectItem(const platform::IndexPath& indexPath)
{
    if (indexPath.section < 0 || indexPath.section >= m_sections.size())
        return;
    UserItemsViewControllerViewModelDelegate* delegate = m_delegate.get();
    if (!delegate)
        return;
    const UserItemsSection& section = m_sections[indexPath.section];
    // A section that shows its message matches neither branch, so selecting that row has no
    // effect.
    if (const QList<SavedMediaItem>* items = section.content.savedMedia()) {
        if (indexPath.item >= 0 && indexPath.item < items->size())
            delegate->showMediaDetail((*items)[indexPath.item]);
    } else if (const QList<RecentsItem>* rows = section.content.recents()) {
        if (indexPath.item < 0 || indexPath.item >= rows->size())
            return;
        const RecentsItem& row = (*rows)[indexPath.item];
        if (row.isAction())
            delegate->showAllRecentHistory();
        else
            delegate->openHistoryEntry(*row.entry);
    }
}

} // namespace lumivast
