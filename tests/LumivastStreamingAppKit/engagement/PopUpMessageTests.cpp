/*
 * Shows pop-up messages through showPopupMessage and checks where they appear, what closes them
 * and what is reported. A modal message with a browser window on offer becomes a sheet on that
 * window; otherwise it is a window of its own in the middle of the screen. Closing it records an
 * event and calls the completion once, and only web links reach the url opener. The fixture
 * replaces the opener, the image loader and the analytics with ones it can read, and show expects
 * a single visible pop-up, so a test closes one before it shows the next. The later tests cover
 * images, plain text and very long texts.
 */
#include "LumivastStreamingAppKit/core/IOCContainer.h"
#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/core/Wireframe.h"
#include "LumivastStreamingAppKit/engagement/AppTransferInstruction.h"
#include "LumivastStreamingAppKit/engagement/PopUpMessageViewController.h"
#include "LumivastStreamingAppKit/engagement/PopUpMessageWindowController.h"
#include "LumivastStreamingAppKit/engagement/WireframePopUpMessage.h"
#include "LumivastStreamingAppKit/platform/images/ImageCache.h"
#include "LumivastStreamingAppKit/platform/images/ImageLoader.h"
#include "LumivastStreamingAppKit/platform/windowing/SheetPresentation.h"
#include "LumivastStreamingAppKit/widgets/CustomHiglightButton.h"
#include "LumivastStreamingAppKit/windows/BrowserWindowProviding.h"

#include "LumivastAPIKit/UrlSession.h"

#include "support/EventLoop.h"
#include "support/ImageFixtures.h"
#include "support/RecordingAnalyticsHelper.h"
#include "support/RecordingUrlOpener.h"
#include "support/TestArtifacts.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using namespace lumivast;

namespace {

using Mode = AppTransferInstructionPresentationMode;

struct TrackedEvent {
    QString name;
    std::optional<AnalyticsProperties> metadata;
};

// Keeps events in the order they arrive, so a test can compare the whole sequence. Screen events
// are dropped, as no test here looks at them.
class RecordingAnalyticsService : public AnalyticsService {
public:
    void trackEvent(const QString& name, const std::optional<AnalyticsProperties>& metadata) override
    {
        events.push_back({name, metadata});
    }
    void trackScreen(const QString&, const std::optional<AnalyticsProperties>&) override {}

    std::vector<TrackedEvent> events;
};

// A main window offered to messages as the browser window, as main windows' controllers offer
// theirs.
class TestBrowserWindow : public IOCPlugin, public BrowserWindowProviding {
public:
    TestBrowserWindow()
    {
        window.resize(900, 600);
        window.setWindowTitle(QStringLiteral("Browser"));
    }
    // The interface wants a changeable window from a const method, while the window is a plain
    // member here, hence the cast. The pointer is good only as long as this object lives.
    QWidget* getWindow() const override { return const_cast<QMainWindow*>(&window); }

