/*
 * Checks that a weak reference follows the lifetime of its object without owning it. References
 * are taken from live listeners, the listeners are destroyed through a parented widget, a shared
 * pointer or a unique pointer, and the references must then read as empty.
 */
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <memory>

using lumivast::platform::WeaklyReferenced;
using lumivast::platform::WeakReference;

namespace {

class Listener : public WeaklyReferenced<Listener> {
public:
    virtual ~Listener() = default;
    int value = 0;
};

// The interface is not the first base, as with a Qt widget that implements it.
class WidgetListener : public QWidget, public Listener {
public:
    using QWidget::QWidget;
};

TEST(WeakReference, emptiesWhenItsObjectGoesWhoeverOwnsIt)
{
    WeakReference<Listener> none;
    EXPECT_FALSE(none);
    EXPECT_EQ(none.get(), nullptr);

    QWidget parent;
    auto* widget = new WidgetListener(&parent);
    const WeakReference<Listener> toWidget = widget->weakReference();
    EXPECT_EQ(toWidget.get(), static_cast<Listener*>(widget));
    // Deleting a child detaches it from its parent, so parent does not delete it again.
    delete widget;
    EXPECT_FALSE(toWidget);

    auto shared = std::make_shared<Listener>();
    const WeakReference<Listener> toShared = shared->weakReference();
    EXPECT_EQ(toShared, shared->weakReference());
    shared.reset();
    // An emptied reference equals one that was never set.
    EXPECT_EQ(toShared, none);
}

TEST(WeakReference, aCopyIsAnotherObject)
{
    auto original = std::make_unique<Listener>();
    original->value = 7;
    // Copies by construction and by assignment: the value carries over, but references to the copy
    // must not lead to the original.
    auto copy = std::make_unique<Listener>(*original);
    *copy = *original;
    const WeakReference<Listener> toOriginal = original->weakReference();
    const WeakReference<Listener> toCopy = copy->weakReference();
    EXPECT_EQ(toCopy.get(), copy.get());
    EXPECT_EQ(toCopy.get()->value, 7);
    original.reset();
    EXPECT_FALSE(toOriginal);
    EXPECT_TRUE(toCopy);
}

} // namespace
