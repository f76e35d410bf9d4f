/*
 * Checks how screens are stacked, shown and popped inside a tab, using shown windows of a fixed
 * size for what has to be laid out. A container wraps one view beside a left bar and under a
 * navigation bar, and passes clicks on back or close to its delegate. The stack is such a
 * delegate: it keeps containers as tab items, slides between them, tells the popped view and its
 * own delegate, and drops the item after the slide. A tab looks for a web page in its top
 * container and passes that page's reports on.
 */
#include "LumivastStreamingAppKit/web/WebPage.h"
#include "LumivastStreamingAppKit/widgets/LMVNavigationContainerViewController.h"
#include "LumivastStreamingAppKit/windows/AppTabViewController.h"
#include "LumivastStreamingAppKit/windows/LMVNavigationController.h"

#include "support/EventLoop.h"
#include "support/TestArtifacts.h"

#include <QElapsedTimer>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QShowEvent>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace lumivast;
using test::deletedLater;
using test::runMainQueueUntil;

namespace {

using Option = platform::TabViewController::TransitionOption;

class RecordingContainerDelegate : public LMVNavigationContainerViewControllerDelegate {
public:
    // Stores which container asked, so a test can tell both the number of requests and their
    // sender.
    void containerDidRequestPop(LMVNavigationContainerViewController& container) override { requests << &container; }
    QList<LMVNavigationContainerViewController*> requests;
};

class RecordingStackDelegate : public LMVNavigationControllerDelegate {
public:
    // Receives the wrapped view, not its container. The pointer is good for comparing only, since
    // the view may be deleted after the slide.
    void willPop(QWidget* viewController) override { popped << viewController; }
    QList<QWidget*> popped;
};

// A pushed screen that hears when the stack lets it go.
class PoppableScreen : public QLabel, public Poppable {
public:
    PoppableScreen() : QLabel(QStringLiteral("pushed")) {}
    // The count lives in the screen itself, so it has to be read before the stack deletes the
    // popped item.
    void willBePopped() override { ++popCalls; }
    int popCalls = 0;
};

// What the tab forwards to, and what the tab hears from its page.
class FakePage : public QWidget, public WebPage {
public:
    // Widget and web page in one object, so the tab can wrap it as a view and still find a page in
    // it. The other answers are fixed, and a delegate set on it is dropped: tests call the tab's
    // report methods themselves.
    QWidget* pageView() override { return this; }
    TransparentWKWebView* webView() const override { return nullptr; }
    platform::WeakReference<WebPageDelegate> delegate() const override { return {}; }
    void setDelegate(platform::WeakReference<WebPageDelegate>) override {}
    void setDismissFunction(DismissFunction) override {}
    void pauseHostedVideos() override {}
    ContentViewerVideoState videoContentState() const override { return ContentViewerVideoState::noVideo(); }
    void onContentViewerStateChange(StateChangeCallback) override {}
    void perform(const ContentViewerCommand&) override {}
    std::optional<bool> isVideoZoomed() const override { return std::nullopt; }
    void handleNavigation(WebNavigationAction) override {}
    bool canHandleNavigation(WebNavigationAction) const override { return false; }
};

class RecordingTabDelegate : public AppTabViewControllerDelegate {
public:
    void appTabWebPageStateDidChange(AppTabViewController& tab, WebPage& page) override { stateChanges << std::pair{&tab, &page}; }
    void appTabWebViewDraggingEntered(AppTabViewController& tab) override { draggings << &tab; }
    QList<std::pair<AppTabViewController*, WebPage*>> stateChanges;
    QList<AppTabViewController*> draggings;
};

// A shown window of 400 x 300 holding the widget.
std::unique_ptr<QWidget> windowWith(QWidget* content)
{
    // Adding the content to the layout makes it a child of the window, so it is deleted with the
    // window and the returned pointer must be kept as long as the content is used. The size is set
    // before showing, so the content is laid out for 400 x 300 from the start and not resized on
    // screen.
    auto window = std::make_unique<QWidget>();
    auto* layout = new QGridLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    window->resize(400, 300);
    window->show();
    return window;
}

} // namespace