    QMainWindow window;
};

// The container's factory function reads this variable each time it is asked. One registration for
// the whole suite can therefore hand out the service of whichever test is running.
std::shared_ptr<RecordingAnalyticsService> currentAnalytics;

class PopUpMessageTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        mainContainer().transientScope()->define<AnalyticsService>([](di::Resolver&) { return currentAnalytics; });
    }
    static void TearDownTestSuite()
    {
        // The container outlives the suite, so later suites get null rather than a service left
        // over from here.
        mainContainer().transientScope()->define<AnalyticsService>([](di::Resolver&) { return nullptr; });
    }

    void SetUp() override
    {
        // A fatal failure in SetUp makes the test body be skipped, so no test runs without its
        // folder.
        ASSERT_TRUE(folder.isValid());
        // From here on the container hands out this test's own service. It has to be set before
        // the first message is shown, or the show event would be missed.
        currentAnalytics = analytics;
        environment.urlOpener = opener;
        // Each test gets its own session and a disk cache in its own folder, so an image fetched
        // by one test cannot answer another's request. The 400 ms limit keeps the slow-image row
        // short.
        environment.imageLoader = std::make_shared<platform::ImageLoader>(
            api::UrlSession::ephemeral(), std::make_shared<platform::ImageCache>(folder.filePath("images")),
            platform::ImageLoader::Limits{PopUpMessageEnvironment::imageBodyBytes, std::chrono::milliseconds(400)});
    }

    void TearDown() override
    {
        // The container is shared by all tests, so a window left in it would turn a later test's
        // modal message into a sheet.
        if (browser)
            IOCContainer::shared().remove(*browser);
        // Closing a pop-up can still record an event and run the completion, which counts in this
        // fixture. That is why it happens before the analytics service is let go and while the
        // fixture is alive.
        for (QWidget* popUp : popUpWindows())
            popUp->close();
        test::runMainQueue();
        // Deferred deletions wait for an event loop, and none returns to its caller here, so they
        // are delivered by hand. Otherwise widgets of this test would live on into the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        currentAnalytics.reset();
    }

    // A main window on screen, offered as the browser window.
    void registerBrowserWindow()
    {
        // The member keeps the window alive beyond this call, and TearDown uses it to take the
        // same plugin out of the container again.
        browser = std::make_shared<TestBrowserWindow>();
        browser->window.show();
        IOCContainer::shared().add(std::vector<IOCContainer::Plugin>{browser});
    }

    static QList<QWidget*> popUpWindows()
    {
        QList<QWidget*> windows;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            // Closed pop-ups may still be waiting for deletion, so only visible ones count.
            if (widget->objectName() == QLatin1String("PopUpMessageWindow") && widget->isVisible())
                windows << widget;
        }
        return windows;
    }

    static PopUpMessageViewController* contentOf(QWidget* window)
    {
        return window ? window->findChild<PopUpMessageViewController*>() : nullptr;
    }

    PopUpMessageModel model(const QString& link = QStringLiteral("https://apps.example.com/next"),
                            std::optional<platform::Url> image = std::nullopt) const
    {
        // The link has to be one that fromString accepts, as its result is used without a check.
        return {QStringLiteral("A new home for your channels"),
                QStringLiteral("Everything you watch here now lives in our new application. Your channels come along."),
                QStringLiteral("Get the new app"), *platform::Url::fromString(link), std::move(image)};
    }

    // Shows the message and answers its only window.
    QWidget* show(const PopUpMessageModel& message, Mode mode)
    {
        // The context given here, "transfer", comes back in the metadata of the events, which
        // trackedNames checks. The completion only counts, so a second call shows as 2.
        showPopupMessage(message, mode, QStringLiteral("transfer"), [this] { ++completions; }, environment);
        const QList<QWidget*> windows = popUpWindows();
        // Two visible pop-ups fail the test here, and none gives a null pointer, which callers
        // assert on.
        EXPECT_EQ(windows.size(), 1);
        return windows.isEmpty() ? nullptr : windows.front();
    }

    QStringList trackedNames() const
    {
        QStringList names;
        for (const TrackedEvent& event : analytics->events) {
            // Checks the metadata of each event on the way, so comparing the names covers the
            // context as well.
            EXPECT_EQ(event.metadata, (AnalyticsProperties{{"context", "transfer"}})) << event.name.toStdString();
            names << event.name;
        }
        return names;
    }

    static void saveScreenshot(QWidget* window, const QString& name)
    {
        window->grab().save(test::testArtifactsFolder("engagement") + "/" + name + ".png");
    }

    // Declared first and therefore destroyed last of the members, after the environment with the
    // image loader that caches in it.
    QTemporaryDir folder;
    test::TestHttpServer server;
    test::ScopedRecordingAnalyticsHelper analyticsClient;
    std::shared_ptr<RecordingAnalyticsService> analytics = std::make_shared<RecordingAnalyticsService>();
    std::shared_ptr<test::RecordingUrlOpener> opener = std::make_shared<test::RecordingUrlOpener>();
    PopUpMessageEnvironment environment;
    std::shared_ptr<TestBrowserWindow> browser;
    int completions = 0;
};

} // namespace

