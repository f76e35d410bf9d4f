/*
 * Runs the What's New sheet over real windows: the service makes a window controller through a
 * replaceable factory, presents its window on the main window and lets go of the controller when
 * the sheet ends. The fixture's factory counts the controllers made, so the tests can tell a
 * reused sheet from a new one, and completion counters show when a request is over. Feedback
 * buttons are followed through to the usage trace and the recording opener. Two tests build the
 * view controller directly, without service or sheet, to see how it behaves when notes or services
 * are absent.
 */
#include "LumivastStreamingAppKit/engagement/WhatsNewService.h"

#include "../lifecycle/AppCoordinatorFixture.h"

#include "LumivastStreamingAppKit/engagement/WhatsNewViewController.h"
#include "LumivastStreamingAppKit/engagement/WhatsNewWindowController.h"
#include "LumivastStreamingAppKit/platform/windowing/SheetPresentation.h"
#include "LumivastStreamingAppKit/widgets/CustomHiglightButton.h"
#include "LumivastStreamingAppKit/widgets/style/ControlStyles.h"

#include "support/Accessibility.h"
#include "support/RecordingAppCoordinator.h"
#include "support/TestArtifacts.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QTextBrowser>
#include <QTextFrame>

using namespace lumivast;

namespace {

// What's New over the application's coordinator, its screens made with the fixture's
// container (usage trace, app properties) and recording opener.
class WhatsNewTest : public test::AppCoordinatorFixture {
protected:
    void SetUp() override
    {
        AppCoordinatorFixture::SetUp();
        makeApp();
        service = std::make_shared<BaseWhatsNewService>(app);
        // Replaces the service's factory so that each controller made is counted and gets the
        // fixture's container and opener. The lambda writes to the fixture, which therefore has to
        // outlive the service's use of it.
        service->makeWindowController = [this] {
            ++made;
            return std::make_shared<WhatsNewWindowController>(WhatsNewEnvironment{container, opener, std::nullopt});
        };
    }

    void TearDown() override
    {
        service.reset();
        AppCoordinatorFixture::TearDown();
    }

    // Null both when no sheet is up, since a dynamic_cast of null gives null, and when the
    // controller is of another type; callers assert on the result before using it.
    WhatsNewViewController* content() const
    {
        auto* controller = dynamic_cast<WhatsNewWindowController*>(service->windowController.get());
        return controller ? controller->whatsNewViewController() : nullptr;
    }

    std::shared_ptr<BaseWhatsNewService> service;
    int made = 0;
    int completions = 0;
};

} // namespace

TEST_F(WhatsNewTest, theNotesShowAsASheetOnTheMainWindowUntilContinueEndsItOnce)
{
    const auto main = openLoadedWindow();
    service->showWhatsNew([this] { ++completions; });
    ASSERT_TRUE(service->windowController);
    QWidget* sheet = service->windowController->window();
    // Comparing the whole list also rules out a second sheet on the same window.
    EXPECT_EQ(platform::presentedSheets(windowOf(*main)), QList<QWidget*>{sheet});
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);

    WhatsNewViewController* screen = content();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->textView()->toPlainText().contains("Welcome to Lumivast Streaming")) << screen->textView()->toPlainText().toStdString();
    EXPECT_TRUE(screen->textView()->isReadOnly());
    // With openLinks off the browser does not follow a link itself but emits anchorClicked, which
    // leaves the choice of what to open to the controller.
    EXPECT_FALSE(screen->textView()->openLinks());
    const QTextFrameFormat margins = screen->textView()->document()->rootFrame()->frameFormat();
    // The order is top, left, bottom, right, so the 80 is the space kept free below the text.
    EXPECT_EQ((QList<qreal>{margins.topMargin(), margins.leftMargin(), margins.bottomMargin(), margins.rightMargin()}),
              (QList<qreal>{0, 9, 80, 9}));
    EXPECT_EQ(screen->titleLabel()->text(), "What's New");
    EXPECT_EQ(screen->continueButton()->buttonBackgroundColor(), style::messageSheet::standard().buttonFill);
    for (CustomHiglightButton* feedback : {screen->reportIssueButton(), screen->requestFeatureButton(), screen->askQuestionButton()}) {
        SCOPED_TRACE(feedback->text().toStdString());
        // No fill and no border set these three apart from the Continue button, which has the
        // standard sheet fill.
        EXPECT_EQ(feedback->buttonBackgroundColor(), std::nullopt);
        EXPECT_EQ(feedback->look().borderWidth, 0);
    }
    sheet->grab().save(test::testArtifactsFolder("engagement") + "/whatsNew.png");
    EXPECT_EQ(completions, 0);

    QTest::mouseClick(screen->continueButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(service->windowController, nullptr);
    // The completion has already run when the click returns. The queue is run afterwards to show
    // that nothing left in it calls the completion a second time.
    EXPECT_EQ(completions, 1);
    test::runMainQueue();
    EXPECT_EQ(completions, 1);
}