TEST(LMVNavigationContainerViewController, theRootHidesItsBarsAndAnUpperItemShowsThem)
{
    struct Row {
        int position;
        int leading;
        int top;
        bool buttonsShown;
        QRect container;
    };
    // The left bar is 50 wide and the navigation bar 30 high. For the root both are moved out by
    // just that much, to -50 and -30, and the content gets all of 400 x 300; at position 1 they
    // take their place and leave 350 x 270, starting at (50, 30).
    const Row rows[] = {
        {0, -50, -30, false, QRect(0, 0, 400, 300)},
        {1, 0, 0, true, QRect(50, 30, 350, 270)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.position);
        auto* wrapped = new QLabel(QStringLiteral("content"));
        auto* container = new LMVNavigationContainerViewController(wrapped, row.position);
        EXPECT_EQ(container->leftBarLeadingSpace(), 0); // nothing is set before loading
        const auto window = windowWith(container);

        EXPECT_TRUE(container->isViewLoaded());
        EXPECT_EQ(container->leftBarLeadingSpace(), row.leading);
        EXPECT_EQ(container->navigationBarTopSpace(), row.top);
        EXPECT_EQ(container->backButton()->isVisible(), row.buttonsShown);
        EXPECT_EQ(container->closeButton()->isVisible(), row.buttonsShown);
        EXPECT_EQ(container->leftBarView()->geometry(), QRect(row.leading, 0, 50, 300));
        EXPECT_EQ(container->navigationBarView()->geometry().top(), row.top);
        EXPECT_EQ(container->containerView()->geometry(), row.container);
        // The wrapped controller fills the container view, and follows it.
        EXPECT_EQ(wrapped->parentWidget(), container->containerView());
        EXPECT_EQ(wrapped->geometry(), container->containerView()->rect());
        window->resize(500, 400);
        ASSERT_TRUE(runMainQueueUntil([&] { return container->width() == 500; }));
        // The result is not checked here because the comparison that follows reports both sizes if
        // the wait ran out.
        runMainQueueUntil([&] { return wrapped->size() == container->containerView()->size(); });
        EXPECT_EQ(wrapped->size(), container->containerView()->size());
        // With the bars shown the new width is 500 - 50 = 450; the bar keeps its width and the
        // content takes all of the change.
        EXPECT_EQ(container->containerView()->width(), row.buttonsShown ? 450 : 500);
    }
}

// Records the sizes it is given, and its size each time it is shown.
class SizeRecordingView : public QLabel {
public:
    SizeRecordingView() : QLabel(QStringLiteral("content")) {}
    QList<QSize> sizes;
    QList<QSize> sizesWhenShown;

protected:
    // Every size is kept, not just the last, so a passing wrong size before the final one is still
    // found.
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        sizes << event->size();
    }
    void showEvent(QShowEvent* event) override
    {
        QLabel::showEvent(event);
        sizesWhenShown << size();
    }
};

TEST(LMVNavigationContainerViewController, theWrappedViewIsShownOnceAtItsPlaceWithNoSizeBefore)
{
    // A web page pays for each size it is given before its first picture: the wrapped view must be
    // shown once, already at the size of the container's content area.
    for (const int position : {0, 1}) {
        SCOPED_TRACE(position);
        auto* wrapped = new SizeRecordingView;
        auto* container = new LMVNavigationContainerViewController(wrapped, position);
        const auto window = windowWith(container);
        ASSERT_TRUE(container->isViewLoaded());
        const QSize placed = container->containerView()->size();
        // A list with one entry checks two things together: the view was shown once, and it had
        // its final size at that moment.
        EXPECT_EQ(wrapped->sizesWhenShown, QList<QSize>{placed});
        // Fails on any extra resize, even one that came while the view was still hidden.
        EXPECT_EQ(wrapped->sizes, QList<QSize>{placed});
        EXPECT_EQ(placed, position == 0 ? QSize(400, 300) : QSize(350, 270));
    }
}

