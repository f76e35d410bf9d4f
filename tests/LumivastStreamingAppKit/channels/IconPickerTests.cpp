/*
 * Exercises choosing a channel icon, first on the view model alone and then on the sheet in a real
 * window. A local HTTP server plays the site: the model looks up its favicons when it is created,
 * and builds its sections once the lookup ends or times out. The grayscale filter decides both how
 * icons are shown and how a picked one is handed over. In the sheet tests a pick or a cancel
 * travels from the view through the coordinator to a recording owner. Lookup results arrive
 * through the main queue, so the tests have to run it until a condition holds.
 */
#include "LumivastStreamingAppKit/channels/IconPickerViewControllerCoordinator.h"

#include "../widgets/ControlEvents.h"
#include "LumivastAPIKit/UrlSession.h"
#include "LumivastDIKit/Container.h"
#include "LumivastStreamingAppKit/channels/DefaultChannelProvider.h"
#include "LumivastStreamingAppKit/platform/windowing/SheetPresentation.h"
#include "LumivastStreamingAppKit/web/BaseFavIconDownloadService.h"
#include "LumivastStreamingAppKit/web/FavIconLookup.h"
#include "LumivastStreamingAppKit/widgets/CircularIndicatorView.h"
#include "LumivastStreamingAppKit/widgets/CustomButton.h"
#include "LumivastStreamingAppKit/widgets/CustomKeyEventColletionView.h"
#include "LumivastStreamingAppKit/widgets/ImageExtensions.h"
#include "support/CapturedOutput.h"
#include "support/EventLoop.h"
#include "support/ImageFixtures.h"
#include "support/Keyboard.h"
#include "support/TestArtifacts.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>

using namespace lumivast;
using namespace lumivast::test;

namespace {

// Keeps the calls in the order they arrive, so a test can tell that the selection is reported
// before the finish. `picked` stays empty until an image has been handed over.
class RecordingPickerOwner : public IconPickerControllerCoordinatorDelegate {
public:
    QStringList calls;
    std::optional<QImage> picked;
    void iconPickerCoordinatorDidFinish() override { calls << "finish"; }
    void iconPickerCoordinatorDidSelect(const QImage& image) override
    {
        calls << "select";
        picked = image;
    }
};

QStringList titlesOf(const QList<IconImageSection>& sections)
{
    QStringList titles;
    for (const IconImageSection& section : sections)
        titles << section.headerTitle;
    return titles;
}

// Samples every fourth pixel in both directions and skips fully transparent ones. Neighbouring
// colour channels may differ by 2 to allow for rounding; the blue test icon has red 20 and green
// 120, a gap of 100, and so counts as coloured.
bool isGrey(const QImage& image)
{
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 0 && (std::abs(c.red() - c.green()) > 2 || std::abs(c.green() - c.blue()) > 2))
                return false;
        }
    return true;
}

struct IconPickerTest : testing::Test {
    TestHttpServer server;
    // Captures the log, because the tests wait for the line that reports the end of the lookup and
    // check the error text of a timeout.
    CapturedOutput output;
    std::shared_ptr<FavIconDownloadService> favicons =
        std::make_shared<BaseFavIconDownloadService>(std::make_shared<FavIconLookup>(api::UrlSession::ephemeral()));

    platform::Url site() const { return *platform::Url::fromString(server.url("/site")); }
    // The page links one 32 x 32 and one 180 x 180 icon. The delay holds back just the large one,
    // which keeps the lookup running while a test acts in the meantime.
    void serveIcons(int delayMs = 0)
    {
        server.setResponse("/site", {200, {}, R"(<link rel="icon" href="/small.png"><link rel="apple-touch-icon" href="/big.png">)"});
        server.setResponse("/small.png", {200, {{"Content-Type", "image/png"}}, pngBytes({32, 32}, Qt::red)});
        CannedResponse big{200, {{"Content-Type", "image/png"}}, pngBytes({180, 180}, QColor(20, 120, 220))};
        big.delayMs = delayMs;
        server.setResponse("/big.png", big);
    }
};

} // namespace

