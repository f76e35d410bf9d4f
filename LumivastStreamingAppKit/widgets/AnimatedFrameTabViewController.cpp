/*
 * Shows one page at a time in a stage of fixed size and, on a switch, animates the stage to the
 * new page's size before fading the page in. A switch runs from setSelectedTabViewItemIndex()
 * through transition() and resizeFinished() to the stored completion, which emits
 * tabTransitionFinished(). The width and height constraints carry the stage's size between these
 * steps, and m_transition numbers the switches so that a late callback can tell it is outdated.
 * Until the view is loaded, switches are immediate and emit nothing.
 */
#include "LumivastStreamingAppKit/widgets/AnimatedFrameTabViewController.h"

#include "LumivastStreamingAppKit/platform/keys/AccessibleRole.h"
#include "LumivastStreamingAppKit/platform/windowing/TimingFunction.h"
#include "LumivastStreamingAppKit/platform/windowing/ViewAlpha.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QStackedLayout>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>
#include <utility>

namespace lumivast {

namespace {

constexpr int resizeMilliseconds = 200;
constexpr int fadeMilliseconds = 200;

// The size a page asks for: its size hint within its own minimum and maximum.
QSize fittingSize(const QWidget* page)
{
    // A page without a size hint (-1 by -1) and without a minimum comes out 0 by 0; a hint 300
    // wide under a minimum of 400 gives 400.
    return page->sizeHint().expandedTo(page->minimumSize()).boundedTo(page->maximumSize());
}

} // namespace

AnimatedFrameTabViewController::AnimatedFrameTabViewController(QWidget* parent)
    : QWidget(parent),
      m_toolBar(new QToolBar(this)),
      m_toolBarActions(new QActionGroup(this)),
      m_stage(new QWidget(this)),
      m_stack(new QStackedLayout(m_stage)),
      m_resize(new QVariantAnimation(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The container takes its content's size, and so does a window laid out around it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_stage);

    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setIconSize(QSize(32, 32));
    m_toolBar->hide();
    platform::setAccessibleRole(*m_toolBar, QAccessible::PageTabList);
    m_toolBarActions->setExclusive(true);

    m_resize->setDuration(resizeMilliseconds);
    m_resize->setEasingCurve(platform::TimingFunction::easeOut());
    connect(m_resize, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (m_heightConstraint || m_widthConstraint)
            setConstraints(value.toSizeF());
    });
    connect(m_resize, &QVariantAnimation::finished, this, &AnimatedFrameTabViewController::resizeFinished);
    m_stage->installEventFilter(this);
}

AnimatedFrameTabViewController::~AnimatedFrameTabViewController() = default;

void AnimatedFrameTabViewController::addTabViewItem(QWidget* viewController, const QString& label, const QIcon& image)
{
    if (!viewController)
        return;
    const int index = int(m_items.size());
    m_stack->addWidget(viewController);
    QAction* action = m_toolBar->addAction(image, label);
    action->setCheckable(true);
    if (QWidget* button = m_toolBar->widgetForAction(action))
        platform::setAccessibleRole(*button, QAccessible::PageTab);
    m_toolBarActions->addAction(action);
    // Items are appended, so the captured index stays this item's. triggered() does not fire for
    // setChecked(), so checking the action during a switch does not call back here.
    connect(action, &QAction::triggered, this, [this, index] { setSelectedTabViewItemIndex(index); });
    m_items.append({viewController, label, action});
    // The first page added becomes the selection directly, without a transition or a signal.
    if (m_selectedIndex < 0) {
        m_selectedIndex = index;
        action->setChecked(true);
        m_stack->setCurrentWidget(viewController);
    }
}

QWidget* AnimatedFrameTabViewController::tabViewItemViewController(int index) const
{
    // Null for an index out of range, and for a page that has since been deleted.
    return index >= 0 && index < m_items.size() ? m_items[index].viewController.data() : nullptr;
}

QString AnimatedFrameTabViewController::tabViewItemLabel(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index].label : QString();
}

void AnimatedFrameTabViewController::setSelectedTabViewItemIndex(int index)
{
    if (index < 0 || index >= m_items.size() || index == m_selectedIndex)
        return;
    QWidget* from = tabViewItemViewController(m_selectedIndex);
    QWidget* to = m_items[index].viewController;
    m_selectedIndex = index;
    m_items[index].toolBarAction->setChecked(true);
    // For a deleted page the selection and the tool bar still move; only the change of page is
    // dropped.
    if (!to)
        return;
    if (!m_viewLoaded || !from) {
        m_stack->setCurrentWidget(to);
        return;
    }
    // Runs the earlier switch's completion before the new one starts. A listener that reads the
    // selection during that signal already sees the new index.
    finishRunningTransition();
    transition(from, to, m_transitionOptions, [this] { emit tabTransitionFinished(); });
}

void AnimatedFrameTabViewController::setTabStyle(TabStyle style)
{
    m_tabStyle = style;
    m_toolBar->setVisible(style == TabStyle::toolbar);
}

void AnimatedFrameTabViewController::loadViewIfNeeded()
{
    if (m_viewLoaded)
        return;
    // Set before the call, so that a polish or show event arriving while the view loads does not
    // load it twice.
    m_viewLoaded = true;
    viewDidLoad();
}

