/*
 * Turns the stored history into day sections for the full history screen and carries the user's
 * deletions and openings back to the services. The constructor reads the entries once, groups them
 * with recentHistorySections() and then watches the site service for changes. A deletion edits the
 * sections first and the store second, so a refresh set off by the store's notification already
 * finds the new state. The row model holds one entry and passes its removal on through a weak
 * delegate.
 */
#include "LumivastStreamingAppKit/library/RecentsViewControllerViewModel.h"

#include "LumivastStreamingAppKit/core/HistoryFavIconProvider.h"
#include "LumivastStreamingAppKit/core/ImageAssets.h"
#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/core/NavigationService.h"

#include <algorithm>
#include <functional>
#include <map>

namespace lumivast {

namespace {

std::shared_ptr<di::Resolver> resolverOr(std::shared_ptr<di::Resolver> resolver)
{
    // A null resolver means the shared main container, so the models can look up services without
    // checking m_resolver.
    return resolver ? std::move(resolver) : sharedMainContainer();
}

QDateTime dateOf(const HistoryEntry& entry, const QDateTime& now)
{
    // An undated entry takes the caller's `now`, so it lands under today. Passing one fixed `now`
    // to the grouping and the sorting keeps both in agreement.
    return entry.date ? *entry.date : now;
}

} // namespace

QLocale headerDateLocale(const QLocale& locale)
{
    if (locale.language() == QLocale::English)
        return locale;
    const QLocale regional(QLocale::English, locale.territory());
    // A region without an English of its own gets the United States' form from QLocale, whose
    // month-first order is that country's alone.
    return regional.territory() == locale.territory() ? regional : QLocale(QLocale::English, QLocale::World);
}

QList<RecentHistorySection> recentHistorySections(const QList<HistoryEntry>& entries, const QDateTime& now, const QLocale& locale)
{
    const QLocale dateLocale = headerDateLocale(locale);
    // Days are compared in local time. An entry stored as 23:30 UTC on the 15th belongs to the
    // 16th for a user one hour ahead of UTC, and its header follows that.
    const QDate today = now.toLocalTime().date();
    // Newest day first; inside a day the stored order until the sort below.
    std::map<QDate, QList<HistoryEntry>, std::greater<>> days;
    for (const HistoryEntry& entry : entries)
        days[dateOf(entry, now).toLocalTime().date()].append(entry);

    QList<RecentHistorySection> sections;
    sections.reserve(qsizetype(days.size()));
    for (auto& [day, dayEntries] : days) {
        // The sort has to be stable: entries with equal dates, and undated ones that all count as
        // `now`, compare as equal and keep their stored order.
        std::stable_sort(dayEntries.begin(), dayEntries.end(), [&now](const HistoryEntry& a, const HistoryEntry& b) {
            return dateOf(a, now) > dateOf(b, now);
        });
        const QString formatted = dateLocale.toString(day, QLocale::LongFormat);
        QString title = formatted;
        if (day == today)
            title = QStringLiteral("Today - ") + formatted;
        else if (day == today.addDays(-1))
            title = QStringLiteral("Yesterday - ") + formatted;
        sections.append({title, std::move(dayEntries)});
    }
    return sections;
}

QList<HistoryEntry> storedHistoryEntries(SiteService& siteService, std::optional<qsizetype> count)
{
    // Every service of the program keeps the one history of its store.
    auto* base = dynamic_cast<BaseSiteService*>(&siteService);
    // Only a BaseSiteService gives access to the history store; another kind of service yields an
    // empty list, which the screen shows as its empty state.
    if (!base)
        return {};
    return count ? base->history().firstEntries(*count) : base->history().entries();
}

// ---- RecentsCollectionViewModel

RecentsCollectionViewModel::RecentsCollectionViewModel(HistoryEntry historyEntry, std::shared_ptr<di::Resolver> resolver)
    : m_historyEntry(std::move(historyEntry)), m_resolver(resolverOr(std::move(resolver)))
{
}

QString RecentsCollectionViewModel::detailText() const
{
    if (!m_historyEntry.title.isEmpty())
        return m_historyEntry.title;
    const std::optional<platform::Url> url = m_historyEntry.navigation.url();
    return url ? url->absoluteString() : QString();
}

void RecentsCollectionViewModel::loadIcon(std::function<void(const QImage& image)> completion) const
{
    const std::optional<platform::Url> url = m_historyEntry.navigation.url();
    const std::shared_ptr<HistoryFavIconProvider> provider = OptionalRequirement<HistoryFavIconProvider>(m_resolver).get();
    // Without an address or a provider the application's icon is delivered at once, before this
    // call returns. If that image is missing too, the completion still runs, with a null image.
    if (!url || !provider) {
        completion(ImageAssets::main().image(BaseHistoryFaviconProvider::applicationIconName).value_or(QImage()));
        return;
    }
    provider->favIcon(*url, std::move(completion));
}

void RecentsCollectionViewModel::removeFromHistory() const
{
    if (RecentsCollectionViewModelDelegate* delegate = m_delegate.get())
        delegate->removeHistoryEntry(m_historyEntry);
}

// ---- RecentsViewControllerViewModel

RecentsViewControllerViewModel::RecentsViewControllerViewModel(std::shared_ptr<NavigationService> navigationService,
                                                               std::shared_ptr<di::Resolver> resolver)
    : m_navigationService(std::move(navigationService)), m_resolver(resolverOr(std::move(resolver)))
{
    const std::shared_ptr<SiteService> siteService = OptionalRequirement<SiteService>(m_resolver).get();
    if (!siteService)
        return;
    m_historyEntries = storedHistoryEntries(*siteService);
    setSections(recentHistorySections(m_historyEntries));
    // The handler holds the model weakly, so a notification that comes after the model is gone
    // does nothing. The cast is needed because weakReference() belongs to the delegate base class.
    m_siteServiceHistoryObserver = siteService->observeHistoryChanges(
        [self = weakReference()](const platform::Notification&) {
            if (auto* model = static_cast<RecentsViewControllerViewModel*>(self.get()))
                model->historyDidChange();
        });
}

RecentsViewControllerViewModel::~RecentsViewControllerViewModel() = default;

void RecentsViewControllerViewModel::setSections(QList<RecentHistorySection> sections)
{
    m_sections = std::move(sections);
    m_recentHistoryState.setValue(m_sections.isEmpty() ? RecentHistoryState::empty : RecentHistoryState::loaded);
}

void RecentsViewControllerViewModel::historyDidChange()
{
    ++m_historyChanges;
    if (refresh)
        refresh();
}

void RecentsViewControllerViewModel::clearAllHistory()
{
    // The sections are emptied and the single-day mark is dropped before the store is cleared, so
    // a refresh called during clearHistory() reloads everything and finds nothing left to show.
    setSections({});
    m_sectionToReload.reset();
    if (const std::shared_ptr<SiteService> siteService = OptionalRequirement<SiteService>(m_resolver).get())
        siteService->clearHistory();
}

void RecentsViewControllerViewModel::removeHistoryEntry(const HistoryEntry& entry)
{
    // A day that loses its last entry stays in the list, so the indexes of the other days do not
    // shift and m_sectionToReload goes on naming the right one.
    for (int section = 0; section < m_sections.size(); ++section) {
        const qsizetype removed = m_sections[section].entries.removeIf(
            [&entry](const HistoryEntry& shown) { return shown.uniqueIdentifier == entry.uniqueIdentifier; });
        if (removed > 0)
            m_sectionToReload = section;
    }
    // The counter shows whether the deletion came back through historyDidChange() before the call
    // returned. If it goes from 4 to 5, refresh has already run; if it is still 4, refresh is
    // called below.
    const int changesBefore = m_historyChanges;
    if (const std::shared_ptr<SiteService> siteService = OptionalRequirement<SiteService>(m_resolver).get())
        siteService->deleteHistoryEntry(entry);
    // A store that held no such entry says nothing, yet the row is gone from the sections: the
    // grid must not go on showing it.
    if (m_historyChanges == changesBefore && refresh)
        refresh();
}

bool RecentsViewControllerViewModel::openEntry(int section, int item) const
{
    // The indexes come from the grid and are checked against the current sections, since a
    // deletion may have shortened a day. The result tells whether such an entry exists, even when
    // there is no navigation service to send it to.
    if (section < 0 || section >= m_sections.size() || item < 0 || item >= m_sections[section].entries.size())
        return false;
    if (m_navigationService)
        m_navigationService->requestNavigation(m_sections[section].entries[item].navigation);
    return true;
}

} // namespace lumivast
