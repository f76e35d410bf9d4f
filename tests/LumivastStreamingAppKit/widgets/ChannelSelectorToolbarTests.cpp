/*
 * Checks how the buttons of the page in front reach one shared toolbar and how that toolbar then
 * shows or hides itself. Selecting a page, or presenting or dismissing a screen over it, goes
 * through the Router, which looks for the toolbar from the page container upwards and hands it the
 * page's button lists; the toolbar then publishes its ToolbarState through a property. The
 * coordinator has to be started first, since until then there is no toolbar to find. A page merely
 * lists its buttons, and once arranged they are children of a toolbar stack.
 */
#include "../core/persistence/PersistenceTestSupport.h"
#include "LumivastStreamingAppKit/platform/grid/CollectionView.h"
#include "LumivastStreamingAppKit/widgets/ChannelSelectorToolbarViewController.h"
#include "LumivastStreamingAppKit/widgets/CustomHiglightButton.h"
#include "LumivastStreamingAppKit/widgets/Router.h"
#include "LumivastStreamingAppKit/widgets/ToolbarItemProvider.h"
#include "LumivastStreamingAppKit/widgets/ViewControllerContainment.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <vector>

using namespace lumivast;
using persistence_test::Recorder;

namespace {

// A page with the buttons and scroll area a test gives it.
class Page : public QWidget, public ToolbarItemProvider {
public:
    // The buttons get no parent here, so a page can be destroyed before them. A scroll view is
    // likewise just reported; the test puts it into the page's layout itself.
    explicit Page(QList<QAbstractButton*> centre = {}, QList<QAbstractButton*> left = {}, QList<QAbstractButton*> right = {},
                  QAbstractScrollArea* scrollView = nullptr)
        : m_centre(std::move(centre)), m_left(std::move(left)), m_right(std::move(right)), m_scrollView(scrollView)
    {
    }
    QList<QAbstractButton*> items() const override { return m_centre; }
    QList<QAbstractButton*> leftBarButtonItems() const override { return m_left; }
    QList<QAbstractButton*> rightBarButtonItems() const override { return m_right; }
    QAbstractScrollArea* contentScrollView() const override { return m_scrollView; }

private:
    QList<QAbstractButton*> m_centre, m_left, m_right;
    QAbstractScrollArea* m_scrollView;
};

QStringList titles(const QList<QAbstractButton*>& buttons, bool shownOnly)
{
    QStringList names;
    for (QAbstractButton* button : buttons) {
        // isHidden reads the button's own flag and works while the root window is not shown.
        // isVisible would be false for all of them then, because it also depends on the parents.
        if (!shownOnly || !button->isHidden())
            names << button->text();
    }
    return names;
}

// The selector root as the toolbar sees it: a toolbar container under the page container.
class SelectorRoot : public testing::Test {
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&root);
        layout->addWidget(tabs);
        layout->addWidget(toolbarContainer);
        toolbarCoordinator = std::make_shared<ChannelSelectorToolbarViewControllerCoordinator>(
            std::make_shared<LVChannelSelectorToolbarControllerFactory>(&root, toolbarContainer, state));
        toolbarCoordinator->start();
    }

    ChannelSelectorToolbarViewController* toolbar() const
    {
        return static_cast<ChannelSelectorToolbarViewController*>(toolbarCoordinator->viewController());
    }
    // Buttons made here stay alive until the fixture goes, which is after the pages declared in
    // the test body are destroyed.
    QPushButton* button(const QString& title)
    {
        auto* made = new QPushButton(title);
        owned.emplace_back(made);
        return made;
    }
    // Adds the page to the container and selects it, as the container tells the router.
    void select(Page* page)
    {
        // A page selected again is not added twice, so a test can move back and forth between its
        // pages.
        if (!tabs->tabViewItems().contains(page))
            tabs->setTabViewItems(tabs->tabViewItems() << page);
        tabs->setSelectedTabViewItemIndex(int(tabs->tabViewItems().indexOf(page)));
        // The router is told last, when the page is already in the container and in front.
        router.didSelectPage(page);
    }

    // Starts as visible so that loading the toolbar without buttons has to produce a change to
    // hidden.
    platform::Property<ToolbarState> state{ToolbarState::visible};
    // Declared ahead of the container and the toolbar's parent widget, whose initialisers take its
    // address.
    QWidget root;
    platform::TabViewController* tabs = new platform::TabViewController(&root);
    QWidget* toolbarContainer = new QWidget(&root);
    std::shared_ptr<ChannelSelectorToolbarViewControllerCoordinator> toolbarCoordinator;
    Router router{tabs};
    // Declared last and so destroyed first: deleting a button takes it out of its parent stack,
    // and root then has no child left to delete a second time.
    std::vector<std::unique_ptr<QPushButton>> owned;
};

} // namespace