TEST_F(PopUpMessageTest, modalWithAMainWindowIsASheetOnItWhoseLinkOpensClosesRecordsAndCompletes)
{
    registerBrowserWindow();
    QWidget* popUp = show(model(), Mode::modal);
    ASSERT_TRUE(popUp);
    // Being the parent is not enough to be a sheet, so the list of presented sheets, the parent
    // and the modality are checked separately.
    EXPECT_EQ(platform::presentedSheets(&browser->window), QList<QWidget*>{popUp});
    EXPECT_EQ(popUp->parentWidget(), &browser->window);
    EXPECT_EQ(popUp->windowModality(), Qt::WindowModal);
    PopUpMessageViewController* content = contentOf(popUp);
    ASSERT_TRUE(content && content->isViewLoaded());
    // A sheet shows its own close button. A message in a window of its own hides it and relies on
    // the title bar.
    EXPECT_TRUE(content->closeButton()->isVisible());
    EXPECT_EQ(content->titleLabel()->text(), "A new home for your channels");
    EXPECT_EQ(content->linkButton()->text(), "Get the new app");
    saveScreenshot(popUp, "popUpMessageSheet");
    // The show event is recorded as soon as the message is up, before anything is pressed, and the
    // completion has not run yet.
    EXPECT_EQ(trackedNames(), QStringList{"showPopupMessage"});
    EXPECT_EQ(completions, 0);

    QTest::mouseClick(content->linkButton(), Qt::LeftButton);
    EXPECT_EQ(opener->opened, QStringList{"https://apps.example.com/next"});
    EXPECT_FALSE(popUp->isVisible());
    EXPECT_TRUE(platform::presentedSheets(&browser->window).isEmpty());
    EXPECT_EQ(trackedNames(), (QStringList{"showPopupMessage", "closePopupMessage"}));
    // The same two events also reach the second analytics client, in its own form, once each and
    // in the same order.
    EXPECT_EQ(analyticsClient->calls, (QStringList{"event UI showPopupMessage showPopupMessage 1",
                                                   "event UI closePopupMessage closePopupMessage 1"}));
    EXPECT_EQ(completions, 1);

    // Once done, the pop-up answers nothing more.
    content->linkButtonPressed();
    // A further press of either button must neither open the link again nor complete again, so
    // both counts stay at 1.
    content->closeButtonPressed();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(opener->opened.size(), 1);
}

TEST_F(PopUpMessageTest, withoutABrowserWindowOrNonModalItIsAWindowOfItsOwnCentredOnTheScreen)
{
    // The order of the rows matters. A browser window, once registered, stays until TearDown, so
    // the row without one has to come first.
    const struct {
        const char* name;
        Mode mode;
        bool registered;
    } rows[] = {
        {"modal, no main window", Mode::modal, false},
        {"non-modal with a main window", Mode::nonModal, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.registered)
            registerBrowserWindow();
        // Events and completions add up over the rows, so both start afresh and the exact
        // comparisons below hold for this row alone.
        analytics->events.clear();
        completions = 0;
        QWidget* popUp = show(model(), row.mode);
        ASSERT_TRUE(popUp);
        EXPECT_EQ(popUp->parentWidget(), nullptr);
        EXPECT_FALSE(contentOf(popUp)->closeButton()->isVisible());
        const QPoint screenCentre = popUp->screen()->availableGeometry().center();
        // Manhattan length adds the distance across and the distance down, so 2 allows one pixel
        // of rounding each way.
        EXPECT_LE((popUp->frameGeometry().center() - screenCentre).manhattanLength(), 2);
        if (!row.registered)
            saveScreenshot(popUp, "popUpMessageWindow");

        QTest::mouseClick(contentOf(popUp)->linkButton(), Qt::LeftButton);
        EXPECT_FALSE(popUp->isVisible());
        EXPECT_EQ(trackedNames(), (QStringList{"showPopupMessage", "closePopupMessage"}));
        EXPECT_EQ(completions, 1);
    }
}

