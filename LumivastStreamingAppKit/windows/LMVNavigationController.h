#pragma once

#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/windowing/TabViewController.h"
#include "LumivastStreamingAppKit/widgets/LMVNavigationContainerViewController.h"

#include <QPointer>

class QPropertyAnimation;

namespace lumivast {

class LMVNavigationControllerDelegate : public platform::WeaklyReferenced<LMVNavigationControllerDelegate> {
public:
    virtual ~LMVNavigationControllerDelegate() = default;

    // The wrapped controller of the top item is about to be popped.
    virtual void willPop(QWidget* viewController) = 0;
};

// A push/pop stack of LMVNavigationContainerViewController items, bottom first: the top of the
// stack is the last tab item, and the selected one. Changes of the selection slide:
//  - slideLeft (forward): the new item comes in from the right over the old one;
//  - slideRight (backward): the old item leaves to the right, uncovering the new one.
// The moving item casts a black shadow (blur radius 8, opacity 0.5) while it slides; the slide
// takes slideDurationMs, easing in and out. Other options switch at once.
//
// Built only with a root item; popViewController() serves items placed above it. Main thread
// only.
class LMVNavigationController : public platform::TabViewController, public LMVNavigationContainerViewControllerDelegate {
    Q_OBJECT
public:
    static constexpr int slideDurationMs = 250;
    // The popped item leaves the stack this long after the pop, once its slide has finished.
    static constexpr double popRemovalDelaySeconds = 0.25;
    static constexpr qreal slideShadowBlurRadius = 8.0;
    static constexpr qreal slideShadowOpacity = 0.5;

    // With a root controller: one item, a container at position 0 wrapping it with this stack
    // as its delegate. Without: no items. The transition options are slideLeft, no delegate.
    explicit LMVNavigationController(QWidget* rootViewController = nullptr, QWidget* parent = nullptr);
    ~LMVNavigationController() override;

    // Held weakly; none at first. Popping works without one.
    LMVNavigationControllerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(platform::WeakReference<LMVNavigationControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    // The last item when it is a container; none without items.
    LMVNavigationContainerViewController* topContainer() const;

    // The transition options become slideRight, and stay so. With two items or more and a top
    // container that wraps a controller: the delegate hears willPop() with that controller, a
    // Poppable controller is told willBePopped(), the item below the top is selected (the slide
    // starts) and, popRemovalDelaySeconds later, the items become those below the popped one,
    // which releases it. The root is never popped; otherwise nothing but the options changes.
    void popViewController();

    // Pops, whichever container asks.
    void containerDidRequestPop(LMVNavigationContainerViewController& container) override;

protected:
    void transition(QWidget* from, QWidget* to, TransitionOptions options, std::function<void()> completion) override;
    void finishTransition() override;

private:
    platform::WeakReference<LMVNavigationControllerDelegate> m_delegate;
    QPointer<QPropertyAnimation> m_slide;
};

} // namespace lumivast
