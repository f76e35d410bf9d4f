/*
 * Follows a tab controller through its page switches: the window's size animates to the new page's
 * size, the page then fades in, and tabTransitionFinished is emitted. The Window helper hosts the
 * controller in a real window that takes its size from it, and counts the finished transitions.
 * Tests start a switch, check what must hold at once, then run the event loop until the count
 * rises and check the final state. Other cases cover switching without animation, interrupting a
 * switch, loading without a page, the toolbar style and a page whose fixed size changes.
 */
#include "LumivastStreamingAppKit/widgets/AnimatedFrameTabViewController.h"

#include "LumivastStreamingAppKit/platform/windowing/ViewAlpha.h"

#include "support/EventLoop.h"
#include "support/TestArtifacts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QPointer>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace lumivast;
using test::runMainQueueUntil;
using Option = AnimatedFrameTabViewController::TransitionOption;

namespace {

// A page that wants a given size, painted in one colour.
class Page : public QWidget {
public:
    Page(QSize fitting, QColor color) : m_fitting(fitting), m_color(color) {}
    QSize sizeHint() const override { return m_fitting; }

protected:
    // The painter is a temporary, so painting ends with this statement.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), m_color); }

private:
    QSize m_fitting;
    QColor m_color;
};

// The controller as a window's content, the window laid out around it.
struct Window {
    explicit Window(bool withPages = true)
    {
        auto* layout = new QVBoxLayout(&window);
        // Without margins the window's size equals the controller's, which lets the tests compare
        // it with the page sizes directly.
        layout->setContentsMargins(0, 0, 0, 0);
        // Keeps the window at the size its layout asks for, so it follows the controller when the
        // constraints change.
        layout->setSizeConstraint(QLayout::SetFixedSize);
        layout->addWidget(tabs);
        if (withPages)
            addPages();
        // Connected after the pages are added, so the count covers only what happens from here on.
        QObject::connect(tabs, &AnimatedFrameTabViewController::tabTransitionFinished, [this] { ++finished; });
    }

    void addPages()
    {
        // Both pages are 500 wide, so a switch between them changes only the height, from 300 to
        // 420 or back.
        small = new Page(QSize(500, 300), QColor(0x3b, 0x3a, 0x39));
        tall = new Page(QSize(500, 420), QColor(0x3b, 0x99, 0xfc));
        tabs->addTabViewItem(small, "Small");
        tabs->addTabViewItem(tall, "Tall");
    }

    void show()
    {
        window.show();
        // A failed assertion here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(runMainQueueUntil([&] { return window.isVisible(); }));
    }

    QWidget window;
    AnimatedFrameTabViewController* tabs = new AnimatedFrameTabViewController;
    // Both stay null until addPages() runs, so a Window made with false must not use them before
    // that.
    QPointer<Page> small;
    QPointer<Page> tall;
    int finished = 0;
};

} // namespace

TEST(AnimatedFrameTabViewController, loadingFixesTheSizeToTheSelectedPage)
{
    Window w;
    EXPECT_EQ(w.tabs->selectedTabViewItemIndex(), 0) << "the first page added is selected";
    // No size is fixed before the controller is loaded, which happens when the window is shown.
    EXPECT_FALSE(w.tabs->heightConstraint());
    w.show();
    EXPECT_TRUE(w.tabs->isViewLoaded());
    EXPECT_EQ(w.tabs->heightConstraint(), 300);
    EXPECT_EQ(w.tabs->widthConstraint(), 500);
    EXPECT_EQ(w.tabs->tabStyle(), AnimatedFrameTabViewController::TabStyle::unspecified);
    EXPECT_EQ(w.tabs->transitionOptions(), Option::crossfade);
    // The constraints are set at once, but the window is resized by a later layout pass, hence the
    // wait.
    EXPECT_TRUE(runMainQueueUntil([&] { return w.window.size() == QSize(500, 300); }));
    EXPECT_TRUE(w.small->isVisible());
    EXPECT_FALSE(w.tall->isVisible());
}

TEST(AnimatedFrameTabViewController, aSwitchGrowsThenFadesInThenCompletes)
{
    Window w;
    w.show();
    QElapsedTimer elapsed;
    elapsed.start();
    w.tabs->setSelectedTabViewItemIndex(1);

    EXPECT_EQ(w.tabs->selectedTabViewItemIndex(), 1);
    EXPECT_FALSE(w.small->isVisible()) << "the outgoing page goes at the start";
    EXPECT_TRUE(w.tall->isVisible());
    // The incoming page is already shown but fully transparent, so it takes part in the layout
    // while the size animates.
    EXPECT_EQ(platform::viewAlpha(w.tall), 0);
    EXPECT_EQ(w.tabs->heightConstraint(), 300) << "the size animates, it does not jump";

    bool fadedBeforeGrown = false;
    qreal lastHeight = 300;
    bool shrank = false;
    // The condition doubles as a sampler: each time it is asked, it looks at height and alpha
    // together, so a fade that begins before the height reaches 420, or a step backwards, is
    // remembered until the end.
    ASSERT_TRUE(runMainQueueUntil([&] {
        const qreal height = *w.tabs->heightConstraint();
        if (platform::viewAlpha(w.tall) > 0 && height != 420)
            fadedBeforeGrown = true;
        if (height < lastHeight)
            shrank = true;
        lastHeight = height;
        return w.finished == 1;
    }));
    const qint64 took = elapsed.elapsed();
    EXPECT_FALSE(fadedBeforeGrown);
    EXPECT_FALSE(shrank);
    // The two phases add up to 400 ms; the bound of 350 leaves some room for timer rounding, and
    // the upper one is wide for slow machines.
    EXPECT_GE(took, 350) << "0.2 s of resizing, then 0.2 s of fading";
    EXPECT_LT(took, 2000);
    EXPECT_EQ(w.tabs->heightConstraint(), 420);
    EXPECT_EQ(w.tabs->widthConstraint(), 500);
    EXPECT_EQ(platform::viewAlpha(w.tall), 1);
    EXPECT_TRUE(runMainQueueUntil([&] { return w.window.size() == QSize(500, 420); })) << "the window follows";

    w.window.grab().save(QDir(test::testArtifactsFolder("windows")).filePath("AnimatedFrameTabViewController.png"));
}

