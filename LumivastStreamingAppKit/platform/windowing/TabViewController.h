#pragma once

#include <QFlags>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace lumivast::platform {

// A controller of pages ("tab items") of which one shows at a time over the whole of its tab
// view. It draws no tab control: every user of it hides the tabs. It owns its pages as Qt
// children of the tab view.
//
// Loading (the first show that is not the window system's own, or loadViewIfNeeded()) runs
// viewDidLoad(); every such show runs viewDidAppear() after it.
//
// A change of the selected page after loading runs transition() with the current transition
// options; before loading the choice is only recorded. The selected index changes at once; the
// pages settle (the selected one over the whole tab view, every other one hidden) when the
// transition completes. Replacing the pages runs no transition. Main thread only.
class TabViewController : public QWidget {
    Q_OBJECT
public:
    enum class TransitionOption {
        none = 0,
        crossfade = 0x1,
        // Forward: the new page comes in from the right over the old one.
        slideLeft = 0x40,
        // Backward: the old page leaves to the right and uncovers the new one.
        slideRight = 0x80,
        allowUserInteraction = 0x1000,
    };
    Q_DECLARE_FLAGS(TransitionOptions, TransitionOption)

    explicit TabViewController(QWidget* parent = nullptr);
    ~TabViewController() override;

    // The pages, first to last; pages Qt has deleted are left out.
    QList<QWidget*> tabViewItems() const;
    int tabViewItemCount() const { return int(tabViewItems().size()); }
    // None out of range.
    QWidget* tabViewItemViewController(int index) const;

    // Takes the listed pages as its own. A page no longer listed is hidden and handed to
    // releaseReplacedPage(). The page selected before stays selected when it is still listed,
    // otherwise the first one is (-1 without pages). A transition that is running completes at
    // once first.
    void setTabViewItems(const QList<QWidget*>& viewControllers);

    // -1 without pages, and once Qt has deleted the selected page.
    int selectedTabViewItemIndex() const;
    // An index out of range, or the selected one, does nothing.
    void setSelectedTabViewItemIndex(int index);
    QWidget* selectedViewController() const { return m_selected; }

    TransitionOptions transitionOptions() const { return m_transitionOptions; }
    void setTransitionOptions(TransitionOptions options) { m_transitionOptions = options; }

    // The area the pages are placed in: the stage of the transitions.
    QWidget* tabView() const { return m_tabView; }

    bool isViewLoaded() const { return m_viewLoaded; }
    void loadViewIfNeeded();

    bool isTransitioning() const { return m_transitioning; }

signals:
    // A change of the selected page has completed.
    void tabTransitionFinished();

protected:
    // Subclasses run the base first.
    virtual void viewDidLoad() {}
    virtual void viewDidAppear() {}

    // Shows `to` in place of `from` (both pages of this controller, `from` shown in the tab
    // view) and calls the completion once done. The base swaps them at once, whatever the
    // options.
    virtual void transition(QWidget* from, QWidget* to, TransitionOptions options, std::function<void()> completion);
    // Brings a running transition to its end at once, so that its completion runs now. The base
    // has nothing to end.
    virtual void finishTransition() {}
    // A page setTabViewItems() no longer lists, hidden already. The base deletes it once the
    // event loop gets to it.
    virtual void releaseReplacedPage(QWidget* page);

    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layOutPages();

    QWidget* m_tabView;
    QList<QPointer<QWidget>> m_items;
    QPointer<QWidget> m_selected;
    TransitionOptions m_transitionOptions = TransitionOption::crossfade;
    bool m_viewLoaded = false;
    bool m_transitioning = false;
    // Tells the completion of an earlier transition from the running one's.
    quint64 m_transition = 0;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TabViewController::TransitionOptions)

} // namespace lumivast::platform
