/*
 * Walks through the onboarding window by buttons, keys and dots and checks which page and controls
 * show after each step. The fixture starts the coordinator, takes the container from the window
 * controller of the factory they share and waits for the first fades. A step is made with act,
 * awaited with settle and read with controls, which gathers what shows into one comparable value;
 * reading before settling would catch fades halfway. Further tests cover the mapping of keys, the
 * making of pages by identifier and the names a screen reader finds.
 */
#include "LumivastStreamingAppKit/core/ImageAssets.h"
#include "LumivastStreamingAppKit/engagement/IndicatorCollectionViewItem.h"
#include "LumivastStreamingAppKit/engagement/OnBoardingContainerController.h"
#include "LumivastStreamingAppKit/engagement/OnBoardingPageController.h"
#include "LumivastStreamingAppKit/engagement/OnBoardingWindowController.h"
#include "LumivastStreamingAppKit/engagement/OnBoardingWindowControllerFactory.h"
#include "LumivastStreamingAppKit/engagement/OnBoardingWindowCoordinator.h"
#include "LumivastStreamingAppKit/platform/windowing/ViewAlpha.h"
#include "LumivastStreamingAppKit/widgets/ImageView.h"

#include "support/Accessibility.h"
#include "support/EventLoop.h"
#include "support/TestArtifacts.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QTest>

using namespace lumivast;

namespace {

// What the user sees of the controls once every fade has ended.
struct Controls {
    int page;
    // The arrows are judged by their alpha, 0.0 at the end where they lead nowhere, while the dots
    // and Get Started are judged by isHidden.
    qreal backAlpha;
    qreal forwardAlpha;
    bool dotsShown;
    bool getStartedShown;
    // Equal to page whenever the controls have settled.
    int filledDot;

    // The alphas are compared exactly, which works because a finished fade rests at 0.0 or 1.0.
    bool operator==(const Controls&) const = default;
};

// GoogleTest prints values through this operator, so a mismatch names the differing control
// instead of showing raw bytes.
std::ostream& operator<<(std::ostream& out, const Controls& c)
{
    return out << "{page " << c.page << ", back " << c.backAlpha << ", forward " << c.forwardAlpha << ", dots "
               << c.dotsShown << ", getStarted " << c.getStartedShown << ", filled dot " << c.filledDot << "}";
}

class OnBoardingFlowTest : public testing::Test {
protected:
    void SetUp() override
    {
        coordinator->start();
        // The cast gives null if the window holds another kind of controller, and the assertion
        // then keeps the test body from running.
        container = qobject_cast<OnBoardingContainerController*>(factory->onBoardingWindowController()->contentViewController());
        ASSERT_TRUE(container);
        settle();
    }

    QWidget* window() const { return factory->onBoardingWindowController()->window(); }
    OnBoardingPageController* pages() const { return container->pageController(); }
    platform::CollectionView* dots() const { return container->pageControllerIndicatorCollectionView(); }

    // Until no slide and no fade of the controls runs.
    void settle() const
    {
        // All five conditions are tested in one pass, so the end of the slide does not count while
        // a fade still runs. A timeout fails the test but returns from settle alone.
        ASSERT_TRUE(test::runMainQueueUntil([&] {
            return !pages()->isTransitioning() && !platform::isAnimatingViewAlpha(container->pageControllerBackButton()) &&
                   !platform::isAnimatingViewAlpha(container->pageControllerForwardButton()) &&
                   !platform::isAnimatingViewAlpha(container->getStartedButton()) && !platform::isAnimatingViewAlpha(dots());
        }));
    }

    // The dot that shows the filled image; -1 when none does.
    int filledDot() const
    {
        // The dots were reloaded; they are placed when the grid is next laid out.
        dots()->layoutIfNeeded();
        // Has to be the very image the dots use: QImage compares size and pixels, so another size
        // would match no dot and the result would be -1.
        const QImage filled = *ImageAssets::main().image("filled_indicator", 34);
        for (int index = 0; index < dots()->numberOfItemsInSection(0); ++index) {
            auto* item = qobject_cast<IndicatorCollectionViewItem*>(dots()->itemAtIndexPath({0, index}));
            if (item && item->indicatorImageView()->image() == filled)
                return index;
        }
        return -1;
    }

    Controls controls() const
    {
        // The values follow the field order of Controls; swapping the two alphas or the two flags
        // would still compile.
        return {pages()->selectedIndex(),
                platform::viewAlpha(container->pageControllerBackButton()),
                platform::viewAlpha(container->pageControllerForwardButton()),
                !dots()->isHidden(),
                !container->getStartedButton()->isHidden(),
                filledDot()};
    }