TEST_F(IconPickerTest, offersTheLargeFaviconsUnderTheHostThenTheBuiltInIcons)
{
    serveIcons();
    IconPickerViewControllerViewModel model(site(), favicons);
    // The lookup starts in the constructor: the model is already busy before the main queue has
    // run.
    EXPECT_TRUE(model.processingIcons().value());
    EXPECT_TRUE(model.iconImageSections().isEmpty()) << "nothing before the lookup ends";
    ASSERT_TRUE(runMainQueueUntil([&] { return output.lines().contains("FavIcons request completed"); }, 8000));
    EXPECT_FALSE(model.processingIcons().value());
    EXPECT_EQ(titlesOf(model.iconImageSections()), QStringList({"Icons for 127.0.0.1", "Default Icons"}));
    ASSERT_EQ(model.unfilteredFavIcons().size(), 1) << "the 32 x 32 icon is not offered";
    EXPECT_EQ(model.unfilteredFavIcons().front().size(), QSize(180, 180));
    // The built-in section is complete whatever the site offers, and comes after the favicons.
    EXPECT_EQ(model.iconImageSections()[1].images.size(), DefaultChannelProvider().iconImages().size());
    EXPECT_TRUE(isGrey(model.iconImageSections()[0].images.front())) << "the filter starts on";

    // With the lookup over, the switch rebuilds the sections at once, so the checks below need no
    // waiting. Both sections change to their coloured images.
    model.grayScaleFilterState().setValue(GrayScaleFilterState::off);
    EXPECT_FALSE(isGrey(model.iconImageSections()[0].images.front()));
    EXPECT_EQ(model.iconImageSections()[1].images, DefaultChannelProvider().colorIconImages());
}

TEST_F(IconPickerTest, aSwitchDuringTheLookupWaitsForItsEnd)
{
    // The 800 ms delay on the large icon leaves time to flip the switch while the lookup is still
    // running.
    serveIcons(800);
    IconPickerViewControllerViewModel model(site(), favicons);
    int changes = 0;
    platform::Disposable counting = model.didChange().observe([&](platform::Void) { ++changes; });
    model.grayScaleFilterState().setValue(GrayScaleFilterState::off);
    // Flipping the filter during the lookup neither announces a change nor builds sections early.
    // The new state is just kept for when the lookup ends.
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(model.iconImageSections().isEmpty());
    ASSERT_TRUE(runMainQueueUntil([&] { return !model.processingIcons().value() && output.lines().contains("FavIcons request completed"); }, 8000));
    ASSERT_EQ(model.iconImageSections().size(), 2);
    EXPECT_FALSE(isGrey(model.iconImageSections()[0].images.front())) << "built with the state at the end";
}

TEST_F(IconPickerTest, aSiteThatNeverAnswersLeavesTheBuiltInIconsAfterFiveSeconds)
{
    // The answer is held for 9 seconds, longer than the 8 the test is willing to wait, so sections
    // can appear in time only through the model's own timeout.
    server.setResponse("/site", {200, {}, "", 9000});
    IconPickerViewControllerViewModel model(site(), favicons);
    QElapsedTimer waited;
    waited.start();
    ASSERT_TRUE(runMainQueueUntil([&] { return !model.iconImageSections().isEmpty(); }, 8000));
    // The lower bound is half a second under the five-second timeout to allow for timer tolerance.
    // It rules out a lookup that gave up early for some other reason.
    EXPECT_GE(waited.elapsed(), 4500);
    EXPECT_EQ(titlesOf(model.iconImageSections()), QStringList({"Default Icons"}));
    EXPECT_EQ(output.linesStartingWith("Error getting FavIcons:"),
              QStringList({"Error getting FavIcons: The operation couldn\u2019t be completed. (FavIcon Request Timeout error 1.)"}));
}