TEST_F(PopUpMessageTest, onlyWebLinksAreOpenedButEveryLinkClosesAndCompletes)
{
    // The scheme decides, whatever its case: HTTP in capitals is opened, and the address reaches
    // the opener exactly as written. Other schemes, the app's own among them, are not opened.
    const struct {
        const char* link;
        bool opened;
    } rows[] = {
        {"https://apps.example.com/next", true},
        {"HTTP://apps.example.com/next", true},
        {"mailto:someone@example.com", false},
        {"file:///etc/passwd", false},
        {"lumivast-streaming://weblink?url=https%3A%2F%2Fexample.com", false},
        {"javascript:alert(1)", false},
        {"smb://server/share", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.link);
        opener->opened.clear();
        completions = 0;
        QWidget* popUp = show(model(row.link), Mode::nonModal);
        ASSERT_TRUE(popUp);
        contentOf(popUp)->linkButton()->click();
        EXPECT_EQ(opener->opened, row.opened ? QStringList{row.link} : QStringList{});
        // A link that is not opened still ends the message like one that is, so the user is not
        // left with a button that does nothing.
        EXPECT_FALSE(popUp->isVisible());
        EXPECT_EQ(completions, 1);
    }
}

TEST_F(PopUpMessageTest, everyCloseControlClosesRecordsAndCompletesWithoutOpeningTheLink)
{
    const struct {
        const char* name;
        Mode mode;
        std::function<void(QWidget* popUp)> close;
    } rows[] = {
        {"the sheet's ×", Mode::modal, [](QWidget* popUp) { QTest::mouseClick(contentOf(popUp)->closeButton(), Qt::LeftButton); }},
        {"Escape on the sheet", Mode::modal, [](QWidget* popUp) { QTest::keyClick(popUp, Qt::Key_Escape); }},
        {"the window's title bar", Mode::nonModal, [](QWidget* popUp) { popUp->close(); }},
        {"Escape in the window", Mode::nonModal, [](QWidget* popUp) { QTest::keyClick(popUp, Qt::Key_Escape); }},
        {"Ctrl+W on the sheet", Mode::modal, [](QWidget* popUp) { QTest::keyClick(popUp, Qt::Key_W, Qt::ControlModifier); }},
        {"Ctrl+W in the window", Mode::nonModal, [](QWidget* popUp) { QTest::keyClick(popUp, Qt::Key_W, Qt::ControlModifier); }},
    };
    // Registered once for all rows. The non-modal rows still get a window of their own, so both
    // kinds are covered with the same set-up.
    registerBrowserWindow();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        analytics->events.clear();
        completions = 0;
        QWidget* popUp = show(model(), row.mode);
        ASSERT_TRUE(popUp);
        row.close(popUp);
        EXPECT_FALSE(popUp->isVisible());
        // The list is not cleared between rows, so a link opened by an earlier row would show here
        // too.
        EXPECT_TRUE(opener->opened.isEmpty());
        EXPECT_EQ(trackedNames(), (QStringList{"showPopupMessage", "closePopupMessage"}));
        EXPECT_EQ(completions, 1);
    }
}

