#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/core/Navigation.h"
#include "LumivastStreamingAppKit/core/VisitHistory.h"
#include "LumivastStreamingAppKit/platform/events/NotificationCenter.h"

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
    // The history this service keeps: the standard store's shared one for the standard store.
    VisitHistory& history() const { return *m_history; }

    [[nodiscard]] platform::NotificationToken observeSiteChanges(std::function<void(const std::optional<Navigation>&)> handler) override;
    [[nodiscard]] platform::NotificationToken observeHistoryChanges(std::function<void(const platform::Notification&)> handler) override;

    void updateHistoryTitle(const QString& title, const platform::Url& url) override;
    void deleteHistoryEntry(const HistoryEntry& entry) override;
    void clearHistory() override;
    void reset() override;

    // The one stored history, newest first. Without a store, the standard store's history
    // (standardHistory()); with one, that store's.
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
    // The history of the standard store, read with the main container; never destroyed. Services
    // made on the standard store and the main container share it. It is kept in a database
    // beside the standard store's file (historyFilePath()).
    static VisitHistory& standardHistory();
    static QString historyFilePath();
    // From now on a history an earlier version left moves into the standard history's database
    // once the first screen is up (its page has loaded, or a moment has passed), rather than at
    // once: a long one would slow the first page down.
    static void readStandardHistoryInBackground();
    // Runs `read` once the standard history holds what earlier versions left: at once when it
    // does, else on the main queue when it does.
    static void whenStandardHistoryRead(std::function<void()> read);

private:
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