TEST_F(IconPickerTest, aPickWithTheFilterOnIsGreyAndOffAsShown)
{
    // A page without icon links leaves just the built-in section, so section 0 in the picks below
    // means the built-in icons.
    server.setResponse("/site", {200, {}, "<html></html>"});
    IconPickerViewControllerViewModel model(site(), favicons);
    ASSERT_TRUE(runMainQueueUntil([&] { return !model.processingIcons().value(); }, 8000));
    struct Recorder : IconPickerControllerViewModelDelegate {
        QList<QImage> picks;
        int cancels = 0;
        void iconPickerViewModelDidCancel() override { ++cancels; }
        void iconPickerViewModelDidSelect(const QImage& image) override { picks << image; }
    } delegate;
    // The model is given a weak reference, so the test has to keep the recorder alive itself while
    // it picks.
    model.setDelegate(delegate.weakReference());
    ASSERT_EQ(titlesOf(model.iconImageSections()), QStringList({"Default Icons"}));

    // The same position is picked twice, with the filter on and then off. The delegate gets the
    // Netflix icon in grey first and in colour second, so the pick follows the filter.
    model.selectIcon(0, 1);
    model.grayScaleFilterState().setValue(GrayScaleFilterState::off);
    model.selectIcon(0, 1);
    // An item or a section outside the list is ignored: after four calls to selectIcon() the
    // delegate has still received two pictures.
    model.selectIcon(0, 999);
    model.selectIcon(3, 0);
    model.cancel();
    ASSERT_EQ(delegate.picks.size(), 2);
    EXPECT_EQ(delegate.picks[0], *grayscaled(*DefaultChannelProvider().image(DefaultChannelProvider::ChannelIcon::netflix)));
    EXPECT_EQ(delegate.picks[1], *DefaultChannelProvider().colorImage(DefaultChannelProvider::ChannelIcon::netflix));
    EXPECT_EQ(delegate.cancels, 1);
}

// ---- the sheet