void AnimatedFrameTabViewController::viewDidLoad()
{
    // Replaces a tab style set before loading, as the next line does the transition options;
    // callers wanting others set them afterwards.
    setTabStyle(TabStyle::unspecified);
    m_transitionOptions = TransitionOption::crossfade;
    if (QWidget* selected = tabViewItemViewController(m_selectedIndex)) {
        const QSize fitting = fittingSize(selected);
        // From here the constraints hold values, which is what lets setConstraints() and
        // applyConstraints() take effect.
        m_heightConstraint = fitting.height();
        m_widthConstraint = fitting.width();
        setConstraints(QSizeF(fitting));
    }
}

void AnimatedFrameTabViewController::transition(QWidget*, QWidget* to, TransitionOptions options,
                                                std::function<void()> completion)
{
    // No resize here: the constraints keep their size, and the stage departs from it only as far
    // as the new page's limits demand.
    if (options.testFlag(TransitionOption::allowUserInteraction)) {
        m_stack->setCurrentWidget(to);
        applyConstraints();
        // A page left transparent by an earlier switch shows whole.
        platform::setViewAlpha(to, 1.0);
        if (completion)
            completion();
        return;
    }
    const QSizeF target(fittingSize(to));
    // The new page is current from the start, so the old one disappears at once; with a crossfade
    // the stage resizes around a transparent page.
    m_stack->setCurrentWidget(to);
    applyConstraints();
    if (options.testFlag(TransitionOption::crossfade))
        platform::setViewAlpha(to, 0.0);

    ++m_transition;
    m_incoming = to;
    // The wrapper is never empty, even without a completion, because a non-empty
    // m_transitionCompletion also marks a transition as running.
    m_transitionCompletion = [completion = std::move(completion)] {
        if (completion)
            completion();
    };
    // A dimension without a constraint starts at its target and so does not move.
    m_resize->setStartValue(QSizeF(m_widthConstraint.value_or(target.width()), m_heightConstraint.value_or(target.height())));
    m_resize->setEndValue(target);
    // start() does nothing on an animation already running, so an earlier transition has to be
    // finished before this one begins.
    m_resize->start();
}

void AnimatedFrameTabViewController::resizeFinished()
{
    if (m_heightConstraint || m_widthConstraint)
        setConstraints(m_resize->endValue().toSizeF());
    // The fade starts once the new size has been laid out.
    QTimer::singleShot(0, this, [this, transition = m_transition] {
        // A switch begun or finished since then has changed the number or taken the completion, so
        // this fade is no longer wanted.
        if (transition != m_transition || !m_transitionCompletion)
            return;
        // The page was deleted during the resize: there is nothing to fade, but the completion
        // still has to run.
        if (!m_incoming) {
            finishRunningTransition();
            return;
        }
        platform::animateViewAlpha(m_incoming, 1.0, fadeMilliseconds, QEasingCurve::Linear, [this, transition] {
            if (transition != m_transition)
                return;
            m_incoming.clear();
            // The completion is taken out before it is called, so one that starts another switch
            // does not find this one still running or lose the new completion.
            if (auto done = std::exchange(m_transitionCompletion, {}))
                done();
        });
    });
}

void AnimatedFrameTabViewController::finishRunningTransition()
{
    if (!m_transitionCompletion)
        return;
    // Raising the number disarms a pending fade or its callback. Stopping midway emits no
    // finished() and leaves the constraints where they are: a resize from 400 to 600 stopped at
    // 480 makes the next one start at 480.
    ++m_transition;
    m_resize->stop();
    if (m_incoming)
        platform::setViewAlpha(m_incoming, 1.0);
    m_incoming.clear();
    if (auto done = std::exchange(m_transitionCompletion, {}))
        done();
}

void AnimatedFrameTabViewController::setConstraints(const QSizeF& size)
{
    // Only constraints already holding a value are updated; an unset one stays unset.
    if (m_widthConstraint)
        m_widthConstraint = size.width();
    if (m_heightConstraint)
        m_heightConstraint = size.height();
    applyConstraints();
}

void AnimatedFrameTabViewController::applyConstraints()
{
    if (!m_widthConstraint && !m_heightConstraint)
        return;
    // Animated sizes are fractional, so 412.6 becomes 413. The page's limits below alter only this
    // local size: a constraint of 300 under a minimum of 350 gives a stage of 350 and stays 300.
    QSize size(int(std::lround(m_widthConstraint.value_or(m_stage->width()))),
               int(std::lround(m_heightConstraint.value_or(m_stage->height()))));
    // The constraints give way to a size the page insists on (its minimum and maximum).
    if (QWidget* page = m_stack->currentWidget())
        size = size.expandedTo(page->minimumSize()).boundedTo(page->maximumSize());
    // Skipped when both limits already hold, so that a request which changes nothing causes no
    // further layout.
    if (m_stage->minimumSize() != size || m_stage->maximumSize() != size)
        m_stage->setFixedSize(size);
}

bool AnimatedFrameTabViewController::eventFilter(QObject* watched, QEvent* event)
{
    // A page that changed the size it insists on asks its stage for a new layout.
    if (watched == m_stage && event->type() == QEvent::LayoutRequest)
        applyConstraints();
    // The event is passed on, so the stage still does its own layout.
    return QWidget::eventFilter(watched, event);
}

bool AnimatedFrameTabViewController::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // Polish normally comes before the first show, so the stage has its size by the time the
    // window appears; show covers the case where it has not loaded yet.
    if (event->type() == QEvent::Polish || event->type() == QEvent::Show)
        loadViewIfNeeded();
    return handled;
}

} // namespace lumivast