TEST(LMVNavigationContainerViewController, backAndCloseAskTheDelegateToPop)
{
    auto* container = new LMVNavigationContainerViewController(new QLabel, 1);
    const auto window = windowWith(container);
    container->backButton()->click(); // no delegate: nothing

    RecordingContainerDelegate delegate;
    // The delegate is declared after the window and so is destroyed before the container; a weak
    // reference lets the container outlive it.
    container->setDelegate(delegate.weakReference());
    container->backButton()->click();
    container->closeButton()->click();
    // Both buttons make the same request, so two entries with the same container are expected; the
    // click made before a delegate was set isn't delivered later.
    EXPECT_EQ(delegate.requests, (QList<LMVNavigationContainerViewController*>{container, container}));
}

TEST(LMVNavigationController, aPopSlidesBackAtOnceAndDropsTheTopItemAQuarterSecondLater)
{
    auto* rootView = new QLabel(QStringLiteral("root"));
    auto* stack = new LMVNavigationController(rootView);
    RecordingStackDelegate stackDelegate;
    stack->setDelegate(stackDelegate.weakReference());
    const auto window = windowWith(stack);
    LMVNavigationContainerViewController* root = stack->topContainer();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->wrappedViewController(), rootView);
    EXPECT_EQ(root->positionInNavigation(), 0);
    EXPECT_EQ(stack->transitionOptions(), Option::slideLeft);

    // An item above the root slides in from the right.
    auto* pushed = new PoppableScreen;
    // A QPointer turns null when its object is deleted, so it can still be looked at after the
    // stack has let the item go.
    QPointer<LMVNavigationContainerViewController> upper = new LMVNavigationContainerViewController(pushed, 1);
    // The qualified name picks the reference to the stack in its role as container delegate, which
    // is what links the back button to a pop.
    upper->setDelegate(stack->LMVNavigationContainerViewControllerDelegate::weakReference());
    // The root stays first in the new list. Choosing index 1 afterwards is what starts the slide,
    // with the new item placed one full width to the right, just out of view.
    stack->setTabViewItems({root, upper});
    stack->setSelectedTabViewItemIndex(1);
    EXPECT_TRUE(stack->isTransitioning());
    EXPECT_EQ(upper->x(), stack->tabView()->width());
    ASSERT_TRUE(runMainQueueUntil([&] { return !stack->isTransitioning(); }));
    EXPECT_EQ(upper->geometry(), stack->tabView()->rect());
    EXPECT_FALSE(root->isVisible());
    EXPECT_EQ(stack->topContainer(), upper);
    window->grab().save(QDir(test::testArtifactsFolder("navigation")).filePath("upper-item.png"));

    QElapsedTimer clock;
    // Started before the click so that the measured time covers the whole pop.
    clock.start();
    upper->backButton()->click();

    EXPECT_EQ(stack->transitionOptions(), Option::slideRight);
    EXPECT_EQ(stack->selectedTabViewItemIndex(), 0);
    // At this moment the pop is half done: the direction, the selection and both notices have
    // changed already, but the leaving item has to stay in the stack so that it can be seen
    // sliding off.
    EXPECT_EQ(stack->tabViewItemCount(), 2);
    EXPECT_EQ(stackDelegate.popped, QList<QWidget*>{pushed});
    EXPECT_EQ(pushed->popCalls, 1);
    // The leaving item slides off over the root, casting its shadow.
    EXPECT_TRUE(root->isVisible());
    auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(upper->graphicsEffect());
    ASSERT_TRUE(shadow);
    EXPECT_EQ(shadow->blurRadius(), 8.0);
    EXPECT_EQ(shadow->color(), QColor::fromRgbF(0, 0, 0, 0.5));

    ASSERT_TRUE(runMainQueueUntil([&] { return stack->tabViewItemCount() == 1; }, 2000));
    // The lower limit lies below the quarter second of the slide to leave room for coarse timers.
    // It still catches an item that is dropped at once.
    EXPECT_GE(clock.elapsed(), 150);
    EXPECT_EQ(stack->topContainer(), root);
    EXPECT_EQ(root->geometry(), stack->tabView()->rect());
    EXPECT_TRUE(deletedLater(upper));
}

