/*
 * Drives the Clear Data sheet through its coordinator, over a shown window, with a cleaner that
 * finishes only when the test tells it to. A test opens the sheet for an address, clicks buttons
 * or presses keys, then compares what the cleaner was asked with what the sheet shows. Completing
 * the held clearing, with or without a failure, takes the sheet from its progress screen to its
 * completed one. The fixture's window, site service and cleaner are handed to the coordinator by a
 * factory, so test and sheet work on the same objects. Screen changes may need the main queue to
 * run, so the tests wait for them before looking.
 */
#include "LumivastDIKit/Container.h"
#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/core/Navigation.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"
#include "LumivastStreamingAppKit/platform/windowing/SheetPresentation.h"
#include "LumivastStreamingAppKit/web/CacheCleanerContainerViewController.h"
#include "LumivastStreamingAppKit/web/CacheCleanerViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/widgets/CustomButton.h"

#include "support/Accessibility.h"
#include "support/EventLoop.h"
#include "support/Keyboard.h"
#include "support/TestArtifacts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>
#include <vector>

using namespace lumivast;
using namespace lumivast::test;

namespace {

// A cleaner that clears nothing and completes when the test says so.
class HeldCleaner : public WebCacheCleaner {
public:
    void clearAllWebsiteData(Completion completion) override
    {
        calls << "all";
        m_pending = std::move(completion);
    }
    void clearWebsiteData(const SiteIdentifier& site, Completion completion) override
    {
        calls << "site " + site.displayName();
        m_pending = std::move(completion);
    }
    // Ends the held clearing; no argument means it succeeded. It fails the test when nothing is
    // pending, so it also proves that the click before it reached the cleaner.
    void complete(const ClearingFailure& failure = std::nullopt)
    {
        ASSERT_TRUE(m_pending);
        // The member is emptied before the callback runs, so a clearing started from inside the
        // callback could store its own completion without losing it. It also makes a second
        // complete() for the same clearing fail the assertion above.
        std::exchange(m_pending, {})(failure);
    }

    QStringList calls;

private:
    // Holds one completion at a time: a new request replaces one that was never completed, as
    // happens when a test row ends while still clearing.
    Completion m_pending;
};

// Gives the coordinator the fixture's own objects, so the recorded calls and the selected site can
// be reached from both sides.
class SheetFactory : public CacheCleanerControllerFactory {
public:
    SheetFactory(QWidget* root, std::shared_ptr<SiteService> site, std::shared_ptr<WebCacheCleaner> cleaner)
        : m_root(root), m_site(std::move(site)), m_cleaner(std::move(cleaner))
    {
    }
    QWidget* rootViewController() const override { return m_root; }
    std::shared_ptr<SiteService> siteService() const override { return m_site; }
    std::shared_ptr<WebCacheCleaner> webCacheCleaner() const override { return m_cleaner; }

private:
    // Not owned: the window has to outlive the factory and the coordinator that holds it.
    QWidget* m_root;
    std::shared_ptr<SiteService> m_site;
    std::shared_ptr<WebCacheCleaner> m_cleaner;
};

// Counts how often the coordinator reports being done. Cancelling leaves the count at 0, while the
// Done button raises it to 1.
class FinishRecorder : public CacheCleanerViewControllerCoordinatorDelegate {
public:
    void cacheCleanerDidFinish() override { ++finished; }
    int finished = 0;
};

// The Clear Data sheet over a shown window of 900 points whose page is at `address`.
class ClearDataSheet : public ::testing::Test {
protected:
    // Declared first, so it is destroyed last: the defaults file lies inside this folder.
    QTemporaryDir folder;
    std::unique_ptr<platform::UserDefaults> defaults = std::make_unique<platform::UserDefaults>(folder.filePath("defaults.plist"));
    std::shared_ptr<di::Container> container = std::make_shared<di::Container>([](const std::string&) {});
    // Takes the defaults as a bare pointer, so they must stay declared above it and be destroyed
    // after it.
    std::shared_ptr<BaseSiteService> site =
        std::make_shared<BaseSiteService>(std::make_shared<BaseContentViewService>(), defaults.get(), container);
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    std::shared_ptr<HeldCleaner> cleaner = std::make_shared<HeldCleaner>();
    FinishRecorder recorder;
    // Null until open() makes it; each open() replaces the one before.
    std::shared_ptr<CacheCleanerViewControllerCoordinator> coordinator;

