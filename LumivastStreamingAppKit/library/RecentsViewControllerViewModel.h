#pragma once

#include "LumivastDIKit/Container.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/platform/events/NotificationCenter.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QLocale>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace lumivast {

class NavigationService;

enum class RecentHistoryState { empty, loaded };

// One calendar day of the history.
struct RecentHistorySection {
    QString title;
    QList<HistoryEntry> entries; // newest first
};

// The history by local calendar day, newest day first, each day newest first; an entry without
// a date counts as `now`, and entries of equal dates keep their stored order. Today's and
// yesterday's headers say so before the long date. The headers are in the program's language,
// English, in the form English takes in the locale's region (headerDateLocale()).
QList<RecentHistorySection> recentHistorySections(const QList<HistoryEntry>& entries,
                                                  const QDateTime& now = QDateTime::currentDateTime(),
                                                  const QLocale& locale = QLocale());

// English as written in the locale's region ("Wednesday, 16 December 2026" for de_DE), or as
// written internationally where English has no form of that region; an English locale itself.
// The headers' "Today - " and "Yesterday - " are English: a date in the locale's own language
// after them would give one header two languages.
QLocale headerDateLocale(const QLocale& locale);

// The history the service keeps in its store, newest first; with `count`, its newest
// `count` entries only, read without the rest.
QList<HistoryEntry> storedHistoryEntries(SiteService& siteService, std::optional<qsizetype> count = std::nullopt);

class RecentsCollectionViewModelDelegate : public platform::WeaklyReferenced<RecentsCollectionViewModelDelegate> {
public:
    virtual ~RecentsCollectionViewModelDelegate() = default;
    virtual void removeHistoryEntry(const HistoryEntry& entry) = 0;
};

// One row of the full history. Made anew for every row the grid asks for.
class RecentsCollectionViewModel {
public:
    explicit RecentsCollectionViewModel(HistoryEntry historyEntry,
                                        std::shared_ptr<di::Resolver> resolver = nullptr);

    const HistoryEntry& historyEntry() const { return m_historyEntry; }
    platform::WeakReference<RecentsCollectionViewModelDelegate> delegate() const { return m_delegate; }
    void setDelegate(platform::WeakReference<RecentsCollectionViewModelDelegate> delegate) { m_delegate = std::move(delegate); }

    // The page's title, else its address; empty without either.
    QString detailText() const;
    // The site's icon, or the application's for an entry without an address. The completion may
    // run before this returns (a cached icon) or later; the caller holds its view weakly.
    void loadIcon(std::function<void(const QImage& image)> completion) const;
    void removeFromHistory() const;

private:
    HistoryEntry m_historyEntry;
    std::shared_ptr<di::Resolver> m_resolver;
    platform::WeakReference<RecentsCollectionViewModelDelegate> m_delegate;
};

// The full history screen's model. It reads the stored history once, when it is made: visits
// recorded later show when the screen is opened anew, while its own deletions show at once.
// Every history change of the container's site service calls `refresh`, which reloads either
// everything or, after a single deletion, only that entry's day. Main thread only.
class RecentsViewControllerViewModel final : public RecentsCollectionViewModelDelegate {
public:
    // `resolver` gives the site service and the favicon provider (the main container unless a
    // test gives its own).
    explicit RecentsViewControllerViewModel(std::shared_ptr<NavigationService> navigationService,
                                            std::shared_ptr<di::Resolver> resolver = nullptr);
    ~RecentsViewControllerViewModel() override;
    RecentsViewControllerViewModel(const RecentsViewControllerViewModel&) = delete;
    RecentsViewControllerViewModel& operator=(const RecentsViewControllerViewModel&) = delete;

    const std::shared_ptr<NavigationService>& navigationService() const { return m_navigationService; }
    const std::shared_ptr<di::Resolver>& resolver() const { return m_resolver; }
    const platform::Property<RecentHistoryState>& recentHistoryState() const { return m_recentHistoryState; }
    const QList<HistoryEntry>& historyEntries() const { return m_historyEntries; }
    const QList<RecentHistorySection>& sections() const { return m_sections; }
    // The day the last deletion touched: the only one the next refresh reloads. None after
    // creation and Clear All (reload everything).
    std::optional<int> sectionToReload() const { return m_sectionToReload; }

    std::function<void()> refresh;

    // Empties the screen and the stored history at once; no confirmation.
    void clearAllHistory();
    // Takes the entry off its day (an emptied day keeps its header) and out of the store.
    void removeHistoryEntry(const HistoryEntry& entry) override;
    // Requests the entry at the index path on the window's navigation service; false when there
    // is none.
    bool openEntry(int section, int item) const;

private:
    void setSections(QList<RecentHistorySection> sections);
    void historyDidChange();

    std::shared_ptr<NavigationService> m_navigationService;
    std::shared_ptr<di::Resolver> m_resolver;
    platform::Property<RecentHistoryState> m_recentHistoryState{RecentHistoryState::empty};
    QList<HistoryEntry> m_historyEntries;
    QList<RecentHistorySection> m_sections;
    platform::NotificationToken m_siteServiceHistoryObserver;
    std::optional<int> m_sectionToReload;
    int m_historyChanges = 0;
};

} // namespace lumivast