TEST(LMVNavigationController, aPopWithNothingToPopOnlyTurnsTheSlideBackwards)
{
    struct Row {
        const char* name;
        bool withUpperItem;
    };
    // Two ways to have nothing to pop: one item and so nothing above the root, or a second
    // container whose wrapped view is null. The expected count is 1 in the first case and 2 in the
    // second.
    for (const Row& row : {Row{"the root alone", false}, Row{"an upper item that wraps nothing", true}}) {
        SCOPED_TRACE(row.name);
        auto* stack = new LMVNavigationController(new QLabel);
        RecordingStackDelegate stackDelegate;
        stack->setDelegate(stackDelegate.weakReference());
        const auto window = windowWith(stack);
        if (row.withUpperItem) {
            stack->setTabViewItems({stack->topContainer(), new LMVNavigationContainerViewController(nullptr, 1)});
            stack->setSelectedTabViewItemIndex(1);
            // The slide in has to be over first, or the item count and selection noted below could
            // belong to a stack still in motion.
            ASSERT_TRUE(runMainQueueUntil([&] { return !stack->isTransitioning(); }));
        }
        const int count = stack->tabViewItemCount();
        const int selected = stack->selectedTabViewItemIndex();

        stack->popViewController();
        // Longer than the quarter second after which a pop drops its item, so a late removal would
        // be seen too.
        test::runMainQueueFor(400);
        // The direction changes even though no item leaves, so it can't be taken as a sign that a
        // pop took place.
        EXPECT_EQ(stack->transitionOptions(), Option::slideRight);
        EXPECT_EQ(stack->tabViewItemCount(), count);
        EXPECT_EQ(stack->selectedTabViewItemIndex(), selected);
        EXPECT_TRUE(stackDelegate.popped.isEmpty());
    }
}

TEST(AppTabViewController, theWebPageOnTopIsTheCurrentPageAndPageReportsGoToTheTabDelegate)
{
    auto* page = new FakePage;
    AppTabViewController tab(page);
    EXPECT_EQ(tab.currentPage(), page);

    tab.webPageStateDidChange(*page); // no delegate: nothing
    RecordingTabDelegate tabDelegate;
    tab.setAppTabDelegate(tabDelegate.weakReference());
    tab.webPageStateDidChange(*page);
    tab.webViewDraggingEntered();
    // One entry and not two: the report made before a delegate was set is lost and is not kept for
    // later.
    ASSERT_EQ(tabDelegate.stateChanges.size(), 1);
    EXPECT_EQ(tabDelegate.stateChanges.front().first, &tab);
    EXPECT_EQ(tabDelegate.stateChanges.front().second, page);
    EXPECT_EQ(tabDelegate.draggings, QList<AppTabViewController*>{&tab});
}

TEST(AppTabViewController, aTabWithoutWebPageHasNoCurrentPage)
{
    AppTabViewController plain(new QLabel);
    AppTabViewController empty;
    // The two tabs lack a page for different reasons: one has a container whose view is no web
    // page, the other has no container at all.
    for (AppTabViewController* tab : {&plain, &empty})
        EXPECT_FALSE(tab->currentPage());
    EXPECT_EQ(empty.tabViewItemCount(), 0);
    EXPECT_FALSE(empty.topContainer());
}
