/*
 * Stands in for the application coordinator in tests: requests become texts in one shared log, and
 * queries return public fields the test sets beforehand. Arguments that a text cannot carry, such
 * as sheets, contents and window modes, are also kept in lists of their own. A window coordinator
 * set as current takes over content, page and navigation requests; otherwise the built-in page
 * answers, wired to the recording viewer through a real viewer service.
 */
#pragma once

#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/core/WindowCoordinator.h"
#include "LumivastStreamingAppKit/playback/PageCommands.h"
#include "LumivastStreamingAppKit/windows/AppCoordinator.h"
#include "LumivastStreamingAppKit/windows/AppWindowControllerCoordinator.h"
#include "LumivastStreamingAppKit/windows/LVAppWindowControllerFactory.h"
#include "support/RecordingContentViewer.h"

#include <QAction>
#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

namespace lumivast::test {

// Records what is asked of the application coordinator, in order, as short texts
// ("openNewWindow(tab)", "showGlobalPreferences(general)"), and answers with the values set on
// it. Without a current window its current page is `page`, which records its navigation there
// too ("handleNavigation(0)") and passes the video commands to `viewer`.
class RecordingAppCoordinator : public AppCoordinator {
public:
    // The members are all built by now, so `page` already holds viewerService when the viewer is
    // registered with it.
    RecordingAppCoordinator() { viewerService->registerContentViewer(viewer); }

    // Returned by reference, so code that adds or removes a child changes `children` itself, where
    // a test can look.
    QList<std::shared_ptr<WindowCoordinator>>& childCoordinators() override { return children; }
    std::shared_ptr<AppCoordinatorFactory> appCoordinatorFactory() const override { return factory; }

    void start() override { calls << "start"; }
    std::shared_ptr<AppWindowControllerCoordinator>
    makeAppWindowControllerCoordinator(const AppWindowControllerContentContext& contentContext, WindowMode windowMode) override
    {
        // A restoring context in tab mode, for example, is logged as
        // "makeAppWindowControllerCoordinator(restore, tab)". The result is null unless the test
        // has set madeWindowCoordinator.
        calls << QStringLiteral("makeAppWindowControllerCoordinator(%1, %2)")
                     .arg(contentContext.asRestore() ? "restore" : "newWindow", modeText(windowMode));
        return madeWindowCoordinator;
    }
    void openNewWindow(WindowMode mode) override
    {
        calls << QStringLiteral("openNewWindow(%1)").arg(modeText(mode));
        openedWindowModes << mode;
    }
    std::shared_ptr<AppWindowControllerCoordinator> currentAppWindowCoordinator() override { return currentWindowCoordinator; }
    void showAllWindows() override { calls << "showAllWindows"; }
    // The current window's navigation service takes the URL; without a current window,
    // nextWindowCoordinator becomes the current one first.
    void requestNavigationInMainWindow(const platform::Url& url) override
    {
        // The exchange empties nextWindowCoordinator, so a prepared window is handed over once.
        // With both null the request is dropped, and nothing is added to `calls` either way: a
        // test observes the navigation service instead.
        if (!currentWindowCoordinator)
            currentWindowCoordinator = std::exchange(nextWindowCoordinator, nullptr);
        if (currentWindowCoordinator && currentWindowCoordinator->appWindowControllerFactory())
            currentWindowCoordinator->appWindowControllerFactory()->navigationService()->requestNavigation(url, true);
    }
    void hideAllWindows() override { calls << "hideAllWindows"; }
    bool isAnyWindowVisible() override { return anyWindowVisible; }
    bool isAnyMainWindowVisible() override { return anyMainWindowVisible; }
    bool isSoleFullScreenWindow(const AppWindowControllerCoordinator&) override { return soleFullScreenWindow; }
    void showOnBoarding() override { calls << "showOnBoarding"; }
    void showGlobalPreferences(GlobalPreferenceTab tab) override
    {
        // Tabs other than general are all logged as "?", so the text cannot tell them apart.
        calls << QStringLiteral("showGlobalPreferences(%1)").arg(tab == GlobalPreferenceTab::general ? "general" : "?");
    }
    bool presentSheet(QWidget* window, std::function<void(int)> completionHandler) override
    {
        calls << "presentSheet";
        presentedSheets << window;
        // Kept, not called: the test ends the sheet itself by calling sheetCompletion with a
        // result code. It is stored even when sheetBegins is false, and a second sheet replaces
        // the first one's handler.
        sheetCompletion = std::move(completionHandler);
        return sheetBegins;
    }