TEST_F(SelectorRoot, theToolbarLoadsHiddenInsideTheRootAndIsFoundFromThePageContainer)
{
    EXPECT_EQ(state.value(), ToolbarState::hidden) << "no buttons when it loads";
    EXPECT_EQ(toolbar()->parentWidget(), toolbarContainer);
    EXPECT_EQ(parentViewController(toolbar()), &root);
    EXPECT_EQ(channelSelectorToolbarViewController(tabs), toolbar());
    EXPECT_EQ(channelSelectorToolbarViewController(toolbar()), toolbar());
    EXPECT_EQ(channelSelectorToolbarViewController(nullptr), nullptr);
    // With neither a parent nor a presenter the lookup has nowhere to go, and it ends in null just
    // as it does for a null start.
    QWidget elsewhere;
    EXPECT_EQ(channelSelectorToolbarViewController(&elsewhere), nullptr);

    toolbarCoordinator->start();
    EXPECT_EQ(toolbarContainer->findChildren<ChannelSelectorToolbarViewController*>().size(), 1) << "made once";
}

TEST_F(SelectorRoot, theStateFollowsThePageInFrontAndIsSentOnlyWhenItChanges)
{
    auto* userItemsGrid = new platform::CollectionView;
    Page grid({button("Edit")});
    Page userItems({}, {}, {}, userItemsGrid);
    userItems.setLayout(new QVBoxLayout);
    userItems.layout()->addWidget(userItemsGrid);
    Page empty;
    Page rightOnly({}, {}, {button("Apply")});
    // Insets other than zero mark the grid, so that a write of zeros can be told from no write at
    // all.
    userItemsGrid->scrolling().setContentInsets(QMarginsF(0, 5, 0, 5));

    // dropFirst leaves out the value the property already holds, so the list starts empty and
    // collects changes alone.
    Recorder<ToolbarState> sent(state.dropFirst());
    select(&userItems);
    EXPECT_TRUE(sent.values.isEmpty()) << "already hidden: nothing sent";
    EXPECT_EQ(userItemsGrid->scrolling().contentInsets(), QMarginsF(0, 5, 0, 5)) << "and the insets are not touched";

    select(&grid);
    EXPECT_EQ(sent.values, QList<ToolbarState>{ToolbarState::visible});

    // This time the state really changes, from visible to hidden, so the insets are written and
    // the 5s become 0. The first selection of the same page left them alone because the toolbar
    // was hidden already.
    select(&userItems);
    EXPECT_EQ(sent.values, (QList<ToolbarState>{ToolbarState::visible, ToolbarState::hidden}));
    EXPECT_EQ(userItemsGrid->scrolling().contentInsets(), QMarginsF()) << "hidden: no insets";

    // One button in the right list is enough to make the toolbar visible; the centre and left
    // stacks show nothing.
    select(&rightOnly);
    EXPECT_EQ(state.value(), ToolbarState::visible);
    EXPECT_TRUE(titles(ChannelSelectorToolbarViewController::arrangedSubviews(toolbar()->supplementalButtonItemStackView()), true).isEmpty());
    EXPECT_TRUE(titles(ChannelSelectorToolbarViewController::arrangedSubviews(toolbar()->leftButtonItemStackView()), true).isEmpty());
    EXPECT_EQ(titles(ChannelSelectorToolbarViewController::arrangedSubviews(toolbar()->rightButtonItemStackView()), true),
              QStringList{"Apply"});

    select(&empty);
    EXPECT_EQ(sent.values.back(), ToolbarState::hidden);
    const qsizetype count = sent.values.size();
    // Selecting the same page again leaves the state hidden, so the number of values sent must
    // stand still.
    select(&empty);
    EXPECT_EQ(sent.values.size(), count);
}

TEST_F(SelectorRoot, aVisibleToolbarGivesThePagesGridRoomAtTheBottom)
{
    auto* scroll = new platform::CollectionView;
    Page page({button("Filter")}, {}, {}, scroll);
    page.setLayout(new QVBoxLayout);
    page.layout()->addWidget(scroll);
    // The toolbar loaded hidden, so this selection changes the state to visible, and that change
    // is what writes the 60 at the bottom of the grid.
    select(&page);
    EXPECT_EQ(state.value(), ToolbarState::visible);
    EXPECT_EQ(scroll->scrolling().contentInsets(), QMarginsF(0, 0, 0, 60));
}

