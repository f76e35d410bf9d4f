#pragma once

#include <QFlags>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QActionGroup;
class QStackedLayout;
class QToolBar;
class QVariantAnimation;

namespace lumivast {

// A container of pages (tabs) of which one shows at a time, sized to the selected page's fitting
// size (its size hint within its minimum and maximum size): a switch first animates the size to
// the new page's fitting size, then fades the new page in; a window sized by it follows.
//
// Loading (the first polish or show, or loadViewIfNeeded()) runs viewDidLoad(): the tab style
// becomes unspecified (no tab bar), the transition options crossfade, and, when a page is
// selected then, the size is fixed to that page's fitting size: the two constraints come to exist
// and from then on only their values change. Without a selected page at load they never exist
// and switches leave the size alone. The constraints give way to the selected page's own
// minimum and maximum size (a page of fixed height keeps it).
//
// A switch after loading runs transition() with the current options:
// - with allowUserInteraction: the new page replaces the old one at once, at full alpha;
// - otherwise: the old page goes at once; the new one comes in at alpha 0 (with crossfade); the
//   constraints move to its fitting size over 0.2 s, easing out; then, on the next turn of the
//   event loop, the page fades in over 0.2 s; then the switch is complete (about 0.4 s).
// A switch that starts while another runs completes the other at once (its page at full alpha,
// the size where the animation had got to) and animates on from there. Main thread only.
class AnimatedFrameTabViewController : public QWidget {
    Q_OBJECT
public:
    enum class TabStyle { unspecified, toolbar };
    enum class TransitionOption { none = 0, crossfade = 0x1, allowUserInteraction = 0x1000 };
    Q_DECLARE_FLAGS(TransitionOptions, TransitionOption)

    explicit AnimatedFrameTabViewController(QWidget* parent = nullptr);
    ~AnimatedFrameTabViewController() override;

    // Appends a page; the controller takes it over as a child. The first page added becomes
    // the selected one.
    void addTabViewItem(QWidget* viewController, const QString& label = {}, const QIcon& image = {});
    int tabViewItemCount() const { return int(m_items.size()); }
    QWidget* tabViewItemViewController(int index) const;
    QString tabViewItemLabel(int index) const;

    // -1 without pages. Selecting an index out of range, or the selected one, does nothing;
    // before loading it only records the choice.
    int selectedTabViewItemIndex() const { return m_selectedIndex; }
    void setSelectedTabViewItemIndex(int index);

    // With the toolbar style the pages show as tool-bar buttons above them.
    TabStyle tabStyle() const { return m_tabStyle; }
    void setTabStyle(TabStyle style);
    QToolBar* tabToolBar() const { return m_toolBar; }

    TransitionOptions transitionOptions() const { return m_transitionOptions; }
    void setTransitionOptions(TransitionOptions options) { m_transitionOptions = options; }

    bool isViewLoaded() const { return m_viewLoaded; }
    void loadViewIfNeeded();

    // The fixed height and width of the page area; none until loaded with a selected page.
    std::optional<qreal> heightConstraint() const { return m_heightConstraint; }
    std::optional<qreal> widthConstraint() const { return m_widthConstraint; }

    bool isTransitioning() const { return bool(m_transitionCompletion); }

signals:
    // A switch has completed (at once, or after its fade).
    void tabTransitionFinished();

protected:
    // Subclasses run the base first, then set what they want of their own.
    virtual void viewDidLoad();
    virtual void transition(QWidget* from, QWidget* to, TransitionOptions options, std::function<void()> completion);

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Item {
        QPointer<QWidget> viewController;
        QString label;
        QAction* toolBarAction;
    };

    void setConstraints(const QSizeF& size);
    void applyConstraints();
    void resizeFinished();
    void finishRunningTransition();

    QList<Item> m_items;
    int m_selectedIndex = -1;
    TabStyle m_tabStyle = TabStyle::unspecified;
    TransitionOptions m_transitionOptions = TransitionOption::crossfade;
    bool m_viewLoaded = false;
    std::optional<qreal> m_heightConstraint;
    std::optional<qreal> m_widthConstraint;
    QToolBar* m_toolBar;
    QActionGroup* m_toolBarActions;
    QWidget* m_stage;
    QStackedLayout* m_stack;
    QVariantAnimation* m_resize;
    QPointer<QWidget> m_incoming;
    std::function<void()> m_transitionCompletion;
    // Tells a stale step of an earlier switch from the running one.
    quint64 m_transition = 0;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(AnimatedFrameTabViewController::TransitionOptions)

} // namespace lumivast
