#pragma once

#include "LumivastStreamingAppKit/platform/grid/CollectionViewLayoutAttributes.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class QObject;
class QWidget;

namespace lumivast::platform {

class CollectionReusableView;
class CollectionViewItem;

// Makes a grid's items, headers and footers by identifier and keeps those that left the view
// until the grid asks for one of the same identifier again, so that scrolling makes no widgets.
// Every view it makes is a child of the grid's viewport. Main thread only.
class CollectionViewReusePool {
public:
    using ItemFactory = std::function<CollectionViewItem*()>;
    using SupplementaryViewFactory = std::function<CollectionReusableView*()>;

    // New items track the pointer and send their events through `itemEventFilter` first.
    CollectionViewReusePool(QWidget* viewport, QObject* itemEventFilter);

    void registerItem(const QString& identifier, ItemFactory factory);
    void registerSupplementaryView(SupplementaryElementKind kind, const QString& identifier, SupplementaryViewFactory factory);

    // A view waiting for reuse (prepareForReuse() already run) or a new one. An identifier that
    // was never registered is a programming error: the process stops.
    CollectionViewItem* makeItem(const QString& identifier);
    CollectionReusableView* makeSupplementaryView(SupplementaryElementKind kind, const QString& identifier);

    // Hides the view and keeps it for the next request of its identifier.
    void enqueue(CollectionViewItem* item);
    void enqueue(CollectionReusableView* view);

private:
    QWidget* m_viewport;
    QObject* m_itemEventFilter;
    QHash<QString, ItemFactory> m_itemFactories;
    QHash<std::pair<int, QString>, SupplementaryViewFactory> m_supplementaryFactories;
    QHash<QString, QList<QPointer<CollectionViewItem>>> m_reusableItems;
    QHash<std::pair<int, QString>, QList<QPointer<CollectionReusableView>>> m_reusableSupplementaryViews;
};

} // namespace lumivast::platform