TEST_F(SelectorRoot, buttonsAreNeverRemovedAndShownOnesKeepTheOrderOfTheirFirstAddition)
{
    QPushButton* edit = button("Edit");
    QPushButton* filter = button("Filter");
    QPushButton* close = button("Close");
    Page first({edit, filter});
    Page second({close, edit});
    Page nothing;

    // The first page fills the stack with Edit and Filter. The second lists Close and Edit: Close
    // is new and goes to the end, Edit keeps its place and Filter is hidden. The stack then holds
    // Edit, Filter, Close, with Edit and Close on show.
    select(&first);
    select(&second);
    QWidget* centre = toolbar()->supplementalButtonItemStackView();
    EXPECT_EQ(titles(ChannelSelectorToolbarViewController::arrangedSubviews(centre), false),
              QStringList({"Edit", "Filter", "Close"}));
    EXPECT_EQ(titles(ChannelSelectorToolbarViewController::arrangedSubviews(centre), true), QStringList({"Edit", "Close"}))
        << "the order of first addition, not the page's";

    // A page without buttons hides all three but takes none out, so going back to the first page
    // shows its two in their old places.
    select(&nothing);
    EXPECT_EQ(titles(ChannelSelectorToolbarViewController::arrangedSubviews(centre), false).size(), 3);
    EXPECT_TRUE(titles(ChannelSelectorToolbarViewController::arrangedSubviews(centre), true).isEmpty());
    select(&first);
    EXPECT_EQ(titles(ChannelSelectorToolbarViewController::arrangedSubviews(centre), true), QStringList({"Edit", "Filter"}));
    EXPECT_EQ(edit->parentWidget(), centre);
}

TEST_F(SelectorRoot, aScreenPresentedOverAPageBringsItsButtonsAndItsDismissalTheOnesBelow)
{
    Page discovery({button("Filter")});
    select(&discovery);
    // The layout has to give the page a real size, because the geometry of the presented screen is
    // compared with it below.
    root.resize(600, 400);
    root.show();

    // The test owns this screen throughout. The presentation makes it a child of a widget laid
    // over the page and lets go of it once the fade has ended.
    auto detail = std::make_unique<Page>(QList<QAbstractButton*>{}, QList<QAbstractButton*>{button("Close")},
                                         QList<QAbstractButton*>{button("Save"), button("Share"), button("Watch Now"), button("More")});
    // Insets left at their defaults make the screen fill the page. That differs from passing no
    // insets, which leaves 2 above and 68 below.
    router.present(detail.get(), &discovery, PresentationInsets{});
    test::runMainQueue();
    EXPECT_EQ(presentingViewController(detail.get()), &discovery);
    EXPECT_EQ(titles(toolbar()->leftBarButtonItems(), true), QStringList{"Close"});
    EXPECT_EQ(titles(ChannelSelectorToolbarViewController::arrangedSubviews(toolbar()->rightButtonItemStackView()), true),
              QStringList({"Save", "Share", "Watch Now", "More"}));
    EXPECT_TRUE(titles(ChannelSelectorToolbarViewController::arrangedSubviews(toolbar()->supplementalButtonItemStackView()), true)
                    .isEmpty())
        << "the filter button hides";
    EXPECT_EQ(detail->parentWidget()->geometry(), discovery.rect()) << "laid over the page, with the insets given";
    EXPECT_EQ(detail->geometry(), discovery.rect());

    // The presenter link and the toolbar's buttons go back at once, while the screen itself stays
    // in the widget tree until the fade is over. That is why the last check polls and the others
    // do not.
    dismissViewController(detail.get());
    EXPECT_FALSE(presentingViewController(detail.get()));
    EXPECT_EQ(titles(ChannelSelectorToolbarViewController::arrangedSubviews(toolbar()->supplementalButtonItemStackView()), true),
              QStringList{"Filter"});
    EXPECT_TRUE(titles(ChannelSelectorToolbarViewController::arrangedSubviews(toolbar()->rightButtonItemStackView()), true).isEmpty());
    EXPECT_TRUE(test::runMainQueueUntil([&] { return detail->parentWidget() == nullptr; })) << "taken out after the fade";
}

TEST_F(SelectorRoot, theLookupFromAPresentedScreenGoesThroughItsPresenterAndAnythingElseLeavesTheToolbarAlone)
{
    Page page({button("Edit")});
    select(&page);
    Page detail;
    // With an empty delegate reference the router hears nothing of this presentation. The toolbar
    // therefore still shows Edit, although the new screen has no buttons.
    presentViewController(&detail, &page,
                          std::make_shared<ChannelSelectorPresentationAnimator>(
                              std::nullopt, platform::WeakReference<PresentationAnimatorDelegate>{}));
    detail.setParent(nullptr); // shown apart from the page: only its presenter leads to the root
    EXPECT_EQ(parentViewController(&detail), nullptr);
    EXPECT_EQ(channelSelectorToolbarViewController(&detail), toolbar());

    // A plain widget is no ToolbarItemProvider. Neither way into the router, selection or
    // presentation, may treat that as an empty list of buttons and clear the toolbar.
    QWidget plain;
    router.didSelectPage(&plain);
    router.presentationAnimatorDidPresent(&plain);
    EXPECT_EQ(titles(toolbar()->items(), true), QStringList{"Edit"}) << "no provider: the toolbar keeps what it shows";
    EXPECT_EQ(state.value(), ToolbarState::visible);
}