    void act(const std::string& action) const
    {
        // Lower-case names click a button and capitalised ones send a key to the container; "dot"
        // with a number clicks that dot, counted from 0.
        if (action == "forward")
            container->pageControllerForwardButton()->click();
        else if (action == "back")
            container->pageControllerBackButton()->click();
        else if (action == "Right")
            QTest::keyClick(container, Qt::Key_Right);
        else if (action == "Left")
            QTest::keyClick(container, Qt::Key_Left);
        else if (action.starts_with("dot ")) {
            // Cuts off the four characters of "dot ", so "dot 3" leaves "3" and gives index 3.
            const int index = std::stoi(action.substr(4));
            QWidget* item = dots()->itemAtIndexPath({0, index});
            ASSERT_TRUE(item) << "no dot " << index;
            // The position is in the dot's own coordinates, hence the centre of its own rect.
            QTest::mouseClick(item, Qt::LeftButton, {}, item->rect().center());
        } else
            FAIL() << "unknown action " << action;
    }

    // Declared before coordinator, whose initializer takes it.
    std::shared_ptr<LVOnBoardingWindowControllerFactory> factory = std::make_shared<LVOnBoardingWindowControllerFactory>();
    std::shared_ptr<OnBoardingWindowCoordinator> coordinator = std::make_shared<OnBoardingWindowCoordinator>(factory);
    OnBoardingContainerController* container = nullptr;
};

TEST_F(OnBoardingFlowTest, theFirstPageShowsItsDotAndOnlyTheForwardArrow)
{
    EXPECT_EQ(container->numberOfPageControllers(), 4);
    EXPECT_EQ(container->selectedPageControllerIndex(), 0);
    EXPECT_EQ(controls(), (Controls{0, 0.0, 1.0, true, false, 0}));
    // These identifiers are also the class names of the pages, without the namespace.
    EXPECT_EQ(pages()->viewArray(), QStringList({"TitleViewController", "StreamingSitesViewController",
                                                 "OnboardingContentSettingsViewController", "PictureInPictureViewController"}));
    // Pages are made when first needed.
    EXPECT_TRUE(pages()->viewController(0));
    EXPECT_FALSE(pages()->viewController(1));
}

TEST_F(OnBoardingFlowTest, buttonsKeysAndDotsAgreeOnEveryPage)
{
    // The rows build on one another: each starts on the page where the row before ended, so a row
    // added or removed in the middle changes what the following ones must expect.
    const struct {
        std::string action;
        Controls after;
    } rows[] = {
        {"forward", {1, 1.0, 1.0, true, false, 1}},
        {"forward", {2, 1.0, 1.0, true, false, 2}},
        {"forward", {3, 1.0, 0.0, false, true, 3}},
        {"forward", {3, 1.0, 0.0, false, true, 3}}, // past the last page: nothing moves
        {"back", {2, 1.0, 1.0, true, false, 2}},
        {"dot 0", {0, 0.0, 1.0, true, false, 0}},
        {"back", {0, 0.0, 1.0, true, false, 0}}, // before the first page: nothing moves
        {"Right", {1, 1.0, 1.0, true, false, 1}},
        {"dot 3", {3, 1.0, 0.0, false, true, 3}},
        {"Left", {2, 1.0, 1.0, true, false, 2}},
        {"dot 2", {2, 1.0, 1.0, true, false, 2}}, // the page shown: nothing moves
        {"Right", {3, 1.0, 0.0, false, true, 3}},
        {"Right", {3, 1.0, 0.0, false, true, 3}},
        {"Left", {2, 1.0, 1.0, true, false, 2}},
        {"Left", {1, 1.0, 1.0, true, false, 1}},
        {"Left", {0, 0.0, 1.0, true, false, 0}},
        {"Left", {0, 0.0, 1.0, true, false, 0}},
    };
    std::string done;
    for (const auto& row : rows) {
        // Collects the path so far, so a failure in the third row reads "after forward forward
        // forward".
        done += " " + row.action;
        SCOPED_TRACE("after" + done);
        act(row.action);
        settle();
        EXPECT_EQ(controls(), row.after);
        // The container has to report the same page as the page controller.
        EXPECT_EQ(container->selectedPageControllerIndex(), row.after.page);
    }
}

TEST_F(OnBoardingFlowTest, aClickedDotIsFilledBeforeThePageMoves)
{
    act("dot 2");
    // Read without settling first, since afterwards it could no longer be told whether the dot or
    // the page changed first.
    EXPECT_EQ(filledDot(), 2);
    EXPECT_TRUE(pages()->isTransitioning());
    settle();
    EXPECT_EQ(pages()->selectedIndex(), 2);
}

TEST_F(OnBoardingFlowTest, reachingAPageAnimatesItIn)
{
    QList<int> ended;
    QObject::connect(pages(), &OnBoardingPageController::transitionEnded, [&](int index) { ended << index; });
    act("forward");
    settle();
    act("dot 3");
    settle();
    // One signal for a move, with the page reached: going from 1 to 3 reports 3 and not 2.
    EXPECT_EQ(ended, QList<int>({1, 3}));
    // Pages passed over by a dot are never made.
    EXPECT_FALSE(pages()->viewController(2));
}

TEST_F(OnBoardingFlowTest, returnPressesGetStartedOnlyWhileItShows)
{
    int finished = 0;
    // Declared after finished, which its callback counts up, so it is gone before the counter.
    const platform::Disposable subscription =
        coordinator->onBoardingCompleteObserver().observe([&](const platform::Void&) { ++finished; });
    // On the first page Get Started is hidden, so neither key may finish the onboarding.
    QTest::keyClick(container, Qt::Key_Return);
    QTest::keyClick(container, Qt::Key_Escape);
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(window()->isVisible()) << "Escape closed the onboarding";

    act("dot 3");
    settle();
    // Tried again here because on this page Return does finish; Escape still must not.
    QTest::keyClick(container, Qt::Key_Escape);
    EXPECT_EQ(finished, 0);
    QTest::keyClick(container, Qt::Key_Return);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(window()->isVisible());
}

TEST_F(OnBoardingFlowTest, theLastPageShowsGetStarted)
{
    act("dot 3");
    settle();
    // Stricter than the isHidden check in controls: isVisible also needs the window and the
    // parents in between to be showing.
    ASSERT_TRUE(container->getStartedButton()->isVisible());
    const QString path = QDir(test::testArtifactsFolder("onboarding")).filePath("last-page-get-started.png");
    // The picture is saved and not compared with another; the test fails only if it can't be
    // written.
    EXPECT_TRUE(window()->grab().save(path));
}

TEST(OnBoardingKeys, keysActAsTheButtons)
{
    // Return and Enter count only while Get Started shows, and Qt reports the keypad's key as
    // Key_Enter, so both have a row. Right still means forward on the last page; it is the page
    // controller that stays put there.
    const struct {
        int key;
        bool getStartedShown;
        OnBoardingKeyAction action;
    } rows[] = {
        {Qt::Key_Left, false, OnBoardingKeyAction::back},
        {Qt::Key_Right, false, OnBoardingKeyAction::forward},
        {Qt::Key_Right, true, OnBoardingKeyAction::forward},
        {Qt::Key_Return, false, OnBoardingKeyAction::none},
        {Qt::Key_Return, true, OnBoardingKeyAction::getStarted},
        {Qt::Key_Enter, true, OnBoardingKeyAction::getStarted},
        {Qt::Key_Escape, true, OnBoardingKeyAction::none},
        {Qt::Key_Space, true, OnBoardingKeyAction::none},
        {Qt::Key_Up, false, OnBoardingKeyAction::none},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(QKeySequence(row.key).toString().toStdString() + (row.getStartedShown ? " with Get Started" : ""));
        EXPECT_EQ(onBoardingKeyAction(row.key, row.getStartedShown), row.action);
    }
}

TEST(OnBoardingPages, anUnknownIdentifierGivesAnEmptyPage)
{
    const std::unique_ptr<QWidget> page = OnBoardingPageController::viewControllerForIdentifier("NoSuchPage");
    // An unknown name gives a plain widget and not null, so a caller gets a page in either case.
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->children().isEmpty());
    // The empty page can't be animated in, so code that animates pages has to allow for this cast
    // giving null.
    EXPECT_FALSE(dynamic_cast<PageControllerAnimationDelagate*>(page.get()));
    const OnBoardingPageController pages;
    for (const QString& identifier : pages.viewArray()) {
        SCOPED_TRACE(identifier.toStdString());
        const std::unique_ptr<QWidget> made = OnBoardingPageController::viewControllerForIdentifier(identifier);
        // Ties identifier and class together: "TitleViewController" has to make a
        // lumivast::TitleViewController, so renaming one without the other fails here.
        EXPECT_EQ(made->metaObject()->className(), "lumivast::" + identifier);
        EXPECT_TRUE(dynamic_cast<PageControllerAnimationDelagate*>(made.get()));
    }
}

} // namespace

// A screen reader's user hears the window's name and every control of each page by name, and
// the arrows' presses leaf through the pages.
TEST_F(OnBoardingFlowTest, aScreenReaderReadsEveryPageAndItsArrowsLeafThroughThem)
{
    for (int page = 0; page < 4; ++page) {
        SCOPED_TRACE(page);
        // Checked again on each page, since the controls that show differ from page to page.
        const test::AccessibilityFaults faults = test::accessibilityFaults(window());
        EXPECT_TRUE(faults.none()) << faults.report().toStdString();
        // Page 3 is the last, with no page left for "Next" to lead to.
        if (page == 3)
            break;
        const auto next = test::findAccessible(window(), "Next", QAccessible::PushButton);
        ASSERT_TRUE(next);
        EXPECT_TRUE(test::pressAccessible(*next));
        // Waits for the index before settling, as settle alone could return before the slide has
        // begun.
        ASSERT_TRUE(QTest::qWaitFor([&] { return pages()->selectedIndex() == page + 1; }));
        settle();
    }
    EXPECT_TRUE(test::findAccessible(window(), "Previous", QAccessible::PushButton));
    EXPECT_TRUE(test::findAccessible(window(), "Get Started", QAccessible::PushButton));
}