    void SetUp() override
    {
        window->resize(900, 600);
        // The window has to be up before a sheet is opened over it. A fatal failure here keeps the
        // test body from running.
        ASSERT_TRUE(showActive(window.get()));
        site->setActiveTab(SiteServiceTab::browser);
    }

    void TearDown() override
    {
        // The coordinator goes first, because its factory still points at the window.
        coordinator.reset();
        window.reset();
    }

    // Selects the address as the browser tab's site and starts a new coordinator over the window.
    // The address must parse, since the result is dereferenced directly. A missing sheet is
    // reported here but does not stop the test, so callers assert on the returned pointer before
    // using it.
    CacheCleanerContainerViewController* open(const QString& address)
    {
        site->setSelectedNavigation(Navigation::site(*platform::Url::fromString(address)), std::nullopt, SiteServiceTab::browser);
        coordinator = std::make_shared<CacheCleanerViewControllerCoordinator>(std::make_shared<SheetFactory>(window.get(), site, cleaner));
        coordinator->setDelegate(recorder.weakReference());
        coordinator->start();
        CacheCleanerContainerViewController* sheet = coordinator->containerViewController();
        EXPECT_TRUE(sheet && sheet->isVisible());
        return sheet;
    }

    // Leaves a picture of the sheet for a person to look at; no expectation reads it back.
    static void save(QWidget* sheet, const QString& name)
    {
        runMainQueueFor(300); // the fades
        sheet->grab().save(QDir(testArtifactsFolder("clear-data-sheet")).filePath(name));
    }

    // A key pressed where the sheet's keyboard is.
    static void press(QWidget* sheet, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Looked up anew for each key, so in Shift+Tab followed by Return the second key goes to
        // the button the first one reached. With no focused child the sheet itself gets the key.
        QWidget* target = sheet->focusWidget() ? sheet->focusWidget() : sheet;
        QTest::keyClick(target, key, modifiers);
    }

    // A sheet that is gone and one that is merely hidden both count as not shown.
    bool sheetShown() const
    {
        const auto* sheet = coordinator->containerViewController();
        return sheet && sheet->isVisible();
    }
};

// The title's room in a button: its width less the margins the button draws inside.
int titleRoom(const CustomButton* button)
{
    // With 8 points on each side, a button 100 wide leaves 84 for its title.
    return button->width() - 2 * 8;
}

} // namespace

TEST_F(ClearDataSheet, theSitesButtonShowsItsWholeNameAndElidesOnlyWhatNoWindowCouldHold)
{
    // 40 times 5 characters plus 16 makes a name of 216 characters, too wide for the window of 900
    // points.
    const QString huge = QString("very-").repeated(40) + "long.example.com";
    const struct {
        const char* name;
        QString address;
        QString site;
        bool whole;
    } rows[] = {
        {"an address", "http://127.0.0.1:8080/watch", "127.0.0.1", true},
        {"a site of some length", "https://player.streaming-service.example.co.uk/watch", "player.streaming-service.example.co.uk", true},
        {"a site longer than the sheet's own width", "https://a-rather-long-host-name.of-a-streaming-service.example.com/",
         "a-rather-long-host-name.of-a-streaming-service.example.com", true},
        {"a site longer than its window", "https://" + huge + "/", huge, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CacheCleanerContainerViewController* sheet = open(row.address);
        ASSERT_TRUE(sheet);
        CustomButton* button = sheet->prompt()->currentSiteButton();
        // The pointer difference is the row's index, so the pictures are named site-0.png to
        // site-3.png.
        save(sheet, QStringLiteral("site-%1.png").arg(&row - rows));
        // The sheet may widen for a long name, but stays between 380 points and the width of its
        // window.
        EXPECT_LE(sheet->width(), window->width());
        EXPECT_GE(sheet->width(), 380);
        // Measures the text as shown, so it holds for whole and for elided names alike.
        EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), titleRoom(button));
        // The button lies inside the sheet, right of "All Sites".
        const QRect place(button->mapTo(sheet, QPoint(0, 0)), button->size());
        EXPECT_TRUE(sheet->rect().contains(place)) << place.x() << "," << place.width() << " in " << sheet->width();
        EXPECT_GT(place.left(), sheet->prompt()->allSitesButton()->mapTo(sheet, QPoint(0, 0)).x());
        if (row.whole) {
            EXPECT_EQ(button->text(), row.site);
            EXPECT_TRUE(button->toolTip().isEmpty());
            EXPECT_EQ(sheet->prompt()->messageLabel()->text(), "Do you want to clear the data for " + row.site + " or all sites?");
        } else {
            // Only what the window cannot hold is cut: the sheet takes about all of it.
            EXPECT_GE(sheet->width(), window->width() - 20);
            // 0x2026 is the ellipsis character; the full name is then found in the tool tip, which
            // stays empty for names shown whole.
            EXPECT_TRUE(button->text().contains(QChar(0x2026))) << qPrintable(button->text());
            EXPECT_EQ(button->toolTip(), row.site);
        }
        // Closes this row's sheet before the next row opens its own over the same window.
        coordinator->cancel();
    }
}

