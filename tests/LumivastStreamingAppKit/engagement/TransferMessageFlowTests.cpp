/*
 * Runs the transfer message from the server's JSON to a sheet on the main window and back to an
 * idle action queue. A dispatched usage count changes the history store, whose observer calls the
 * flow; the flow obtains the message through the transfer service and shows it through the pop-up
 * function. The service and the flow's cached lookup share one defaults store, which lets a later
 * change show the message without another request.
 */
#include "LumivastStreamingAppKit/engagement/FlowHandlerService.h"

#include "../lifecycle/AppCoordinatorFixture.h"

#include "LumivastAPIKit/UrlSession.h"
#include "LumivastStreamingAppKit/core/Wireframe.h"
#include "LumivastStreamingAppKit/engagement/AppTransferService.h"
#include "LumivastStreamingAppKit/engagement/PopUpMessageViewController.h"
#include "LumivastStreamingAppKit/engagement/UserFeedbackService.h"
#include "LumivastStreamingAppKit/engagement/WhatsNewService.h"
#include "LumivastStreamingAppKit/engagement/WireframePopUpMessage.h"
#include "LumivastStreamingAppKit/platform/windowing/SheetPresentation.h"
#include "LumivastStreamingAppKit/widgets/CustomHiglightButton.h"

#include "support/RecordingRatingPrompt.h"
#include "support/TestArtifacts.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

using namespace lumivast;

namespace {

// The application's coordinator and main windows with the engagement flow of the program: the
// real transfer service on the local server (which publishes an active modal message), the
// real pop-up with a recording opener, the usage counters of the main windows.
class TransferMessageFlowTest : public test::AppCoordinatorFixture {
protected:
    void SetUp() override
    {
        AppCoordinatorFixture::SetUp();
        // Installed before makeApp, so requests made while the application starts are answered
        // too. Paths other than the message's get a small HTML page titled with the path.
        server.setHandler([](const test::RecordedRequest& request) {
            if (request.path.startsWith("/appmessages/transfer"))
                return test::CannedResponse::json(
                    200, R"({"title": "A new home for your channels", "body": "Everything you watch here now lives in our new application.",
                             "CTA": "Get the new app", "url": "https://apps.example.com/next", "active": true, "mode": "modal"})");
            return test::CannedResponse{200, {{"Content-Type", "text/html"}}, "<html><head><title>" + request.path + "</title></head></html>"};
        });
        makeApp();
        transfer = std::make_shared<BaseAppTransferService>(
            nullptr, QStringLiteral("-com.lumivast.streaming"), true, 3600,
            AppTransferServiceEnvironment{server.baseUrl(), api::UrlSession::ephemeral(), defaults.get(), {}});
        FlowHandlerEnvironment environment;
        // Forwards to the real pop-up but swaps in the recording opener, so a click on the link is
        // recorded and can be checked.
        environment.showPopupMessage = [this](const PopUpMessageModel& model, AppTransferInstructionPresentationMode mode,
                                              const QString& context, std::function<void()> completion) {
            showPopupMessage(model, mode, context, std::move(completion), PopUpMessageEnvironment{opener, nullptr});
        };
        // Reads the same defaults the transfer service was given above; with a different store the
        // kept message would not be found.
        environment.cachedInstruction = [this] { return BaseAppTransferService::cachedInstruction(*defaults); };
        environment.ratingPrompt = std::make_shared<test::RecordingRatingPrompt>();
        flow = std::make_shared<BaseFlowHandlerService>(appTrace, transfer, std::make_shared<BaseWhatsNewService>(app),
                                                        std::make_shared<BaseUserFeedbackService>(appTrace, appProperties, app),
                                                        FlowDebugFlags{}, dispatcher, environment);
        // Connects store changes to the flow by hand. The lambda dereferences flow, so the
        // subscription must not outlive it.
        subscription = flow->historyStore()->addObserver([this] { flow->historyStoreDidChange(); });
    }

    void TearDown() override
    {
        // The subscription goes first: a store change after flow.reset() would call through a null
        // pointer. The base fixture is torn down last.
        subscription = {};
        flow.reset();
        AppCoordinatorFixture::TearDown();
    }

    // Counts only message requests, since the main windows may load other pages from the same
    // server. Each matching path adds true, that is 1.
    int transferRequests() const
    {
        int count = 0;
        for (const test::RecordedRequest& request : server.requests())
            count += request.path.startsWith("/appmessages/transfer");
        return count;
    }

    std::shared_ptr<BaseAppTransferService> transfer;
    std::shared_ptr<BaseFlowHandlerService> flow;
    platform::NotificationToken subscription;
};

} // namespace

TEST_F(TransferMessageFlowTest, theFirstMainWindowShowsThePublishedMessageAsASheetAndTheNextChangeShowsItFromTheKeptCopy)
{
    // A main window's start counts a launch (on the process's dispatcher), which offers the message.
    const auto main = openLoadedWindow();
    QWidget* window = windowOf(*main);
    // The flow was built on the fixture's dispatcher, so the count has to be dispatched there to
    // reach it.
    dispatcher.dispatch({"incrementLaunchCount", {}});
    // The message arrives asynchronously, so the main queue is run until a sheet appears.
    // Asserting here protects the front() call that follows.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return !platform::presentedSheets(window).isEmpty(); }));
    QWidget* sheet = platform::presentedSheets(window).front();
    auto* content = sheet->findChild<PopUpMessageViewController*>();
    ASSERT_TRUE(content);
    EXPECT_EQ(content->titleLabel()->text(), "A new home for your channels");
    EXPECT_EQ(transferRequests(), 1);
    window->grab().save(test::testArtifactsFolder("engagement") + "/transferMessageWindow.png");
    sheet->grab().save(test::testArtifactsFolder("engagement") + "/transferMessageSheet.png");

    QTest::mouseClick(content->linkButton(), Qt::LeftButton);
    // Uses contains, so other URLs handed to the opener do not matter.
    EXPECT_TRUE(opener->opened.contains("https://apps.example.com/next"));
    EXPECT_TRUE(platform::presentedSheets(window).isEmpty());
    // Closing the sheet must also end the running action, as the next change is expected to show
    // the message again.
    EXPECT_FALSE(flow->actionQueue().runningAction());

    // The next change finds the message kept, fresh: shown again without a request.
    dispatcher.dispatch({"incrementPip", {}});
    ASSERT_TRUE(test::runMainQueueUntil([&] { return !platform::presentedSheets(window).isEmpty(); }));
    // Still 1, the request from the first showing: the second sheet came from the kept copy.
    EXPECT_EQ(transferRequests(), 1);
    // Closes the sheet by its close button this time, which must end the action just as the link
    // did.
    platform::presentedSheets(window).front()->findChild<PopUpMessageViewController*>()->closeButtonPressed();
    EXPECT_FALSE(flow->actionQueue().runningAction());
}
