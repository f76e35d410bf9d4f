/*
 * Hands out a grid's items, headers and footers, taking one that was put away earlier before it
 * calls a factory. An identifier must have its factory registered before the first request for it.
 * The identifier is written on a view when it is made and read again when the view is enqueued, so
 * that later requests look in the list where it waits. Items also get mouse tracking and the event
 * filter; headers and footers get neither.
 */
#include "LumivastStreamingAppKit/platform/grid/CollectionViewReusePool.h"

#include "LumivastStreamingAppKit/platform/grid/CollectionViewItem.h"

#include <QWidget>

namespace lumivast::platform {

namespace {

// Takes from the end, so the view put away last returns first. A view destroyed while it waited
// has left a null QPointer, which is dropped as the search goes on.
template <typename View>
View* takeWaiting(QList<QPointer<View>>& waiting)
{
    while (!waiting.isEmpty()) {
        if (View* view = waiting.takeLast()) {
            view->prepareForReuse();
            return view;
        }
    }
    return nullptr;
}

// The search for children is recursive but reaches only parts that exist now, so an item's factory
// should have built them already.
void followPointerThroughout(QWidget* widget)
{
    widget->setMouseTracking(true);
    for (QWidget* part : widget->findChildren<QWidget*>())
        part->setMouseTracking(true);
}

} // namespace

CollectionViewReusePool::CollectionViewReusePool(QWidget* viewport, QObject* itemEventFilter)
    : m_viewport(viewport), m_itemEventFilter(itemEventFilter)
{
}

void CollectionViewReusePool::registerItem(const QString& identifier, ItemFactory factory)
{
    // Registering an identifier again replaces the factory only: views the old one made stay in
    // the waiting list and are still handed out.
    m_itemFactories.insert(identifier, std::move(factory));
}

void CollectionViewReusePool::registerSupplementaryView(SupplementaryElementKind kind, const QString& identifier,
                                                        SupplementaryViewFactory factory)
{
    m_supplementaryFactories.insert({int(kind), identifier}, std::move(factory));
}

CollectionViewItem* CollectionViewReusePool::makeItem(const QString& identifier)
{
    if (CollectionViewItem* item = takeWaiting(m_reusableItems[identifier]))
        return item;
    const auto factory = m_itemFactories.constFind(identifier);
    if (factory == m_itemFactories.cend())
        qFatal("No grid item is registered under \"%s\"", qPrintable(identifier));
    CollectionViewItem* item = (*factory)();
    item->m_reuseIdentifier = identifier;
    // A widget given a new parent becomes hidden, just as enqueue() leaves a waiting one, so in
    // both cases showing it is up to the caller.
    item->setParent(m_viewport);
    // Moves without a button reach an item only while it tracks the pointer, and pass through a
    // part of it only while that part does: one that does not ends them there, and the grid would
    // not know where the pointer is (a poster's card covers nearly all of its tile).
    followPointerThroughout(item);
    item->installEventFilter(m_itemEventFilter);
    return item;
}

CollectionReusableView* CollectionViewReusePool::makeSupplementaryView(SupplementaryElementKind kind, const QString& identifier)
{
    if (CollectionReusableView* view = takeWaiting(m_reusableSupplementaryViews[{int(kind), identifier}]))
        return view;
    const auto factory = m_supplementaryFactories.constFind({int(kind), identifier});
    if (factory == m_supplementaryFactories.cend())
        qFatal("No grid header or footer is registered under \"%s\"", qPrintable(identifier));
    CollectionReusableView* view = (*factory)();
    view->m_reuseIdentifier = identifier;
    view->setParent(m_viewport);
    return view;
}

void CollectionViewReusePool::enqueue(CollectionViewItem* item)
{
    item->hide();
    m_reusableItems[item->reuseIdentifier()].append(item);
}

void CollectionViewReusePool::enqueue(CollectionReusableView* view)
{
    view->hide();
    // The view's own kind is half of the key: it has to equal the kind the view is requested with,
    // or makeSupplementaryView() will not find it here.
    m_reusableSupplementaryViews[{view->m_kind, view->reuseIdentifier()}].append(view);
}

} // namespace lumivast::platform
