#include "LumivastStreamingAppKit/engagement/OnBoardingWindowController.h"
#include "LumivastStreamingAppKit/engagement/OnBoardingWindowControllerFactory.h"
#include "LumivastStreamingAppKit/engagement/OnBoardingWindowCoordinator.h"
#include "LumivastStreamingAppKit/platform/Log.h"

#include "support/EventLoop.h"
#include "support/TestArtifacts.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>

using namespace lumivast;

namespace {

struct OnBoardingFixture : testing::Test {
    std::shared_ptr<LVOnBoardingWindowControllerFactory> factory = std::make_shared<LVOnBoardingWindowControllerFactory>();
    std::shared_ptr<OnBoardingWindowCoordinator> coordinator = std::make_shared<OnBoardingWindowCoordinator>(factory);

    QWidget* window() const { return factory->onBoardingWindowController()->window(); }
    QAbstractButton* getStarted() const { return factory->onBoardingWindowController()->getStartedButton(); }
};

TEST_F(OnBoardingFixture, startShowsTheSameWindowEachTime)
{
    EXPECT_FALSE(coordinator->windowController);
    EXPECT_EQ(factory->makeOnBoardingWindowController(), factory->makeOnBoardingWindowController());

    coordinator->start();
    ASSERT_TRUE(window());
    EXPECT_TRUE(window()->isVisible());
    EXPECT_EQ(coordinator->windowController, factory->onBoardingWindowController());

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

TEST_F(OnBoardingFixture, getStartedClosesTheWindowThenTellsTheOwnerOnce)
{
    coordinator->start();
    ASSERT_TRUE(getStarted());

    QStringList output;
    platform::ScopedLogSink sink(platform::ScopedLogSink::Channel::standardOutput, [&](const QString& line) { output << line; });
    QList<bool> windowVisibleWhenTold;
    QPointer<QWidget> shownWindow = window();
    // The owner drops the coordinator as soon as it hears, as the app coordinator does.
    const platform::Disposable subscription = coordinator->onBoardingCompleteObserver().observe([&](const platform::Void&) {
        windowVisibleWhenTold << shownWindow->isVisible();
        coordinator.reset();
        factory.reset();
    });
    getStarted()->click();

    EXPECT_EQ(windowVisibleWhenTold, QList<bool>({false}));
    EXPECT_EQ(output, QStringList({"Deinit Onbarding window coordinator"}));
    EXPECT_TRUE(test::deletedLater(shownWindow));
}

TEST_F(OnBoardingFixture, theWelcomePageLooksFinished)
{
    coordinator->start();
    ASSERT_TRUE(window());
    test::runMainQueue();
    EXPECT_EQ(getStarted()->text(), "Get Started");
    EXPECT_TRUE(getStarted()->isVisible());
    const QString path = QDir(test::testArtifactsFolder("onboarding")).filePath("welcome.png");
    EXPECT_TRUE(window()->grab().save(path));
}

} // namespace