    void updateChannelsMenu() override { calls << "updateChannelsMenu"; }
    void refreshStatusItem() override { calls << "refreshStatusItem"; }
    void closeChannelSelectorWindows() override { calls << "closeChannelSelectorWindows"; }

    std::shared_ptr<AppWindowContentViewControllerCoordinator> currentContentCoordinator() override
    {
        return currentWindowCoordinator ? currentWindowCoordinator->contentCoordinator() : nullptr;
    }
    // The current window's, when one is set; else `page`.
    std::shared_ptr<PageCommands> currentPage() override
    {
        return currentWindowCoordinator ? pageCommandsOf(currentContentCoordinator()) : page;
    }

    void openLocation() override { calls << "openLocation"; }
    void handleChannelSelection(const QAction* item) override
    {
        // A null item leaves the brackets empty: "handleChannelSelection()".
        calls << QStringLiteral("handleChannelSelection(%1)").arg(item ? item->text() : QString());
    }
    void handleRecentSelection(const QAction* item) override
    {
        calls << QStringLiteral("handleRecentSelection(%1)").arg(item ? item->text() : QString());
    }
    std::shared_ptr<SiteService> currentSiteService() override { return siteService; }

    void showPIPWindow(const std::shared_ptr<AppWindowContentViewControllerCoordinator>& contentCoordinator) override
    {
        calls << "showPIPWindow";
        // Gets one entry per "showPIPWindow" text, in the same order, so the two can be matched
        // up.
        pipContents << contentCoordinator;
    }
    void closePIPWindows(const std::shared_ptr<AppWindowContentViewControllerCoordinator>& contentCoordinator) override
    {
        calls << "closePIPWindows";
        closedPIPContents << contentCoordinator;
    }

    static QString modeText(WindowMode mode) { return mode == WindowMode::tab ? "tab" : "newWindow"; }

    // The page end of the commands. It writes to the coordinator's log rather than one of its own,
    // so a test can check how navigation and coordinator requests interleave. Actions are logged
    // by their enum number.
    class RecordingPage : public WebNavigationHandler {
    public:
        explicit RecordingPage(RecordingAppCoordinator& coordinator) : m_coordinator(coordinator) {}
        void handleNavigation(WebNavigationAction action) override
        {
            m_coordinator.calls << QStringLiteral("handleNavigation(%1)").arg(int(action));
        }
        bool canHandleNavigation(WebNavigationAction) const override { return m_coordinator.canNavigate; }

    private:
        // The page is a member of this coordinator, so the reference stays valid for the page's
        // whole life.
        RecordingAppCoordinator& m_coordinator;
    };

    QStringList calls;
    QList<WindowMode> openedWindowModes;
    QList<QWidget*> presentedSheets;
    std::function<void(int)> sheetCompletion;
    QList<std::shared_ptr<AppWindowContentViewControllerCoordinator>> pipContents;
    QList<std::shared_ptr<AppWindowContentViewControllerCoordinator>> closedPIPContents;

    QList<std::shared_ptr<WindowCoordinator>> children;
    std::shared_ptr<AppCoordinatorFactory> factory;
    std::shared_ptr<AppWindowControllerCoordinator> madeWindowCoordinator;
    std::shared_ptr<AppWindowControllerCoordinator> currentWindowCoordinator;
    std::shared_ptr<AppWindowControllerCoordinator> nextWindowCoordinator;
    std::shared_ptr<SiteService> siteService;
    bool anyWindowVisible = false;
    bool anyMainWindowVisible = false;
    bool soleFullScreenWindow = false;
    bool canNavigate = false;
    // Members are built in declaration order, and the initializer of `page` uses viewerService and
    // pageView, so both must stay declared above it.
    std::shared_ptr<BaseContentViewService> viewerService = std::make_shared<BaseContentViewService>();
    RecordingContentViewer viewer;
    // The page only stores the reference here; it does not touch the coordinator, which is still
    // under construction, until a command arrives.
    RecordingPage pageView{*this};
    // Bound to pageView and to the viewer through viewerService; set to none for no current page.
    std::shared_ptr<PageCommands> page = [this] {
        auto commands = std::make_shared<PageCommands>(viewerService);
        commands->bind(pageView.weakReference());
        return commands;
    }();
    // What presentSheet() answers: whether a sheet began.
    bool sheetBegins = true;
};

} // namespace lumivast::test