TEST_F(ClearDataSheet, escapeIsCancelAndReturnTheDefaultButtonOnEachOfItsScreens)
{
    using Stage = CacheCleanerContainerViewController::Stage;
    // Each row reaches its screen, presses its keys there and compares the outcome. For "Return
    // once cleared", the click on All Sites logs "all", the completion brings up Done, and Return
    // closes the sheet with finished at 1.
    const struct {
        const char* name;
        Stage stage;                 // the screen the keys are pressed on
        ClearingFailure failure;     // how the clearing before it ended
        std::vector<Qt::Key> keys;
        QStringList calls;           // what the cleaner was asked, from the prompt on
        bool shown;
        int finished;                // Done's reloads
    } rows[] = {
        {"Escape in the prompt", Stage::prompt, {}, {Qt::Key_Escape}, {}, false, 0},
        {"Return in the prompt: the site's own button", Stage::prompt, {}, {Qt::Key_Return}, {"site 127.0.0.1"}, true, 0},
        {"Enter in the prompt", Stage::prompt, {}, {Qt::Key_Enter}, {"site 127.0.0.1"}, true, 0},
        {"Return on the button Shift+Tab reaches", Stage::prompt, {}, {Qt::Key_Backtab, Qt::Key_Return}, {"all"}, true, 0},
        {"Return on Cancel, which Tab reaches", Stage::prompt, {}, {Qt::Key_Tab, Qt::Key_Return}, {}, false, 0},
        {"Escape and Return while clearing", Stage::progress, {}, {Qt::Key_Escape, Qt::Key_Return}, {"all"}, true, 0},
        {"Return once cleared: Done", Stage::completed, {}, {Qt::Key_Return}, {"all"}, false, 1},
        {"Escape once cleared: Done", Stage::completed, {}, {Qt::Key_Escape}, {"all"}, false, 1},
        {"Return once not cleared: Done", Stage::completed, QStringLiteral("Not all data could be cleared."), {Qt::Key_Return}, {"all"}, false, 1},
        {"Escape once not cleared: Done", Stage::completed, QStringLiteral("Not all data could be cleared."), {Qt::Key_Escape}, {"all"}, false, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The cleaner and the recorder are shared by the rows, so what the previous row left in
        // them is cleared first.
        cleaner->calls.clear();
        recorder.finished = 0;
        CacheCleanerContainerViewController* sheet = open("http://127.0.0.1:8080/watch");
        ASSERT_TRUE(sheet);
        // Keyboard focus is dependable only once the window system has made the sheet active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(sheet));
        // The keyboard starts on the default button.
        EXPECT_EQ(sheet->focusWidget(), sheet->prompt()->currentSiteButton());
        // Later screens are reached through All Sites, which is why their rows expect "all"
        // although no key asked for it.
        if (row.stage != Stage::prompt) {
            sheet->prompt()->allSitesButton()->click();
            ASSERT_EQ(sheet->stage(), Stage::progress);
        }
        if (row.stage == Stage::completed) {
            cleaner->complete(row.failure);
            ASSERT_TRUE(runMainQueueUntil([&] { return sheet->cacheCleanerCompleteContainer()->isVisible(); }));
            // The keys go to the focused widget, so Return can mean Done only if Done has taken
            // the focus.
            EXPECT_EQ(sheet->focusWidget(), sheet->cacheCleanerCompletedViewController()->doneButton());
        }
        for (const Qt::Key key : row.keys)
            press(sheet, key);
        runMainQueue();
        EXPECT_EQ(cleaner->calls, row.calls);
        EXPECT_EQ(sheetShown(), row.shown);
        EXPECT_EQ(recorder.finished, row.finished);
        // Rows that end with a clearing under way leave their sheet up.
        if (sheetShown())
            coordinator->cancel();
    }
}

TEST_F(ClearDataSheet, aClearingThatDidNotGoSaysWhyInsteadOfDataCleared)
{
    CacheCleanerContainerViewController* sheet = open("http://127.0.0.1:8080/watch");
    ASSERT_TRUE(sheet);
    sheet->prompt()->currentSiteButton()->click();
    // The cleaner's own words must reach the label unchanged, so the same string is passed in and
    // compared.
    const QString why = "Not all data could be cleared: an open page of the site did not empty its storage. Try again.";
    cleaner->complete(why);
    ASSERT_TRUE(runMainQueueUntil([&] { return sheet->cacheCleanerCompleteContainer()->isVisible(); }));
    CacheCleanerCompletedViewController* completed = sheet->cacheCleanerCompletedViewController();
    EXPECT_EQ(completed->titleLabel()->text(), "Data Not Cleared");
    EXPECT_TRUE(completed->failureLabel()->isVisible());
    EXPECT_EQ(completed->failureLabel()->text(), why);
    EXPECT_FALSE(completed->checkMarkView()->isVisible());
    // The words fit: the sheet grows to hold them.
    ASSERT_TRUE(runMainQueueUntil([&] { return sheet->width() == 400; }));
    // The width is reached first; the height gets further time to settle before it is measured.
    runMainQueueFor(400);
    // The wrapped text decides the height it needs at this width; a lower sheet would cut it off.
    EXPECT_GE(sheet->height(), completed->heightForWidth(sheet->width()));
    save(sheet, "not-cleared.png");
}

// All Sites said "Data Cleared" while the storage of the sites not open stayed for the rest of the
// run: the sheet says what waits for the next start, and only where something does.
TEST_F(ClearDataSheet, allSitesSaysWhatWaitsForTheNextStartAndOneSiteDoesNot)
{
    // The remark needs both conditions: all sites were chosen and the clearing succeeded. The
    // first row has both, and each other row lacks one.
    const struct {
        const char* name;
        bool allSites;
        ClearingFailure failure;
        const char* title;
        bool remark;
    } rows[] = {
        {"all sites", true, std::nullopt, "Data Cleared", true},
        {"the current site", false, std::nullopt, "Data Cleared", false},
        {"all sites, not cleared", true, QStringLiteral("Not all data could be cleared. Try again."), "Data Not Cleared", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CacheCleanerContainerViewController* sheet = open("http://127.0.0.1:8080/watch");
        ASSERT_TRUE(sheet);
        (row.allSites ? sheet->prompt()->allSitesButton() : sheet->prompt()->currentSiteButton())->click();
        cleaner->complete(row.failure);
        ASSERT_TRUE(runMainQueueUntil([&] { return sheet->cacheCleanerCompleteContainer()->isVisible(); }));
        CacheCleanerCompletedViewController* completed = sheet->cacheCleanerCompletedViewController();
        EXPECT_EQ(completed->titleLabel()->text(), row.title);
        EXPECT_EQ(completed->remarkLabel()->isVisible(), row.remark);
        if (row.remark) {
            EXPECT_EQ(completed->remarkLabel()->text(), "Sites that are not open lose their stored data at the next start.");
            EXPECT_TRUE(completed->checkMarkView()->isVisible());
            runMainQueueFor(400);
            EXPECT_GE(sheet->height(), completed->heightForWidth(sheet->width())) << "the words are cut";
            save(sheet, "all-sites-cleared.png");
        }
        coordinator->cancel();
        // Lets work queued by the cancel run before the next row opens a sheet.
        runMainQueue();
    }
}

// A screen reader reads the sheet's name, its question and every button by name.
TEST_F(ClearDataSheet, aScreenReaderReadsTheSheetItsQuestionAndItsButtons)
{
    CacheCleanerContainerViewController* sheet = open("http://127.0.0.1:8080/watch");
    ASSERT_TRUE(sheet);
    runMainQueueFor(300);

    // Collects the faults of the whole sheet at once, so a failure prints the full report.
    const AccessibilityFaults faults = accessibilityFaults(sheet);
    EXPECT_TRUE(faults.none()) << faults.report().toStdString();
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(sheet)->text(QAccessible::Name).isEmpty());
    EXPECT_TRUE(findAccessible(sheet, sheet->prompt()->messageLabel()->text()));
    // One button has a fixed title, the other is named after the site, so both kinds are looked up
    // by name and role.
    for (const QString& name : {QStringLiteral("All Sites"), QStringLiteral("127.0.0.1")})
        EXPECT_TRUE(findAccessible(sheet, name, QAccessible::PushButton)) << name.toStdString();
}
