#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/core/Navigation.h"
#include "LumivastStreamingAppKit/platform/NotificationCenter.h"

#include <QDateTime>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace lumivast {

class ContentViewerService;
namespace platform {
class UserDefaults;
}

enum class SiteServiceTab { homePage, browser, videoPlayer };

// One visit. The identifier is for lists on screen only: every load makes new ones.
struct HistoryEntry {
    Navigation navigation;
    std::optional<QDateTime> date;
    QUuid uniqueIdentifier;
    QString title;

    static std::optional<HistoryEntry> fromDictionary(const QVariantMap& dictionary, di::Resolver& resolver);
    QVariantMap dictionary() const;
};

// The one stored visit history of a user-defaults store (newest first, one entry per address).
// It remembers the list it last read or wrote, so that recording a visit costs what changes
// rather than a reading of every entry; the memo serves the main thread only, and only while the
// store still holds that very list. The store must outlive it.
class VisitHistory {
public:
    // `resolver` serves the services that stored navigations need (local files).
    VisitHistory(platform::UserDefaults& defaults, std::shared_ptr<di::Resolver> resolver);
    ~VisitHistory();
    VisitHistory(const VisitHistory&) = delete;
    VisitHistory& operator=(const VisitHistory&) = delete;

    // Every entry with a new identifier.
    QList<HistoryEntry> entries();
    // entries().mid(0, count), reading no more of the stored list than it takes: a menu of
    // recent visits needs the first few of what may be thousands.
    QList<HistoryEntry> firstEntries(qsizetype count);
    void save(const QList<HistoryEntry>& entries);
    // Earlier versions kept the history in the settings: moves it to `history` at once, and the
    // settings lose it once `history`'s writer has put it in its file (off the main thread), so
    // that no end of the program between the two loses it. Visits in both (an earlier version ran
    // again after the move) are merged: each address once, at its newest visit. `done`, when
    // given, runs on the main queue (at once when nothing was to be written) with whether the
    // settings lost it: false, with the settings unchanged, when `history` could not be written.
    // Both stores outlive the move.
    static void moveOutOfSettings(platform::UserDefaults& settings, platform::UserDefaults& history,
                                  std::function<void(bool moved)> done = {});
    // For a quit that comes before the writer's turn: writes the history of each move still
    // waiting and, once its file holds it, the settings lose it now, so that the next start has
    // nothing to move again.
    static void finishWaitingMoves();
    // Moves the address to the front with the time of this visit, keeping its title. While the
    // store's file is still being read, the visit is recorded once it is (and before any read).
    void add(const platform::Url& url, const QDateTime& now = QDateTime::currentDateTimeUtc());
    // Records the visits and titles still waiting for the store's file, reading it if need be:
    // before the store is written for the last time.
    void recordWaitingChanges();

private:
    friend class BaseSiteService;
    struct Loaded; // the entries with their stored forms
    struct Memo;

    void record(const platform::Url& url, const QDateTime& now);
    // Once the store's file has been read: its entries are read off the main thread, then the
    // waiting changes are recorded.
    void readAheadThenRecordWaitingChanges();
    // Reads the stored forms. Without a resolver (off the main thread) only entries that read
    // from their own text can be read: none (nullopt) once one needs a service. `onItsOwn`
    // tells whether every entry read from its own text.
    static std::optional<Loaded> readForms(const QVariantList& list, di::Resolver* resolver, bool& onItsOwn);
    // Runs `change` at once when the store's file has been read, else once it is, after the
    // changes that waited before it; a write of the whole history drops what still waits.
    void whenRead(std::function<void(VisitHistory&)> change);
    Loaded read();
    // read() for a change that is written at once: the memo hands over its copy rather than
    // share it, so the change copies no entry.
    Loaded take();
    void write(const Loaded& history);

    platform::UserDefaults& m_defaults;
    std::shared_ptr<di::Resolver> m_resolver;
    std::unique_ptr<Memo> m_memo;
    QList<std::function<void(VisitHistory&)>> m_waitingChanges;
    std::shared_ptr<VisitHistory*> m_self = std::make_shared<VisitHistory*>(this);
};

// What a main window shows, and the keeper of the application's one visit history.
class SiteService {
public:
    virtual ~SiteService() = default;

    virtual std::optional<Navigation> selectedNavigation() const = 0;
    // What this service's window selected in this run, without the earlier run's selection that
    // selectedNavigation() may fall back to: none while the window shows no page of its own.
    virtual std::optional<Navigation> storedSelectedNavigation() const = 0;
    virtual void setSelectedNavigation(const Navigation& navigation, const std::optional<platform::Url>& fullURL,
                                       SiteServiceTab tab) = 0;
    virtual SiteServiceTab activeTab() const = 0;
    virtual void setActiveTab(SiteServiceTab tab) = 0;
    virtual const std::optional<platform::Url>& selectedNavigationFullURL() const = 0;

    // Handlers run on the main thread and hear this service only, while the token lives.
    [[nodiscard]] virtual platform::NotificationToken observeSiteChanges(std::function<void(const std::optional<Navigation>&)> handler) = 0;
    [[nodiscard]] virtual platform::NotificationToken observeHistoryChanges(std::function<void(const platform::Notification&)> handler) = 0;

