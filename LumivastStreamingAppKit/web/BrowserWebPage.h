#pragma once

#include "LumivastStreamingAppKit/platform/desktop/Url.h"

#include "Quillet/QuilletWebPage.h"

#include <QMetaObject>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWebEngineLoadingInfo;
class QWebEngineNewWindowRequest;

namespace lumivast {

namespace di {
class Resolver;
}

class WorkspaceService;

// The web engine page of a browsing page: it decides what its content may do (which navigations
// load, where a new window goes, what a crash and a failed load show), so that the view hosting
// it only draws.
//
// A page is made before anything decides for it (the page made at the engine's start is made
// before the window's services), and decides from startDeciding() until stopDeciding(). Until
// then, and after, every navigation loads and nothing opens for a new window; crashes and
// failures are left to the engine.
//
// While it decides:
//  - navigations: every request of the main frame and of sub-frames waits for the workspace
//    service's open-in-another-application answer and loads only when no other application
//    takes it (allowsNavigation). A main-frame request that is decided becomes
//    currentMainFrameRequest() and sets the profile's user agent for its URL. When the engine
//    could not wait for the answer, a main-frame web address that no application took is
//    loaded again and let through when it comes back;
//  - new windows go where routePopup() says; a new window comes from the WebPopupWindowOpener in
//    the resolver (without one the pop-up is refused and said so);
//  - a crashed renderer reloads the page;
//  - failures show an error page 0.5 s later: a network error with the text of its URL-loading
//    error (for currentMainFrameRequest() as it is then), a main-frame HTTP status of 400 or
//    above with its status text (for the response's URL). A load that succeeds and is not
//    replaced by an error page is announced by navigationDidFinish().
//
// Main thread only.
class BrowserWebPage : public quillet::QuilletWebPage {
    Q_OBJECT
public:
    // What the decisions need from the view that shows the page.
    struct Deciding {
        std::shared_ptr<WorkspaceService> workspaceService;
        // The user agent service and the pop-up window opener, when registered. Asked for when a
        // request comes rather than given: the opener is the application's coordinator, which
        // makes the windows that hold these pages.
        std::shared_ptr<di::Resolver> resolver;
        // Whether a browsing tab hosts the page: a page hosted by none loads every pop-up itself.
        std::function<bool()> isHostedByTab;
    };

    explicit BrowserWebPage(QWebEngineProfile* profile, QObject* parent = nullptr);

    // The view connects what it shows of a load before it calls this: its handling of a finished
    // load comes before the page's decisions about it.
    void startDeciding(Deciding deciding);
    void stopDeciding();

    // The request of the last main-frame navigation that was decided; kept through failures.
    const std::optional<platform::Url>& currentMainFrameRequest() const { return m_currentMainFrameRequest; }
    // Loads a URL whose main-frame request was decided before (no other application takes it):
    // the request is let through without asking again.
    void loadDecided(const QUrl& url);
    // Loads the error page for the message and URL; nothing without either.
    void showErrorPage(const QString& message, const std::optional<platform::Url>& url);

    // The user agent for the URL, or the engine's own when no UserAgentService resolves. The
    // engine keeps one user agent per profile: the last page's request sets it for all.
    static void applyUserAgent(QWebEngineProfile* profile, const std::shared_ptr<di::Resolver>& resolver,
                               const std::optional<platform::Url>& url);

Q_SIGNALS:
    // A load finished with the page it asked for (no error page replaces it).
    void navigationDidFinish();

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    // New windows are answered through newWindowRequested: one that went unanswered opens nothing.
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    bool decideNavigation(const QUrl& url, NavigationType type, bool isMainFrame);
    void setCurrentMainFrameRequest(const std::optional<platform::Url>& request);
    void loadingDidChange(const QWebEngineLoadingInfo& info);
    void scheduleErrorPage(const QString& message, const std::optional<platform::Url>& url);
    void renderProcessDidTerminate();
    void newWindowRequestedByPage(QWebEngineNewWindowRequest& request);
    void loadLater(const platform::Url& url);

    std::optional<Deciding> m_deciding;
    std::vector<QMetaObject::Connection> m_decisionConnections;
    std::optional<platform::Url> m_currentMainFrameRequest;
    // A main-frame request that was decided before it reached the engine (loadDecided(), or the
    // workspace service's answer after the engine had moved on): let through at once when it
    // comes, and forgotten at the next main-frame request whatever that is.
    std::optional<QUrl> m_approvedRequest;
    // The address of the error page being loaded: the engine asks for its data URL.
    std::optional<QUrl> m_errorPageAddress;
};

} // namespace lumivast