TEST_F(PopUpMessageTest, aSheetWhoseMainWindowGoesStillCompletesOnce)
{
    registerBrowserWindow();
    // Turns null when the sheet is deleted, which a plain pointer could not show.
    QPointer<QWidget> popUp = show(model(), Mode::modal);
    ASSERT_TRUE(popUp);
    // The plugin is taken out of the container first, so that the reset below drops the last hold
    // and destroys the window together with the sheet that is its child.
    IOCContainer::shared().remove(*browser);
    browser.reset();
    EXPECT_TRUE(popUp.isNull());
    // The completion may come through the main queue rather than during the destruction, so it is
    // waited for. The 50 ms after it give a second call time to turn up.
    EXPECT_TRUE(test::runMainQueueUntil([&] { return completions == 1; }));
    test::runMainQueueFor(50);
    EXPECT_EQ(completions, 1);
    // It never showed its end: nothing records a close.
    EXPECT_EQ(trackedNames(), QStringList{"showPopupMessage"});
}

TEST_F(PopUpMessageTest, theImageComesFromWebAddressesOnlyAndAnyFailureKeepsThePlaceholder)
{
    const QByteArray red = test::pngBytes({64, 64}, Qt::red);
    server.setResponse("/icon.png", {200, {{"Content-Type", "image/png"}}, red});
    // The body is a good image, so only the status can be the reason for refusing it. The same
    // idea shapes the other failing answers.
    server.setResponse("/missing.png", {404, {{"Content-Type", "image/png"}}, red});
    // Starts with the whole red image and adds as many zero bytes as the cap allows, so the body
    // exceeds the cap by exactly the size of the image. Only the size check can turn it down.
    server.setResponse("/huge.png", {200, {{"Content-Type", "image/png"}}, red + QByteArray(PopUpMessageEnvironment::imageBodyBytes, '\0')});
    // The answer comes after 2000 ms, five times the loader's limit of 400 ms.
    server.setResponse("/slow.png", {200, {{"Content-Type", "image/png"}}, red, 2000});
    server.setResponse("/text.png", {200, {{"Content-Type", "image/png"}}, "no image here"});
    // A readable, valid image, so a placeholder in that row means that the file address itself was
    // refused.
    QFile local(folder.filePath("icon.png"));
    ASSERT_TRUE(local.open(QIODevice::WriteOnly));
    local.write(red);
    local.close();

    // As a label shows it.
    const QImage placeholder = QPixmap::fromImage(PopUpMessageViewModel::placeholderImage().scaled(
                                                      PopUpMessageViewController::imageSide, PopUpMessageViewController::imageSide,
                                                      Qt::KeepAspectRatio, Qt::SmoothTransformation))
                                   .toImage();
    // A null placeholder would equal a null picture, and the failing rows would then pass without
    // showing anything.
    ASSERT_FALSE(placeholder.isNull());
    // The two flags are separate: a 404 is requested but not shown, while a file or ftp address
    // must not even cause a request.
    const struct {
        const char* name;
        std::optional<QString> image;
        bool requested;
        bool shown;
    } rows[] = {
        {"good", server.url("/icon.png"), true, true},
        {"none", std::nullopt, false, false},
        {"status 404", server.url("/missing.png"), true, false},
        {"over the size cap", server.url("/huge.png"), true, false},
        {"too slow", server.url("/slow.png"), true, false},
        {"no image", server.url("/text.png"), true, false},
        {"a local file", platform::Url::fileUrl(local.fileName()).absoluteString(), false, false},
        {"another scheme", "ftp://127.0.0.1/icon.png", false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The server counts requests over the whole test, so the row compares with the number
        // before it.
        const int requestsBefore = server.requestCount();
        std::optional<platform::Url> imageUrl;
        if (row.image)
            imageUrl = platform::Url::fromString(*row.image);
        QWidget* popUp = show(model(QStringLiteral("https://apps.example.com/next"), imageUrl), Mode::nonModal);
        ASSERT_TRUE(popUp);
        PopUpMessageViewController* content = contentOf(popUp);
        // The window is up at once, with the placeholder, while the image loads.
        EXPECT_TRUE(popUp->isVisible());
        // Nothing has pumped the main queue since show returned, so the loaded image cannot have
        // replaced the placeholder yet.
        EXPECT_EQ(content->iconImageView()->pixmap().toImage(), placeholder);
        ASSERT_TRUE(test::runMainQueueUntil([&] { return !content->isImageLoading(); }));
        EXPECT_EQ(server.requestCount() > requestsBefore, row.requested);
        const QImage shown = content->iconImageView()->pixmap().toImage();
        if (row.shown) {
            // The middle pixel is enough, since the served image is red all over. The width is
            // checked because the image may be scaled to fit its place.
            EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::red));
            EXPECT_LE(shown.width(), PopUpMessageViewController::imageSide);
        } else {
            EXPECT_EQ(shown, placeholder);
        }
        // show expects exactly one visible pop-up, so this one has to go before the next row.
        popUp->close();
    }
}