    virtual void updateHistoryTitle(const QString& title, const platform::Url& url) = 0;
    virtual void deleteHistoryEntry(const HistoryEntry& entry) = 0;
    virtual void clearHistory() = 0;
    virtual void reset() = 0;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, SiteService)

class BaseSiteService : public SiteService {
public:
    // `defaults` holds the history and the selection of an earlier run; `resolver` serves the
    // services that stored navigations need (local files).
    explicit BaseSiteService(std::shared_ptr<ContentViewerService> contentViewerService,
                             platform::UserDefaults* defaults = nullptr, std::shared_ptr<di::Resolver> resolver = nullptr);
    BaseSiteService(const BaseSiteService&) = delete;
    BaseSiteService& operator=(const BaseSiteService&) = delete;

    std::optional<Navigation> selectedNavigation() const override;
    void setSelectedNavigation(const Navigation& navigation, const std::optional<platform::Url>& fullURL,
                               SiteServiceTab tab) override;
    SiteServiceTab activeTab() const override { return m_activeTab; }
    void setActiveTab(SiteServiceTab tab) override { m_activeTab = tab; }
    const std::optional<platform::Url>& selectedNavigationFullURL() const override { return m_selectedNavigationFullURL; }
    std::optional<Navigation> storedSelectedNavigation() const override { return m_selectedNavigation; }
    // The store of the history and of the selection an earlier run left.
    platform::UserDefaults& userDefaults() const { return *m_defaults; }
    // The history this service keeps: the standard store's shared one, whose memo spares a long
    // history's reading each time a screen asks for it.
    VisitHistory& history() const { return *m_history; }

    [[nodiscard]] platform::NotificationToken observeSiteChanges(std::function<void(const std::optional<Navigation>&)> handler) override;
    [[nodiscard]] platform::NotificationToken observeHistoryChanges(std::function<void(const platform::Notification&)> handler) override;

    void updateHistoryTitle(const QString& title, const platform::Url& url) override;
    void deleteHistoryEntry(const HistoryEntry& entry) override;
    void clearHistory() override;
    void reset() override;

    // The one stored history, newest first. Without a store, the standard store's history
    // (standardHistory()); with one, a history made for the call, which reads every entry.
    static QList<HistoryEntry> loadHistoryEntries(platform::UserDefaults& defaults, di::Resolver& resolver);
    static QList<HistoryEntry> loadHistoryEntries();
    // The newest `count` of loadHistoryEntries().
    static QList<HistoryEntry> loadRecentHistoryEntries(qsizetype count);
    static QList<HistoryEntry> loadRecentHistoryEntries(qsizetype count, platform::UserDefaults& defaults, di::Resolver& resolver);
    static void saveHistoryEntries(const QList<HistoryEntry>& entries, platform::UserDefaults& defaults);
    static void saveHistoryEntries(const QList<HistoryEntry>& entries);
    // Moves the address to the front with the time of this visit, keeping its title.
    static void addToHistory(const platform::Url& url, platform::UserDefaults& defaults, di::Resolver& resolver,
                             const QDateTime& now = QDateTime::currentDateTimeUtc());
    static void addToHistory(const platform::Url& url);
    // The history of the standard store, read with the main container; it lives as long as the
    // store. Services made on the standard store and the main container share it. It is kept in
    // a file of its own beside the standard store's (historyFilePath()), so that a long history
    // never holds up the reading of the settings; a history an earlier version kept in the
    // settings moves there the first time it is used.
    static VisitHistory& standardHistory();
    static QString historyFilePath();
    // From now on the standard history's file is read on a thread of its own once the first
    // screen is up (its page has loaded, or a moment has passed), or sooner when something reads
    // the history. Until then a long history's reading would slow the first page down; a visit or
    // title given before the file is read is recorded once it is.
    static void readStandardHistoryInBackground();
    // Runs `read` once the standard history can be read without waiting for its file: at once
    // when it is read, else on the main queue when it is.
    static void whenStandardHistoryRead(std::function<void()> read);

private:
    static void setHistoryTitle(VisitHistory& visits, ContentViewerService* viewer, const QString& title,
                                const platform::Url& url);

    std::shared_ptr<ContentViewerService> m_contentViewerService;
    platform::UserDefaults* m_defaults;
    std::shared_ptr<di::Resolver> m_resolver;
    std::shared_ptr<VisitHistory> m_history;
    SiteServiceTab m_activeTab = SiteServiceTab::homePage;
    std::optional<Navigation> m_selectedNavigation;
    std::optional<platform::Url> m_selectedNavigationFullURL;
    // Observers hold it weakly, to tell whether the service still exists whoever owns it.
    std::shared_ptr<BaseSiteService*> m_self = std::make_shared<BaseSiteService*>(this);
};

} // namespace lumivast

// Every visit moves its entry to the front of a history that may hold 100,000: moved as bytes,
// not one by one. Nothing in an entry points into itself (strings, a date, an identifier, a
// shared pointer).
Q_DECLARE_TYPEINFO(lumivast::HistoryEntry, Q_RELOCATABLE_TYPE);
