#pragma once

#include "LumivastStreamingAppKit/platform/desktop/Url.h"

#include "Quillet/WebPlugin.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace lumivast {

class SiteService;

// Records the page's visits and media titles in the application's history:
//   addToHistory:                   [{url}] a new URL becomes the newest entry (a title
//                                   announced for the previous URL is written first); then,
//                                   on a host holding "hbo", the title that addTitlePayload
//                                   filed under the URL's last path component
//   setMediaTitle:                  [{title, url, force?}] gives the entry of url its title,
//                                   at most once per recorded URL unless forced; nothing on
//                                   hosts holding "hbo" or URLs without a host
//   addTitlePayload:                [{title, id}] files a title under an identifier
//   setCurrentPrimeVideoContent:    [{id, url}] the title on screen of one site
//   addCurrentPrimeContentToHistory records that title's URL and filed title
// Only http and https addresses are recorded: anything else a page reports is left out.
// Bad arguments write "Wrong parameter:" ("Wrong prime video parameter:" for the prime video
// content; setMediaTitle says nothing). Host tests are plain case-sensitive substring tests.
class HistoryWebPlugin : public quillet::WebPlugin {
public:
    using AddToHistory = std::function<void(const platform::Url& url)>;

    // `recordVisit` adds a visit to the history; the application's one history
    // (BaseSiteService::addToHistory) when empty.
    explicit HistoryWebPlugin(std::shared_ptr<SiteService> siteService, AddToHistory recordVisit = {});

    const std::optional<QString>& currentTitle() const { return m_currentTitle; }
    const std::optional<platform::Url>& currentTitleURL() const { return m_currentTitleURL; }
    const std::optional<platform::Url>& currentHistoryURL() const { return m_currentHistoryURL; }

private:
    void addToHistory(const platform::Url& url);
    void setMediaTitle(const QString& title, const platform::Url& url, bool force);
    void addCurrentPrimeContentToHistory();
    void applyFiledTitle(const QString& identifier, const platform::Url& url);

    std::shared_ptr<SiteService> m_siteService;
    AddToHistory m_addToHistory;
    std::optional<QString> m_currentTitle;
    std::optional<platform::Url> m_currentTitleURL;
    std::optional<platform::Url> m_currentHistoryURL;
    std::map<QString, QString> m_titlePayload;
    std::optional<platform::Url> m_currentPrimeVideoURL;
    std::optional<QString> m_currentPrimeVideoId;
};

} // namespace lumivast
