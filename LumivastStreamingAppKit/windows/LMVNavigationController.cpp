/*
 * Keeps pages in a stack and slides between them when the selected one changes. A pop announces
 * itself to the delegate and the page, selects the page beneath, which starts the slide, and
 * shortens the item list after a delay. The running slide is tracked in m_slide so that it can be
 * jumped to its end or discarded with the controller. Completion hangs on the animation stopping,
 * not on its last frame.
 */
#include "LumivastStreamingAppKit/windows/LMVNavigationController.h"

#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/platform/windowing/TimingFunction.h"
#include "LumivastStreamingAppKit/web/WebPage.h"
#include "LumivastStreamingAppKit/widgets/style/Palette.h"

#include <QGraphicsDropShadowEffect>
#include <QPropertyAnimation>

namespace lumivast {

LMVNavigationController::LMVNavigationController(QWidget* rootViewController, QWidget* parent)
    : platform::TabViewController(parent)
{
    setTransitionOptions(TransitionOption::slideLeft);
    if (!rootViewController)
        return;
    auto* root = new LMVNavigationContainerViewController(rootViewController, 0);
    root->setDelegate(LMVNavigationContainerViewControllerDelegate::weakReference());
    setTabViewItems({root});
}

LMVNavigationController::~LMVNavigationController()
{
    // A slide still running would otherwise complete while the pages are being deleted.
    if (m_slide) {
        // Deleting a running animation reports a change to Stopped, which the handler made in
        // transition() would take for the end of the slide, so it is disconnected first.
        disconnect(m_slide, nullptr, this, nullptr);
        delete m_slide.data();
    }
}

LMVNavigationContainerViewController* LMVNavigationController::topContainer() const
{
    const QList<QWidget*> items = tabViewItems();
    return items.isEmpty() ? nullptr : qobject_cast<LMVNavigationContainerViewController*>(items.back());
}

void LMVNavigationController::popViewController()
{
    setTransitionOptions(TransitionOption::slideRight);
    const QList<QWidget*> items = tabViewItems();
    if (items.size() < 2)
        return;
    LMVNavigationContainerViewController* top = topContainer();
    QWidget* wrapped = top ? top->wrappedViewController() : nullptr;
    if (!wrapped)
        return;
    // Both notices go out while the page is still selected and in the stack.
    if (LMVNavigationControllerDelegate* delegate = m_delegate.get())
        delegate->willPop(wrapped);
    if (auto* poppable = dynamic_cast<Poppable*>(wrapped))
        poppable->willBePopped();
    // The index comes from the list read above: with three items the top is 2 and index 1 is
    // selected, while items 0 and 1 go into the remaining list.
    setSelectedTabViewItemIndex(int(items.size()) - 2);

    QList<QPointer<QWidget>> remaining;
    for (qsizetype i = 0; i + 1 < items.size(); ++i)
        remaining << items.at(i);
    // The controller or a page may be deleted during the delay, so the task holds guarded pointers
    // and skips what is gone.
    QPointer<LMVNavigationController> self(this);
    // The popped item stays until its slide has finished.
    platform::MainQueue::asyncAfter(popRemovalDelaySeconds, [self, remaining] {
        if (!self)
            return;
        QList<QWidget*> pages;
        for (const QPointer<QWidget>& page : remaining) {
            if (page)
                pages << page.data();
        }
        self->setTabViewItems(pages);
    });
}

void LMVNavigationController::containerDidRequestPop(LMVNavigationContainerViewController&)
{
    popViewController();
}

// Going forward, the new page moves in over the old one; going backward, the old page moves away
// and the new one lies still beneath it. Forward wins if both options are set, and without a
// direction or a parent widget the base class does the switch.
void LMVNavigationController::transition(QWidget* from, QWidget* to, TransitionOptions options, std::function<void()> completion)
{
    const bool forward = options.testFlag(TransitionOption::slideLeft);
    const bool backward = options.testFlag(TransitionOption::slideRight);
    QWidget* stage = from->parentWidget();
    if ((!forward && !backward) || !stage) {
        platform::TabViewController::transition(from, to, options, std::move(completion));
        return;
    }
    const QRect bounds = stage->rect();
    // For a stage 800 wide this starts at x = 800, just outside the visible area.
    const QRect offToTheRight = bounds.translated(bounds.width(), 0);
    QWidget* moving = nullptr;
    QRect target;
    if (forward) {
        to->setGeometry(offToTheRight);
        to->show();
        to->raise();
        moving = to;
        target = bounds;
    } else {
        from->setGeometry(bounds);
        to->setGeometry(bounds);
        to->show();
        // The leaving page has to stay in front, or the new one would cover it at once instead of
        // being uncovered.
        to->stackUnder(from);
        moving = from;
        target = offToTheRight;
    }

    auto* shadow = new QGraphicsDropShadowEffect;
    shadow->setBlurRadius(slideShadowBlurRadius);
    shadow->setColor(style::withAlpha(style::palette::shadow(), slideShadowOpacity));
    shadow->setOffset(0, 3);
    moving->setGraphicsEffect(shadow);

    // No start value is set, so the slide begins at the geometry the moving page has when started;
    // the page must be placed before that.
    auto* slide = new QPropertyAnimation(moving, "geometry", this);
    slide->setDuration(slideDurationMs);
    slide->setEasingCurve(platform::TimingFunction::easeInEaseOut());
    slide->setEndValue(target);
    m_slide = slide;
    QPointer<QWidget> outgoing(from);
    QPointer<QWidget> movingView(moving);
    // Stopped also covers a slide whose page Qt deleted on the way: the switch still completes.
    connect(slide, &QAbstractAnimation::stateChanged, this,
            [outgoing, movingView, completion = std::move(completion)](QAbstractAnimation::State state) {
                if (state != QAbstractAnimation::Stopped)
                    return;
                // Removing the effect also deletes it, since the widget owns the effect it was
                // given.
                if (movingView)
                    movingView->setGraphicsEffect(nullptr);
                if (outgoing)
                    outgoing->hide();
                if (completion)
                    completion();
            });
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void LMVNavigationController::finishTransition()
{
    // Reaching the total duration puts the page at its target and stops the animation, so the
    // handler above runs its clean-up and completion before this returns.
    if (m_slide)
        m_slide->setCurrentTime(m_slide->totalDuration());
}

} // namespace lumivast