TEST_F(PopUpMessageTest, aViewModelFillsTheViewWhenItLoadsAndRefreshesItLaterAsPlainText)
{
    PopUpMessageViewController content;
    PopUpMessageModel message = model();
    message.title = QStringLiteral("<b>Not bold</b>");
    message.cta = QStringLiteral("Save & Go");
    // The model is given before the view exists. Nothing is built by that, so the label is still
    // null, and the texts appear when the view loads.
    content.setViewModel(PopUpMessageViewModel{message, {}});
    EXPECT_FALSE(content.isViewLoaded());
    EXPECT_EQ(content.titleLabel(), nullptr);

    content.loadViewIfNeeded();
    EXPECT_EQ(content.titleLabel()->text(), "<b>Not bold</b>");
    // The text with tags comes back unchanged from the label in either case. The plain format is
    // what makes it be drawn as typed and not in bold.
    EXPECT_EQ(content.titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(content.messageLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(content.linkButton()->text(), "Save & Go");
    // An "&" is no mnemonic: no shortcut is taken from it.
    EXPECT_TRUE(content.linkButton()->shortcut().isEmpty());

    message.title = QStringLiteral("Later");
    message.message = QStringLiteral("Refreshed");
    // The view is loaded now, so the labels change at once, without another load.
    content.setViewModel(PopUpMessageViewModel{message, {}});
    EXPECT_EQ(content.titleLabel()->text(), "Later");
    EXPECT_EQ(content.messageLabel()->text(), "Refreshed");

    // Without a view model the buttons do nothing.
    content.setViewModel(std::nullopt);
    content.linkButtonPressed();
    EXPECT_TRUE(opener->opened.isEmpty());
}

TEST_F(PopUpMessageTest, longTextsScrollInsideAPopUpThatFitsTheScreenAndLaysOutInBoundedTime)
{
    const QString sentence = QStringLiteral("Everything you watch here now lives in our new application. ");
    // The sentence has 60 characters, so the loop adds it 1024 times and ends at exactly 60 * 1024
    // = 61440.
    QString servedBody;
    while (servedBody.size() < 60 * 1024)
        servedBody += sentence;
    // The rows strain the layout in different ways: many words to wrap, one endless word of wide
    // letters, nothing but line breaks, and a button label far wider than the screen.
    const struct {
        const char* name;
        QString title;
        QString message;
        QString cta;
        Mode mode;
        bool registered;
    } rows[] = {
        {"a served 60 KiB body, a window of its own", QStringLiteral("A new home"), servedBody, QStringLiteral("Get it"), Mode::nonModal,
         false},
        {"a served 60 KiB body, a sheet", QStringLiteral("A new home"), servedBody, QStringLiteral("Get it"), Mode::modal, true},
        {"a 1 MB title", QString(1024 * 1024, u'W'), QStringLiteral("Short."), QStringLiteral("Get it"), Mode::nonModal, false},
        {"1 MB of newlines", QStringLiteral("A new home"), QString(1024 * 1024, u'\n'), QString(1024 * 1024, u'\n'), Mode::nonModal,
         false},
        {"a 1 MB label", QStringLiteral("A new home"), QStringLiteral("Short."), QString(1024 * 1024, u'x'), Mode::nonModal, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.registered) {
            registerBrowserWindow();
            // Smaller than the 900 by 600 it starts with, so the sheet has to fit in 500 of
            // height.
            browser->window.resize(800, 500);
        }
        PopUpMessageModel message = model();
        message.title = row.title;
        message.message = row.message;
        message.cta = row.cta;
        QElapsedTimer clock;
        clock.start();
        QWidget* popUp = show(message, row.mode);
        ASSERT_TRUE(popUp);
        // Layout work posted by show runs here, still inside the measured time.
        QCoreApplication::processEvents();
        EXPECT_LT(clock.elapsed(), 3000) << "to lay the pop-up out";
        const QRect visible = popUp->screen()->availableGeometry();
        // A sheet is held to the height of its main window, a window of its own to the free area
        // of the screen.
        const QRect allowed = row.registered ? browser->window.geometry() : visible;
        EXPECT_LE(popUp->height(), allowed.height());
        EXPECT_TRUE(visible.contains(popUp->frameGeometry())) << "frame at " << popUp->frameGeometry().y() << " height "
                                                               << popUp->frameGeometry().height();
        PopUpMessageViewController* content = contentOf(popUp);
        ASSERT_TRUE(content);
        // The link is on the pop-up, and so is the top of the texts.
        EXPECT_TRUE(popUp->rect().contains(QRect(content->linkButton()->mapTo(popUp, QPoint()), content->linkButton()->size())));
        EXPECT_LE(content->linkButton()->width(), popUp->width());
        // The one character beyond the cap is the mark that shows the text was cut.
        EXPECT_LE(content->titleLabel()->text().size(), PopUpMessageViewController::maximumTitleCharacters + 1);
        EXPECT_LE(content->messageLabel()->text().size(), PopUpMessageViewController::maximumMessageCharacters + 1);
        // Only the long bodies and the run of newlines pass this size. The short messages need no
        // scrolling, so nothing is asked of them.
        if (row.message.size() > 10'000) {
            EXPECT_GT(content->textScrollArea()->verticalScrollBar()->maximum(), 0) << "the long text scrolls";
        }
        if (QByteArray(row.name).startsWith("a served 60 KiB body, a window")) {
            saveScreenshot(popUp, "popUpMessageLongText");
        }
        // Called directly, because the close button is hidden when the message has a window of its
        // own.
        content->closeButtonPressed();
        EXPECT_FALSE(popUp->isVisible());
    }
}

TEST(PopUpMessageText, isCutAtItsCapsWithAMark)
{
    // Whichever cap is reached first cuts the text, and the mark comes on top of the cap: "abcdef"
    // with 5 gives five letters and the mark. For 1000 newlines and 3 lines, two newlines separate
    // three empty lines and the mark ends the third. An empty text gets no mark.
    const struct {
        const char* name;
        QString text;
        // Counted in UTF-16 units, as QString does. The emoji takes two, so "ab" and the emoji
        // make 4, and a cap of 3 falls between its halves. The cut moves back to 2 and leaves "ab"
        // with the mark.
        qsizetype characters;
        int lines;
        QString shown;
    } rows[] = {
        {"within both caps", "two\nlines", 20, 2, "two\nlines"},
        {"one character over", "abcdef", 5, 3, "abcde…"},
        {"one line over", "a\nb\nc", 20, 2, "a\nb…"},
        {"only newlines", QString(1000, u'\n'), 20, 3, "\n\n…"},
        {"a two-unit character at the cut is left whole", QString("ab") + QString::fromUcs4(U"\U0001F600"), 3, 3, "ab…"},
        {"empty", "", 5, 1, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PopUpMessageViewController::shownText(row.text, row.characters, row.lines), row.shown);
    }
}
