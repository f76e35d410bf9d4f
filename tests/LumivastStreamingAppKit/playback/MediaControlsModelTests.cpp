/*
 * Tests the model behind the media controls without building a bar. Commands go from the model
 * through the viewer service to the registered viewer, and the viewer's reported state comes back
 * through the same service. The picture-in-picture service is separate, and the model switches it
 * to the mode it was constructed with.
 */
#include "LumivastStreamingAppKit/playback/MediaControlsModel.h"

#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/playback/PIPService.h"

#include "support/RecordingContentViewer.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace lumivast;
using namespace lumivast::test;

namespace {

struct Command {
    const char* name;
    std::function<void(MediaControlsModel&)> send;
    ContentViewerCommand sent;
};

// Built once on first use and handed out by reference. The sign carries the direction: back is
// -10, forward is 30.
const std::vector<Command>& commands()
{
    static const std::vector<Command> rows{
        {"play/pause", [](MediaControlsModel& model) { model.togglePlayPause(); }, ContentViewerCommand::togglePlayPause()},
        {"skip back", [](MediaControlsModel& model) { model.jumpBack(); }, ContentViewerCommand::relativeJump(-10.0)},
        {"skip forward", [](MediaControlsModel& model) { model.jumpForward(); }, ContentViewerCommand::relativeJump(30.0)},
    };
    return rows;
}

} // namespace

TEST(MediaControlsModel, withoutABarItsCommandsReachTheCurrentViewerAndNothingElse)
{
    for (const Command& row : commands()) {
        SCOPED_TRACE(row.name);
        auto viewers = std::make_shared<BaseContentViewService>();
        MediaControlsModel model(viewers, std::make_shared<BasePIPService>(), PIPMode::theater);
        RecordingContentViewer viewer;
        // Before any viewer: nothing to send to.
        row.send(model);
        viewers->registerContentViewer(viewer);
        row.send(model);
        // Two sends but one recorded command: the one sent before registration is dropped, not
        // queued for the viewer that comes later.
        EXPECT_EQ(viewer.commands, QList<ContentViewerCommand>{row.sent});
    }
}

TEST(MediaControlsModel, aBarMadeLaterHearsTheLastStateWithTheRateItCarried)
{
    auto viewers = std::make_shared<BaseContentViewService>();
    MediaControlsModel model(viewers, std::make_shared<BasePIPService>(), PIPMode::browser);
    RecordingContentViewer viewer;
    viewers->registerContentViewer(viewer);
    viewer.report(ContentViewerVideoState::playing(1.5f));

    std::vector<ContentViewerVideoState> heard;
    platform::DisposeBag bag;
    bag.add(model.stateChange().observe([&](const ContentViewerVideoState& state) { heard.push_back(state); }));
    // The state was reported before anyone observed, so this single entry is the replay on
    // observing, with the rate 1.5 still in it.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard.back(), ContentViewerVideoState::playing(1.5f));
    EXPECT_EQ(model.currentVideoState(), ContentViewerVideoState::playing(1.5f));
    EXPECT_EQ(model.playbackRate().value(), PlaybackRate::oneHalf);
}

TEST(MediaControlsModel, thePictureInPictureButtonTurnsOnTheBarsOwnMode)
{
    // Both modes are tried, because a model that ignored its own mode and used a fixed one would
    // still pass for one of them.
    for (const PIPMode mode : {PIPMode::theater, PIPMode::browser}) {
        SCOPED_TRACE(int(mode));
        auto pip = std::make_shared<BasePIPService>();
        MediaControlsModel model(std::make_shared<BaseContentViewService>(), pip, mode);
        model.togglePIP();
        EXPECT_EQ(pip->pipState(), PIPState::on(mode));
        model.togglePIP();
        EXPECT_TRUE(pip->pipState().isOff());
    }
}