TEST(Router, changesNothingWhileNoToolbarCanBeFoundAndLooksAgainNextTime)
{
    platform::TabViewController tabs;
    Router router(&tabs);
    auto* edit = new QPushButton("Edit"); // the toolbar's stack takes it
    Page page({edit});
    // The container has no parent yet, so the search finds no toolbar. The button must stay
    // without a parent, and the failed search must not be remembered, since the same call has to
    // succeed further down.
    router.updateToolbar(page);
    EXPECT_EQ(router.toolbarController(), nullptr);
    EXPECT_EQ(edit->parentWidget(), nullptr);

    QWidget root;
    tabs.setParent(&root);
    auto* container = new QWidget(&root);
    platform::Property<ToolbarState> state(ToolbarState::hidden);
    ChannelSelectorToolbarViewControllerCoordinator coordinator(
        std::make_shared<LVChannelSelectorToolbarControllerFactory>(&root, container, state));
    coordinator.start();
    router.updateToolbar(page);
    EXPECT_NE(router.toolbarController(), nullptr);
    EXPECT_EQ(state.value(), ToolbarState::visible);
    // root was declared after tabs and is destroyed first. It would delete tabs as its child,
    // although tabs lives on the stack, so the two are separated here.
    tabs.setParent(nullptr);
}

TEST(ChannelSelectorToolbarViewController, withoutAStatePropertyItStillArrangesTheButtons)
{
    ChannelSelectorToolbarViewController toolbar;
    QPushButton left("Cancel");
    toolbar.setLeftBarButtonItems({&left});
    toolbar.updateLeftBarButtonItems();
    // There is no property to write to, so this call has to get by without one while the button is
    // still placed in its stack.
    toolbar.updateToolbarState();
    EXPECT_EQ(left.parentWidget(), toolbar.leftButtonItemStackView());
    EXPECT_FALSE(toolbar.toolbarState());
    // Takes the button, a local variable, out of the stack before both are destroyed.
    left.setParent(nullptr);
}

namespace {

// What reaches the widget around the toolbar: the keys the toolbar let go on.
class KeyRecorder : public QWidget {
public:
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override { keys << event->key(); }
};

} // namespace

// The button sits in the toolbar, which sits in a KeyRecorder. A key that neither of the inner two
// accepts climbs to the recorder, so one key press shows both whether it clicked and whether it
// was used up.
TEST(ChannelSelectorToolbarViewController, returnAndEnterPressItsFocusedButtonAndGoNoFurtherUnlessAModifierIsHeld)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool clicks;
    };
    // Enter on the keypad carries KeypadModifier by itself, so that one does not count as held.
    // Return with Control stands for a held modifier and A for a key that means nothing to a
    // button.
    const std::vector<Case> cases = {
        {Qt::Key_Return, Qt::NoModifier, true},
        {Qt::Key_Enter, Qt::KeypadModifier, true},
        {Qt::Key_Space, Qt::NoModifier, true},
        {Qt::Key_Return, Qt::ControlModifier, false},
        {Qt::Key_A, Qt::NoModifier, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
        // New widgets for each case keep the click count and the recorded keys from carrying over.
        // The toolbar and its button are deleted along with this local parent.
        KeyRecorder around;
        auto* toolbar = new ChannelSelectorToolbarViewController(&around);
        auto* cancel = new CustomHiglightButton;
        cancel->setText(QStringLiteral("Cancel"));
        toolbar->setLeftBarButtonItems({cancel});
        toolbar->updateLeftBarButtonItems();
        int clicks = 0;
        QObject::connect(cancel, &QAbstractButton::clicked, [&] { ++clicks; });
        around.show();
        // Keyboard focus belongs to the active window, so the window is activated before the
        // button asks for focus.
        QApplication::setActiveWindow(&around);
        cancel->setFocus();
        ASSERT_TRUE(cancel->isVisible());
        QTest::keyClick(cancel, c.key, c.modifiers);
        EXPECT_EQ(clicks, c.clicks ? 1 : 0);
        // A key that clicks must leave the list empty, and one that does not click must show up in
        // it. Return alone gives one click and no keys; A gives no click and a recorded key.
        EXPECT_EQ(around.keys.isEmpty(), c.clicks) << "keys that went on: " << around.keys.size();
    }
}
