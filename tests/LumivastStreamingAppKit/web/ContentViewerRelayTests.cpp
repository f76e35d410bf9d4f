/*
 * Checks that a relay lets a second listener follow a content viewer while the service it was
 * registered with keeps hearing it. Reports go from the viewer to both, commands go through the
 * relay to the viewer, and the relay outlives the viewer without harm.
 */
#include "LumivastStreamingAppKit/web/ContentViewerRelay.h"

#include "LumivastStreamingAppKit/core/ContentViewerService.h"

#include "support/RecordingContentViewer.h"

#include <gtest/gtest.h>

using namespace lumivast;
using test::RecordingContentViewer;

TEST(ContentViewerRelay, aSecondListenerHearsTheViewerWithoutSilencingTheService)
{
    auto service = std::make_shared<BaseContentViewService>();
    RecordingContentViewer viewer;
    service->registerContentViewer(viewer);
    // Made after the viewer is registered, so the service's listening is already in place and must
    // survive.
    ContentViewerRelay relay(viewer, service);

    QList<ContentViewerVideoState> heard;
    relay.onContentViewerStateChange([&](ContentViewer& reporter) {
        // The listener is given the relay as the reporter, not the viewer behind it.
        EXPECT_EQ(&reporter, &relay);
        heard << reporter.videoContentState();
    });
    EXPECT_TRUE(heard.isEmpty()) << "only later reports";
    viewer.report(ContentViewerVideoState::playing(1.5f));
    viewer.report(ContentViewerVideoState::paused(1.5f));
    EXPECT_EQ(heard, (QList<ContentViewerVideoState>{ContentViewerVideoState::playing(1.5f), ContentViewerVideoState::paused(1.5f)}));
    EXPECT_EQ(service->contentViewState().value(), ContentViewerVideoState::paused(1.5f)) << "the service still hears the viewer";
    EXPECT_EQ(relay.videoContentState(), ContentViewerVideoState::paused(1.5f));

    relay.perform(ContentViewerCommand::togglePlayPause());
    EXPECT_EQ(viewer.commands, QList<ContentViewerCommand>{ContentViewerCommand::togglePlayPause()});

    // An empty callback ends the listening: the count stays at 2 while the service hears the third
    // report.
    relay.onContentViewerStateChange({});
    viewer.report(ContentViewerVideoState::noVideo());
    EXPECT_EQ(heard.size(), 2);
    EXPECT_EQ(service->contentViewState().value(), ContentViewerVideoState::noVideo());
}

TEST(ContentViewerRelay, commandsGoNowhereOnceTheViewerIsGone)
{
    auto service = std::make_shared<BaseContentViewService>();
    auto viewer = std::make_unique<RecordingContentViewer>();
    ContentViewerRelay relay(*viewer, service);
    EXPECT_EQ(relay.viewer(), viewer.get());
    // The relay does not own the viewer; its pointer turns null, commands do nothing and the zoom
    // state has no value.
    viewer.reset();
    EXPECT_EQ(relay.viewer(), nullptr);
    relay.perform(ContentViewerCommand::play());
    EXPECT_EQ(relay.isVideoZoomed(), std::nullopt);
}
