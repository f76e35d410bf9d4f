/*
 * Keeps parent and presenter links between widgets that act as controllers, in a small record
 * object stored among each controller's own QObject children. Adding a child or presenting a
 * controller creates the record on demand; the lookups read it and treat a missing one as no link.
 * Presenting also stores the animator, which dismissal later takes from the same record.
 */
#include "LumivastStreamingAppKit/widgets/ViewControllerContainment.h"

#include <QLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace lumivast {

namespace {

// What a controller knows of its parent and its presenter; a child of the controller.
class ViewControllerRecord : public QObject {
public:
    using QObject::QObject;
    // Weak pointers: a parent or presenter deleted first reads as null here instead of dangling.
    QPointer<QWidget> parentController;
    QPointer<QWidget> presentingController;
    std::shared_ptr<ChannelSelectorPresentationAnimator> animator;
};

ViewControllerRecord* recordOf(const QWidget* controller)
{
    if (!controller)
        return nullptr;
    // Not findChild(): without its own meta-object a record would match any child object.
    for (QObject* child : controller->children()) {
        if (auto* record = dynamic_cast<ViewControllerRecord*>(child))
            return record;
    }
    return nullptr;
}

ViewControllerRecord* makeRecord(QWidget* controller)
{
    // Reuses the existing record, so being added to a parent and being presented share one and
    // neither erases the other's link.
    ViewControllerRecord* record = recordOf(controller);
    return record ? record : new ViewControllerRecord(controller);
}

} // namespace

void addFillingSubview(QWidget* container, QWidget* view)
{
    if (!container || !view)
        return;
    QLayout* layout = container->layout();
    // A layout already on the container is reused with its own margins and spacing; only a new one
    // is set to zero.
    if (!layout) {
        layout = new QVBoxLayout(container);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    layout->addWidget(view);
    view->show();
}

void addChildViewController(QWidget* parent, QWidget* child, QWidget* container)
{
    if (!parent || !child)
        return;
    makeRecord(child)->parentController = parent;
    addFillingSubview(container ? container : parent, child);
}

QWidget* parentViewController(const QWidget* child)
{
    // A record made only by a presentation has no parent controller, so the search falls through
    // to the widget tree.
    if (const ViewControllerRecord* record = recordOf(child); record && record->parentController)
        return record->parentController;
    return child && !child->isWindow() ? child->parentWidget() : nullptr;
}

QList<QWidget*> childViewControllers(const QWidget* parent)
{
    QList<QWidget*> children;
    if (!parent)
        return children;
    // The search covers all depths, because a child may sit inside a container view; comparing the
    // recorded parent then drops grandchildren.
    for (QWidget* widget : parent->findChildren<QWidget*>()) {
        if (const ViewControllerRecord* record = recordOf(widget); record && record->parentController == parent)
            children.append(widget);
    }
    return children;
}

void presentViewController(QWidget* presented, QWidget* presenting, std::shared_ptr<ChannelSelectorPresentationAnimator> animator)
{
    if (!presented || !presenting || !animator)
        return;
    ViewControllerRecord* record = makeRecord(presented);
    record->presentingController = presenting;
    record->animator = std::move(animator);
    // Kept: the delegate hears of the presentation from inside the call.
    const std::shared_ptr<ChannelSelectorPresentationAnimator> running = record->animator;
    running->animatePresentation(presented, presenting);
}

QWidget* presentingViewController(const QWidget* presented)
{
    const ViewControllerRecord* record = recordOf(presented);
    return record ? record->presentingController.data() : nullptr;
}

void dismissViewController(QWidget* presented)
{
    ViewControllerRecord* record = recordOf(presented);
    if (!record || !record->presentingController || !record->animator)
        return;
    // Cleared before the animator runs, so a second dismissal during the fade returns early and
    // presentingViewController() already answers none.
    QWidget* presenting = std::exchange(record->presentingController, nullptr);
    const std::shared_ptr<ChannelSelectorPresentationAnimator> animator = record->animator;
    animator->animateDismissal(presented, presenting);
}

} // namespace lumivast
