/*
 * Runs the onboarding window through its coordinator, from the first start to the completion event
 * that tells the owner the tour is over. A start makes the window and one child coordinator for
 * its content; closing the window only hides it, and a later start shows the same one on the same
 * page. Only the Get Started button completes the tour, and the owner may drop the coordinator
 * while it is being told. The fixture keeps the factory beside the coordinator, so a test can
 * reach the window and its content without asking the coordinator.
 */
#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/core/flux/Dispatcher.h"
#include "LumivastStreamingAppKit/core/preferences/Preferences.h"
#include "LumivastStreamingAppKit/core/preferences/PreferencesService.h"
#include "LumivastStreamingAppKit/engagement/OnBoardingContainerController.h"
#include "LumivastStreamingAppKit/engagement/OnBoardingPageController.h"
#include "LumivastStreamingAppKit/engagement/OnBoardingViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/engagement/OnBoardingViewControllerFactory.h"
#include "LumivastStreamingAppKit/engagement/OnBoardingWindowController.h"
#include "LumivastStreamingAppKit/engagement/OnBoardingWindowControllerFactory.h"
#include "LumivastStreamingAppKit/engagement/OnBoardingWindowCoordinator.h"
#include "LumivastStreamingAppKit/engagement/TitleViewController.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"
#include "LumivastStreamingAppKit/platform/windowing/ViewAlpha.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowLevel.h"

#include "support/EventLoop.h"
#include "support/TestArtifacts.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace lumivast;

namespace {

// The helpers ask the factory anew at each call and go through its window controller without a
// check. Use them only while the factory is alive and has made that controller, which start sees
// to. A test that drops the factory has to keep its own pointers first.
struct OnBoardingFixture : testing::Test {
    std::shared_ptr<LVOnBoardingWindowControllerFactory> factory = std::make_shared<LVOnBoardingWindowControllerFactory>();
    std::shared_ptr<OnBoardingWindowCoordinator> coordinator = std::make_shared<OnBoardingWindowCoordinator>(factory);