struct IconPickerSheetTest : IconPickerTest {
    // The favicon service is defined before the coordinator is built, since the factory passes
    // this container on to the picker. The window must be on screen first, because the sheet is
    // presented over its central widget.
    void SetUp() override
    {
        container->containerScope()->define<FavIconDownloadService>([this](di::Resolver&) { return favicons; });
        window.setCentralWidget(new QWidget);
        window.resize(700, 600);
        window.show();
        ASSERT_TRUE(runMainQueueUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
        coordinator = std::make_shared<IconPickerViewControllerCoordinator>(
            std::make_shared<LVIconPickerControllerFactory>(window.centralWidget(), site(), container));
        coordinator->setDelegate(owner.weakReference());
    }
    void TearDown() override
    {
        // Dropping the coordinator may leave widgets waiting for deleteLater(). No event loop runs
        // after the test, so those deletions are carried out here, while the window and the
        // container still exist.
        coordinator.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    IconPickerViewController* picker() const { return coordinator->iconPickerViewController(); }
    void savePicture(const QString& name)
    {
        EXPECT_TRUE(picker()->grab().save(QDir(testArtifactsFolder("channels")).filePath(name)));
    }

    std::shared_ptr<di::Container> container = std::make_shared<di::Container>([](const std::string&) {});
    QMainWindow window;
    RecordingPickerOwner owner;
    std::shared_ptr<IconPickerViewControllerCoordinator> coordinator;
};

TEST_F(IconPickerSheetTest, showsTheSectionsAndAPickClosesTheSheet)
{
    serveIcons();
    coordinator->start();
    ASSERT_TRUE(picker());
    EXPECT_TRUE(platform::isPresentedAsSheet(picker()));
    EXPECT_TRUE(picker()->grayScaleFilterButton()->isChecked());
    EXPECT_TRUE(picker()->progressIndicator()->isVisible());
    auto* grid = picker()->iconPickerCollectionView();
    // Two sections mean that the lookup has ended and the grid has been filled: the favicons
    // first, then the built-in icons.
    ASSERT_TRUE(runMainQueueUntil([&] { return grid->numberOfSections() == 2; }, 8000));
    EXPECT_FALSE(picker()->progressIndicator()->isVisible());
    EXPECT_FALSE(picker()->progressIndicator()->isAnimating()) << "the spinner follows the search, not only its visibility";
    // Gives pending layout and painting time to run before the picture is taken.
    runMainQueueFor(300);
    savePicture("icon-picker-black-and-white.png");
    picker()->grayScaleFilterButton()->setChecked(false);
    EXPECT_EQ(picker()->viewModel()->grayScaleFilterState().value(), GrayScaleFilterState::off);
    runMainQueueFor(300);
    savePicture("icon-picker-colour.png");

    // Forces a layout pass so that the tile at the first position exists before it is asked for.
    grid->layoutIfNeeded();
    auto* tile = qobject_cast<IconPickerCollectionViewItem*>(grid->itemAtIndexPath({0, 0}));
    ASSERT_TRUE(tile);
    // The first tile of the first section is the 180 x 180 favicon, which the size check below
    // relies on. The owner's calls are compared right after the click, so the pick has to be
    // reported without a further turn of the main queue.
    QTest::mouseClick(tile, Qt::LeftButton);
    EXPECT_EQ(owner.calls, QStringList({"select", "finish"}));
    ASSERT_TRUE(owner.picked);
    EXPECT_EQ(owner.picked->size(), QSize(180, 180));
    EXPECT_FALSE(platform::isPresentedAsSheet(picker()));
}

TEST_F(IconPickerSheetTest, cancelClosesTheSheetAndOnlyFinishes)
{
    server.setResponse("/site", {200, {}, "<html></html>"});
    coordinator->start();
    ASSERT_TRUE(picker());
    // The click doesn't wait for the lookup, so cancelling has to work while it may still be
    // running. The owner hears a finish without a selection.
    QTest::mouseClick(picker()->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(owner.calls, QStringList({"finish"}));
    EXPECT_FALSE(platform::isPresentedAsSheet(picker()));
}

TEST_F(IconPickerSheetTest, theKeyboardPicksAnIconAndEscapeCancelsGivingTheKeyboardBack)
{
    ScopedFocusRing focusRing;
    serveIcons();
    // Stands for the control the user was in before the sheet opened. It must hold the focus
    // first, or there would be nothing to give the keyboard back to.
    auto* field = new QLineEdit(window.centralWidget());
    field->setObjectName("editorField");
    field->show();
    // Qt gives keyboard focus to widgets of the active window, so the window is activated before
    // the field asks for it.
    ASSERT_TRUE(showActive(&window));
    field->setFocus(Qt::OtherFocusReason);

    struct Case {
        const char* what;
        std::vector<Qt::Key> keys;
        QStringList calls;
    };
    const Case cases[] = {
        {"Escape cancels", {Qt::Key_Escape}, {"finish"}},
        {"Right, Return picks the second icon", {Qt::Key_Right, Qt::Key_Return}, {"select", "finish"}},
    };
    // Both cases run on one coordinator, which shows that start() can present a sheet again after
    // the previous one was closed. The owner is shared as well, so its calls are cleared each
    // time.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        owner.calls.clear();
        coordinator->start();
        ASSERT_TRUE(picker());
        auto* grid = picker()->iconPickerCollectionView();
        ASSERT_TRUE(runMainQueueUntil([&] { return grid->numberOfSections() == 2; }, 8000));
        // Focus arrives through events, hence the wait. Keys sent earlier would go to whatever
        // widget had the focus before.
        EXPECT_TRUE(runMainQueueUntil([&] { return QApplication::focusWidget() == grid; }, 2000)) << "the icons have the keyboard";
        for (Qt::Key key : c.keys)
            pressKey(key);
        EXPECT_EQ(owner.calls, c.calls);
        EXPECT_FALSE(platform::isPresentedAsSheet(picker()));
        // The next case depends on this too: its sheet has to find the focus in the field in order
        // to return it there.
        EXPECT_TRUE(runMainQueueUntil([&] { return QApplication::focusWidget() == field; }, 2000))
            << "the keyboard is back where it was: " << focusName().toStdString();
    }
}

