#include "LumivastStreamingAppKit/playback/PageCommands.h"

#include "LumivastStreamingAppKit/core/ContentViewerService.h"

#include "support/RecordingContentViewer.h"

#include <gtest/gtest.h>

#include <QList>

#include <memory>

using namespace lumivast;

namespace {

// A page that goes back only while it says it can, and records what it is asked to do.
class RecordingPage : public WebNavigationHandler {
public:
    // Records without asking canHandleNavigation, so a command the page says it cannot handle
    // still shows up.
    void handleNavigation(WebNavigationAction action) override { actions << action; }
    bool canHandleNavigation(WebNavigationAction action) const override
    {
        // Back follows the flag, reload is always possible and forward never is.
        return action == WebNavigationAction::back ? canGoBack : action == WebNavigationAction::reload;
    }

    bool canGoBack = false;
    QList<WebNavigationAction> actions;
};

} // namespace

TEST(PageCommands, backGoesToThePageWhileItCanElseToTheFallbackWhileThatCan)
{
    // Three inputs, then three expectations. `canGoBack` is what PageCommands answers, not the
    // page.
    struct Row {
        const char* name;
        bool bindsPage;
        bool pageCanGoBack;
        bool fallbackAvailable;
        bool canGoBack;
        bool pageGetsBack;
        bool fallbackRuns;
    };
    const Row rows[] = {
        {"page with history", true, true, true, true, true, false},
        {"page without history, fallback", true, false, true, true, false, true},
        // The page is still asked: a page pushed on a stack may close itself.
        {"page without history, no fallback", true, false, false, false, true, false},
        {"no page, fallback", false, false, true, true, false, true},
        {"nothing", false, false, false, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingPage page;
        page.canGoBack = row.pageCanGoBack;
        int fallbacks = 0;
        PageCommands commands;
        // Without a page an empty reference is bound. The fallback is a pair: whether it is
        // available, and what it does.
        commands.bind(row.bindsPage ? page.weakReference() : platform::WeakReference<WebNavigationHandler>(),
                      {[&] { return row.fallbackAvailable; }, [&] { ++fallbacks; }});

        EXPECT_EQ(commands.canHandleNavigation(WebNavigationAction::back), row.canGoBack);
        commands.handleNavigation(WebNavigationAction::back);
        EXPECT_EQ(page.actions.contains(WebNavigationAction::back), row.pageGetsBack);
        EXPECT_EQ(fallbacks, row.fallbackRuns ? 1 : 0);

        // Forward and Reload are the page's alone.
        page.actions.clear();
        commands.handleNavigation(WebNavigationAction::forward);
        commands.handleNavigation(WebNavigationAction::reload);
        EXPECT_EQ(commands.canHandleNavigation(WebNavigationAction::reload), row.bindsPage);
        EXPECT_FALSE(commands.canHandleNavigation(WebNavigationAction::forward));
        // Forward and reload make two, although the page says it cannot go forward: the command is
        // passed on regardless.
        EXPECT_EQ(page.actions.size(), row.bindsPage ? 2 : 0);
        EXPECT_EQ(fallbacks, row.fallbackRuns ? 1 : 0);
    }
}

TEST(PageCommands, theCommandsGoToThePageBoundLastAndNowhereOnceItIsGone)
{
    RecordingPage first;
    auto second = std::make_unique<RecordingPage>();
    PageCommands commands;
    // Nothing is bound yet, so this has to pass without effect.
    commands.handleNavigation(WebNavigationAction::reload);
    EXPECT_FALSE(commands.page());

    commands.bind(first.weakReference());
    commands.bind(second->weakReference());
    EXPECT_EQ(commands.page(), second.get());
    commands.handleNavigation(WebNavigationAction::reload);
    EXPECT_TRUE(first.actions.isEmpty());
    EXPECT_EQ(second->actions, QList<WebNavigationAction>{WebNavigationAction::reload});

    // PageCommands does not keep the page alive. With it gone, the page bound earlier does not
    // take its place.
    second.reset();
    EXPECT_FALSE(commands.page());
    EXPECT_FALSE(commands.canHandleNavigation(WebNavigationAction::reload));
    commands.handleNavigation(WebNavigationAction::reload);
    EXPECT_TRUE(first.actions.isEmpty());
}

TEST(PageCommands, videoCommandsGoToTheViewerTheServiceHoldsAndNowhereWithoutOne)
{
    auto service = std::make_shared<BaseContentViewService>();
    PageCommands commands(service);
    // There is a service but no viewer yet, so neither command may turn up in the list checked
    // later.
    commands.jumpVideo(30.0);
    commands.setDefaultPlaybackRate();
    EXPECT_FALSE(commands.hasVideo());

    test::RecordingContentViewer viewer;
    service->registerContentViewer(viewer);
    // The viewer reports 2.0, so the step up below asks for 3.0, while the default rate is 1.0
    // whatever was reported.
    viewer.report(ContentViewerVideoState::paused(2.0F));
    EXPECT_TRUE(commands.hasVideo());
    commands.jumpVideo(-10.0);
    commands.stepPlaybackRate(true);
    commands.setDefaultPlaybackRate();
    EXPECT_EQ(viewer.commands, (QList<ContentViewerCommand>{ContentViewerCommand::relativeJump(-10.0),
                                                            ContentViewerCommand::playbackRate(3.0F),
                                                            ContentViewerCommand::playbackRate(1.0F)}));

    PageCommands withoutService;
    withoutService.jumpVideo(30.0);
    withoutService.stepPlaybackRate(false);
    EXPECT_FALSE(withoutService.hasVideo());
    // Still the three commands from before: without a service nothing reaches the viewer.
    EXPECT_EQ(viewer.commands.size(), 3);
}
