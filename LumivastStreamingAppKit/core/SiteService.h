#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/core/Navigation.h"
#include "LumivastStreamingAppKit/platform/NotificationCenter.h"

#include <QDateTime>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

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

// What a main window shows, and the keeper of the application's one visit history.
class SiteService {
public:
    virtual ~SiteService() = default;

    virtual std::optional<Navigation> selectedNavigation() const = 0;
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

    [[nodiscard]] platform::NotificationToken observeSiteChanges(std::function<void(const std::optional<Navigation>&)> handler) override;
    [[nodiscard]] platform::NotificationToken observeHistoryChanges(std::function<void(const platform::Notification&)> handler) override;

    void updateHistoryTitle(const QString& title, const platform::Url& url) override;
    void deleteHistoryEntry(const HistoryEntry& entry) override;
    void clearHistory() override;
    void reset() override;

    // The one stored history, newest first.
    static QList<HistoryEntry> loadHistoryEntries(platform::UserDefaults& defaults, di::Resolver& resolver);
    static QList<HistoryEntry> loadHistoryEntries();
    static void saveHistoryEntries(const QList<HistoryEntry>& entries, platform::UserDefaults& defaults);
    static void saveHistoryEntries(const QList<HistoryEntry>& entries);
    // Moves the address to the front with the time of this visit, keeping its title.
    static void addToHistory(const platform::Url& url, platform::UserDefaults& defaults, di::Resolver& resolver,
                             const QDateTime& now = QDateTime::currentDateTimeUtc());
    static void addToHistory(const platform::Url& url);

private:
    std::shared_ptr<ContentViewerService> m_contentViewerService;
    platform::UserDefaults* m_defaults;
    std::shared_ptr<di::Resolver> m_resolver;
    SiteServiceTab m_activeTab = SiteServiceTab::homePage;
    std::optional<Navigation> m_selectedNavigation;
    std::optional<platform::Url> m_selectedNavigationFullURL;
    // Observers hold it weakly, to tell whether the service still exists whoever owns it.
    std::shared_ptr<BaseSiteService*> m_self = std::make_shared<BaseSiteService*>(this);
};

} // namespace lumivast