TEST_F(WhatsNewTest, aSecondRequestWhileTheSheetIsUpReusesItsController)
{
    openLoadedWindow();
    int first = 0;
    int second = 0;
    service->showWhatsNew([&] { ++first; });
    // Holding a reference here keeps the controller, and with it the window, alive after the
    // service drops its own, so the window can still be asked whether it is visible.
    const std::shared_ptr<platform::WindowController> controller = service->windowController;
    service->showWhatsNew([&] { ++second; });
    EXPECT_EQ(made, 1);
    EXPECT_EQ(service->windowController, controller);
    ASSERT_TRUE(controller->window()->isVisible());
    // The second request neither completes at once nor replaces the first one's completion: both
    // wait for the same sheet.
    EXPECT_EQ((QList<int>{first, second}), (QList<int>{0, 0}));

    QTest::keyClick(controller->window(), Qt::Key_Escape);
    EXPECT_FALSE(controller->window()->isVisible());
    // Ending the one sheet runs both waiting completions, each a single time.
    EXPECT_EQ((QList<int>{first, second}), (QList<int>{1, 1}));
    EXPECT_EQ(service->windowController, nullptr);
}

TEST_F(WhatsNewTest, ctrlWEndsTheSheetAsEscapeDoes)
{
    openLoadedWindow();
    int completed = 0;
    service->showWhatsNew([&] { ++completed; });
    const std::shared_ptr<platform::WindowController> controller = service->windowController;
    ASSERT_TRUE(controller && controller->window()->isVisible());

    // Sent to the sheet's own window, so the shortcut has to be handled there and not by the main
    // window.
    QTest::keyClick(controller->window(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(controller->window()->isVisible());
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(service->windowController, nullptr);
}

TEST_F(WhatsNewTest, withNoMainWindowNothingShowsAndTheCompletionRunsAtOnce)
{
    service->showWhatsNew([this] { ++completions; });
    // Checked without running the main queue: with nowhere to show the sheet, the completion runs
    // inside the call, so a caller waiting for it is not left hanging.
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(service->windowController, nullptr);

    // Nor without a screen to show.
    openLoadedWindow();
    // A factory that returns null is treated like a missing window: the completion runs inside the
    // call, which takes the count from 1 to 2.
    service->makeWindowController = [] { return nullptr; };
    service->showWhatsNew([this] { ++completions; });
    EXPECT_EQ(completions, 2);
}

TEST_F(WhatsNewTest, aSheetWhoseMainWindowClosedIsMadeAnewOnTheNextRequest)
{
    auto main = openLoadedWindow();
    service->showWhatsNew([this] { ++completions; });
    windowOf(*main)->close();
    // Closing the main window ends the request as well, but the completion may come through the
    // main queue, hence the wait.
    EXPECT_TRUE(test::runMainQueueUntil([&] { return completions == 1; }));

    const auto other = openLoadedWindow();
    service->showWhatsNew([this] { ++completions; });
    ASSERT_TRUE(service->windowController && service->windowController->window());
    EXPECT_TRUE(service->windowController->window()->isVisible());
    // One controller for each request: the one whose window went away with its parent is not used
    // again.
    EXPECT_EQ(made, 2);
}

TEST_F(WhatsNewTest, eachFeedbackButtonStoresItsOpinionAndOpensItsMailWhileTheSheetStays)
{
    openLoadedWindow();
    service->showWhatsNew([this] { ++completions; });
    WhatsNewViewController* screen = content();
    ASSERT_TRUE(screen);
    // Questions and issues are stored as the same opinion and differ just in the mail's subject,
    // so the subject is what tells these two rows apart.
    const struct {
        CustomHiglightButton* button;
        const char* title;
        const char* opinion;
        const char* subject;
    } rows[] = {
        {screen->reportIssueButton(), "Report an Issue", "hasSomeProblem", "Issue%20-%20"},
        {screen->requestFeatureButton(), "Request a Feature", "hasSomeFeatureRequest", "Feature%20Request%20-%20"},
        {screen->askQuestionButton(), "Ask a Question", "hasSomeProblem", "Question%20-%20"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.title);
        // An invalid value clears the opinion. Without it the last row would find the text already
        // stored by the first row and could pass without storing anything.
        appTrace->setTraceValue(QVariant(), "opinionOnCurrentVersion");
        opener->opened.clear();
        EXPECT_EQ(row.button->text(), row.title);
        QTest::mouseClick(row.button, Qt::LeftButton);
        EXPECT_EQ(appTrace->traceDescription().value("historyState").toMap().value("opinionOnCurrentVersion").toString(), row.opinion);
        ASSERT_EQ(opener->opened.size(), 1);
        const QString mail = opener->opened.front();
        // The subject is compared percent-encoded, as it stands in the URL: "Issue - " becomes
        // "Issue%20-%20".
        EXPECT_TRUE(mail.startsWith(QStringLiteral("mailto:feedback@lumivast.test?subject=") + row.subject)) << mail.toStdString();
        EXPECT_TRUE(mail.contains("U")) << mail.toStdString();
        EXPECT_TRUE(service->windowController->window()->isVisible());
    }
    // Three feedback clicks later the completion has still not run, because the sheet was not
    // ended.
    EXPECT_EQ(completions, 0);
}

TEST(WhatsNewViewController, opensOnlyWebLinksOfTheNotesAndKeepsThePlaceholderWithoutNotes)
{
    // An empty folder serves as the bundle, so there are no notes to find and the placeholder text
    // stays.
    QTemporaryDir emptyPackage;
    auto opener = std::make_shared<test::RecordingUrlOpener>();
    WhatsNewViewController screen(WhatsNewEnvironment{nullptr, opener, platform::Bundle(emptyPackage.path())});
    EXPECT_EQ(screen.textView()->toPlainText(), WhatsNewViewController::placeholderText);

    // The signal is emitted directly, so no link needs to be in the text. Of the five schemes
    // tried here only https and http reach the opener; the file, mail and script links are
    // dropped.
    for (const char* link : {"https://lumivast.example/notes", "http://lumivast.example/", "file:///etc/passwd",
                             "mailto:someone@example.com", "javascript:alert(1)"})
        emit screen.textView()->anchorClicked(QUrl(QString::fromLatin1(link)));
    EXPECT_EQ(opener->opened, (QStringList{"https://lumivast.example/notes", "http://lumivast.example/"}));

    // Not a sheet: closing does nothing.
    screen.show();
    screen.closeButtonAction();
    EXPECT_TRUE(screen.isVisible());
}

TEST(WhatsNewViewController, feedbackWithoutTheServicesDefinedSkipsThem)
{
    auto opener = std::make_shared<test::RecordingUrlOpener>();
    // The container's setup function defines nothing, so neither the trace nor the app properties
    // can be had from it. The click must then return quietly, without a mail.
    auto empty = std::make_shared<di::Container>([](const std::string&) {});
    WhatsNewViewController screen(WhatsNewEnvironment{empty, opener, std::nullopt});
    screen.requestFeatureButtonClicked();
    EXPECT_TRUE(opener->opened.isEmpty());
}

// The sheet has a name, its notes are read, and every button is named.
TEST_F(WhatsNewTest, aScreenReaderReadsTheSheetAndItsButtons)
{
    const auto main = openLoadedWindow();
    service->showWhatsNew([this] { ++completions; });
    ASSERT_TRUE(service->windowController);
    QWidget* sheet = service->windowController->window();

    const test::AccessibilityFaults faults = test::accessibilityFaults(sheet);
    EXPECT_TRUE(faults.none()) << faults.report().toStdString();
    EXPECT_EQ(QAccessible::queryAccessibleInterface(sheet)->text(QAccessible::Name), "What's New");
    const auto cont = test::findAccessible(sheet, "Continue", QAccessible::PushButton);
    ASSERT_TRUE(cont);
    // Pressed through the accessibility interface instead of a mouse event, which is the way a
    // screen reader activates the button.
    EXPECT_TRUE(test::pressAccessible(*cont));
    // Spins the event loop until the completion has run, since the press need not have taken
    // effect by the time it returns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return completions == 1; }));
}