TEST(AnimatedFrameTabViewController, allowingUserInteractionSwitchesAtOnce)
{
    Window w;
    w.show();
    w.tabs->setSelectedTabViewItemIndex(1);
    ASSERT_TRUE(runMainQueueUntil([&] { return w.finished == 1; }));

    w.tabs->setTransitionOptions(Option::crossfade | Option::allowUserInteraction);
    w.tabs->setSelectedTabViewItemIndex(0);
    // No event loop runs between the setter and this check, so the switch must complete inside the
    // call.
    EXPECT_EQ(w.finished, 2);
    EXPECT_TRUE(w.small->isVisible());
    EXPECT_FALSE(w.tall->isVisible());
    EXPECT_EQ(platform::viewAlpha(w.small), 1);
    // The page now shown would fit in 300, but the height stays where the first, animated switch
    // left it.
    EXPECT_EQ(w.tabs->heightConstraint(), 420) << "no resizing on this path";
}

TEST(AnimatedFrameTabViewController, aSwitchDuringASwitchCompletesTheFirstAtOnce)
{
    Window w;
    // Differs from the other two pages in both directions, so the final constraints can only be
    // this page's.
    auto* third = new Page(QSize(300, 200), Qt::darkGreen);
    w.tabs->addTabViewItem(third, "Third");
    w.show();

    w.tabs->setSelectedTabViewItemIndex(1);
    // Comes before the event loop has run, so the first switch is still at its start. It must be
    // brought to its end inside this call, signal included, which the count of 1 shows.
    w.tabs->setSelectedTabViewItemIndex(2);
    EXPECT_EQ(w.finished, 1);
    EXPECT_EQ(platform::viewAlpha(w.tall), 1) << "the interrupted page is not left transparent";
    EXPECT_FALSE(w.tall->isVisible());
    ASSERT_TRUE(runMainQueueUntil([&] { return w.finished == 2; }));
    EXPECT_EQ(w.tabs->heightConstraint(), 200);
    EXPECT_EQ(w.tabs->widthConstraint(), 300);
    EXPECT_EQ(platform::viewAlpha(third), 1);
}

TEST(AnimatedFrameTabViewController, withoutASelectedPageAtLoadSwitchesChangeNoSize)
{
    Window w(false);
    w.show();
    EXPECT_FALSE(w.tabs->heightConstraint());
    w.addPages();
    // The controller was loaded with no page, so it has no size to animate from. The switch still
    // completes and ends fully opaque, with both constraints left empty.
    w.tabs->setSelectedTabViewItemIndex(1);
    ASSERT_TRUE(runMainQueueUntil([&] { return w.finished == 1; }));
    EXPECT_FALSE(w.tabs->heightConstraint());
    EXPECT_FALSE(w.tabs->widthConstraint());
    EXPECT_EQ(platform::viewAlpha(w.tall), 1);
}

TEST(AnimatedFrameTabViewController, theToolbarStyleShowsOneCheckedButtonPerPage)
{
    Window w;
    w.show();
    w.tabs->setTabStyle(AnimatedFrameTabViewController::TabStyle::toolbar);
    QToolBar* bar = w.tabs->tabToolBar();
    EXPECT_TRUE(bar->isVisible());
    // One action for each page, in the order the pages were added, so index 1 is the tall page.
    ASSERT_EQ(bar->actions().size(), 2);
    EXPECT_EQ(bar->actions()[1]->text(), "Tall");
    EXPECT_TRUE(bar->actions()[0]->isChecked());

    // Goes the way of a click, so the selection must follow the button as well as the button the
    // selection.
    bar->actions()[1]->trigger();
    EXPECT_EQ(w.tabs->selectedTabViewItemIndex(), 1);
    EXPECT_TRUE(bar->actions()[1]->isChecked());
    EXPECT_FALSE(bar->actions()[0]->isChecked());
    ASSERT_TRUE(runMainQueueUntil([&] { return w.finished == 1; }));
}

TEST(AnimatedFrameTabViewController, aPageOfFixedSizeKeepsItWhenItChanges)
{
    Window w(false);
    auto* pane = new Page(QSize(500, 300), Qt::darkGray);
    // Fixes the height above the 300 that the size hint asks for, so the two can be told apart
    // below.
    pane->setFixedHeight(328);
    w.tabs->addTabViewItem(pane, "Pane");
    w.show();
    EXPECT_EQ(w.tabs->heightConstraint(), 328) << "the fitting size counts the fixed height";
    EXPECT_TRUE(runMainQueueUntil([&] { return w.window.height() == 328; }));

    // No page is switched here: the controller has to notice by itself that the selected page's
    // fitting size changed.
    pane->setFixedHeight(426);
    // Both heights are needed, since the window alone could have grown around a page that kept its
    // old size.
    EXPECT_TRUE(runMainQueueUntil([&] { return w.window.height() == 426 && pane->height() == 426; }));
}