    QWidget* window() const { return factory->onBoardingWindowController()->window(); }
    OnBoardingContainerController* container() const
    {
        // Gives null when the content is absent or of another type, which the tests assert on
        // before going further.
        return qobject_cast<OnBoardingContainerController*>(factory->onBoardingWindowController()->contentViewController());
    }
    QAbstractButton* getStarted() const { return container() ? container()->getStartedButton() : nullptr; }
};

TEST_F(OnBoardingFixture, theFactoryGivesOneWindowControllerAndANewContentFactoryEachTime)
{
    EXPECT_EQ(factory->makeOnBoardingWindowController(), factory->makeOnBoardingWindowController());
    const auto first = factory->makeOnBoardingViewControllerFactory();
    const auto second = factory->makeOnBoardingViewControllerFactory();
    // The content factories differ, yet both point to the one window controller, so content from
    // either ends up in the same window.
    EXPECT_NE(first, second);
    EXPECT_EQ(first->windowController(), factory->onBoardingWindowController());
    EXPECT_EQ(second->windowController(), factory->onBoardingWindowController());
}

TEST_F(OnBoardingFixture, startShowsTheSameWindowEachTime)
{
    // Building the coordinator makes nothing. The window controller and the child appear at start.
    EXPECT_FALSE(coordinator->windowController);
    EXPECT_TRUE(coordinator->childCoordinators.isEmpty());

    coordinator->start();
    ASSERT_TRUE(window());
    EXPECT_TRUE(window()->isVisible());
    EXPECT_EQ(coordinator->windowController, factory->onBoardingWindowController());
    EXPECT_EQ(window()->size(), OnBoardingWindowController::windowSize);

    // Closed through its title bar: nothing finishes, and a start shows it again.
    int finished = 0;
    const platform::Disposable subscription =
        coordinator->onBoardingCompleteObserver().observe([&](const platform::Void&) { ++finished; });
    window()->close();
    EXPECT_FALSE(window()->isVisible());
    coordinator->start();
    EXPECT_TRUE(window()->isVisible());
    EXPECT_EQ(finished, 0);
}

TEST_F(OnBoardingFixture, ctrlWClosesTheWindowAsItsTitleBarDoesAndEscapeLeavesItOpen)
{
    coordinator->start();
    ASSERT_TRUE(window() && window()->isVisible());
    int finished = 0;
    const platform::Disposable subscription =
        coordinator->onBoardingCompleteObserver().observe([&](const platform::Void&) { ++finished; });

    // Escape goes first, as it has to find the window open. In the other order a window closed by
    // Ctrl+W would hide whether Escape closes it too.
    QTest::keyClick(window(), Qt::Key_Escape);
    EXPECT_TRUE(window()->isVisible());
    QTest::keyClick(window(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(window()->isVisible());
    EXPECT_EQ(finished, 0);
}

TEST_F(OnBoardingFixture, theTourAskedForAgainOpensKeptOnTopBesideMainWindowsKeptOnTop)
{
    QTemporaryDir folder;
    // The settings live in a temporary folder, so the user's own are not touched. The folder is
    // declared first and therefore outlives the object that uses its file.
    platform::UserDefaults defaults(folder.filePath("defaults.plist"));
    Dispatcher dispatcher;
    const auto preferences = std::make_shared<StoreBasedPreferencesService>(defaults, dispatcher);
    mainContainer().transientScope()->define<PreferencesService>([preferences](di::Resolver&) { return preferences; });
    // The registration would outlast this test, while the defaults and the dispatcher behind the
    // service are locals of it. The guard registers null instead, also when an assertion ends the
    // test early.
    const auto forget = qScopeGuard(
        [] { mainContainer().transientScope()->define<PreferencesService>([](di::Resolver&) { return nullptr; }); });
    BoolPreference(preferences, preference::keepWindowOnTop).setValue(true);
    // Lets work queued by the change run before start, so that the window opens with the
    // preference already on.
    test::runMainQueue();

    coordinator->start();
    ASSERT_TRUE(window() && window()->isVisible());
    EXPECT_TRUE(platform::isKeptOnTop(window()));
    BoolPreference(preferences, preference::keepWindowOnTop).setValue(false);
    // The open window follows the preference, but through the main queue, so the change is waited
    // for.
    EXPECT_TRUE(test::runMainQueueUntil([&] { return !platform::isKeptOnTop(window()); }));
    window()->close();
}

TEST_F(OnBoardingFixture, aSecondStartShowsTheSameContentWithOneChild)
{
    coordinator->start();
    ASSERT_EQ(coordinator->childCoordinators.size(), 1);
    const auto content = coordinator->childCoordinator<OnBoardingViewControllerCoordinator>();
    ASSERT_TRUE(content);
    QWidget* shown = container();
    ASSERT_TRUE(shown);
    EXPECT_EQ(content->viewController(), shown);

    // Leafed on before it was closed: the second start keeps the page, it rebuilds nothing.
    shown->findChild<OnBoardingPageController*>()->navigateToNextPage();
    window()->close();
    coordinator->start();
    EXPECT_EQ(coordinator->childCoordinators.size(), 1);
    EXPECT_EQ(coordinator->childCoordinator<OnBoardingViewControllerCoordinator>(), content);
    EXPECT_EQ(container(), shown);
    // Pages count from 0, so one step forward from the first page gives 1. A rebuilt container
    // would be back at 0.
    EXPECT_EQ(container()->pageController()->selectedIndex(), 1);
    EXPECT_TRUE(window()->isVisible());

    // Counts visible top-level windows by object name, adding 1 for a match and 0 otherwise. A
    // second window made by the second start would give 2.
    int onboardingWindows = 0;
    for (QWidget* topLevel : QApplication::topLevelWidgets())
        onboardingWindows += topLevel->objectName() == "OnBoardingWindow" && topLevel->isVisible();
    EXPECT_EQ(onboardingWindows, 1);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // Centres are whole pixels, so an odd difference in width can put them 1 apart.
    EXPECT_LE(std::abs(window()->frameGeometry().center().x() - available.center().x()), 1);
}

TEST_F(OnBoardingFixture, getStartedClosesTheWindowThenTellsTheOwnerOnce)
{
    coordinator->start();
    ASSERT_TRUE(getStarted());

    QStringList output;
    platform::ScopedLogSink sink(platform::ScopedLogSink::Channel::standardOutput, [&](const QString& line) { output << line; });
    QList<bool> windowVisibleWhenTold;
    // These are taken before the click, because the callback drops the factory that window() and
    // container() go through. A QPointer also turns null once its widget is deleted.
    QPointer<QWidget> shownWindow = window();
    QPointer<QWidget> shownContainer = container();
    // The owner drops the coordinator as soon as it hears, as the app coordinator does.
    const platform::Disposable subscription = coordinator->onBoardingCompleteObserver().observe([&](const platform::Void&) {
        // The visibility is noted before the owners are dropped. One entry in the list, and that
        // false, proves both the order, closed first and told afterwards, and that the owner hears
        // once.
        windowVisibleWhenTold << shownWindow->isVisible();
        coordinator.reset();
        factory.reset();
    });
    getStarted()->click();

    EXPECT_EQ(windowVisibleWhenTold, QList<bool>({false}));
    // The line is compared exactly, odd spelling included. It shows that the reset inside the
    // callback was the last hold on the coordinator.
    EXPECT_EQ(output, QStringList({"Deinit Onbarding window coordinator"}));
    EXPECT_TRUE(test::deletedLater(shownWindow));
    EXPECT_TRUE(test::deletedLater(shownContainer));
}

TEST_F(OnBoardingFixture, aCompletionAfterTheWindowCoordinatorIsGoneReachesNobody)
{
    coordinator->start();
    const auto content = coordinator->childCoordinator<OnBoardingViewControllerCoordinator>();
    int heard = 0;
    const platform::Disposable subscription =
        coordinator->onBoardingCompleteObserver().observe([&](const platform::Void&) { ++heard; });
    coordinator.reset();
    // The content coordinator outlives its parent here: its event goes nowhere.
    ASSERT_TRUE(content);
    // The handler is called directly rather than through a click, so the event is raised from the
    // content whose parent coordinator is gone.
    EXPECT_NO_FATAL_FAILURE(qobject_cast<OnBoardingContainerController*>(content->viewController())->getStartedButtonClicked());
    EXPECT_EQ(heard, 0);
}

TEST_F(OnBoardingFixture, theFirstPageLooksFinished)
{
    coordinator->start();
    ASSERT_TRUE(window());
    OnBoardingContainerController* shown = container();
    ASSERT_TRUE(shown);
    // The first page animates in though nothing slid to it.
    auto* title = qobject_cast<TitleViewController*>(shown->pageController()->selectedViewController());
    ASSERT_TRUE(title);
    // Fade, rise and the forward button's own fade end at different times, so all three are
    // awaited. Otherwise the saved picture could catch one half done.
    ASSERT_TRUE(test::runMainQueueUntil([&] {
        return platform::viewAlpha(title->contentStackView()) == 1.0 && title->stackViewCenterYConstant() == 0.0 &&
               !platform::isAnimatingViewAlpha(shown->pageControllerForwardButton());
    }));
    EXPECT_EQ(getStarted()->text(), "Get Started");
    // The button exists with its text from the start but stays hidden on the first page.
    EXPECT_FALSE(getStarted()->isVisible());
    const QString path = QDir(test::testArtifactsFolder("onboarding")).filePath("welcome.png");
    EXPECT_TRUE(window()->grab().save(path));
}

} // namespace
