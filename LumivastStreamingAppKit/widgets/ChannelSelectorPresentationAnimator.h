#pragma once

#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/windowing/OwnedWidget.h"

#include <QMargins>
#include <QWidget>

#include <optional>

namespace lumivast {

// Told about a presentation made by a ChannelSelectorPresentationAnimator (the channel
// selector's router refreshes its toolbar from the controller that becomes visible).
class PresentationAnimatorDelegate : public platform::WeaklyReferenced<PresentationAnimatorDelegate> {
public:
    virtual ~PresentationAnimatorDelegate() = default;

    // The presented controller has been laid over the presenting one.
    virtual void presentationAnimatorDidPresent(QWidget* presentedController) = 0;
    // A dismissal has started; the presenting controller becomes visible again.
    virtual void presentationAnimatorWillDismiss(QWidget* presentingController) = 0;
};

// A screen presented over a page of the channel selector that Escape closes as its own Cancel
// or Close does: Escape anywhere in the selector goes to the screen in front before the
// selector itself closes.
class EscapeDismissable {
public:
    virtual ~EscapeDismissable() = default;
    // Closes the screen; false when it stays, and Escape goes on to what lies under it.
    virtual bool dismissOnEscape() = 0;
};

// Edge insets, in the desktop's order: top, left, bottom, right.
struct PresentationInsets {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    bool operator==(const PresentationInsets&) const = default;
};

// Presents a controller over another inside the same window, on a dimmed background, instead
// of in a sheet of its own. One animator serves one presentation.
//
// Presentation: the background - black at alpha 0.6, covering the presenting controller and
// following its size, swallowing the clicks that land on it - is laid over the presenting
// controller; the presented controller fills it less the insets (the given ones, or top 2 and
// bottom 68); the background and with it the presented controller fade in from alpha 0 over
// 0.25 s; the delegate hears of the presented controller at once.
//
// Dismissal: the delegate hears of the presenting controller at once; the background fades out
// over 0.25 s and then leaves, the presented controller with it (taken out of the background,
// hidden, and left to whoever owns it). Main thread only.
class ChannelSelectorPresentationAnimator {
public:
    ChannelSelectorPresentationAnimator(std::optional<PresentationInsets> insets,
                                        platform::WeakReference<PresentationAnimatorDelegate> delegate);
    ~ChannelSelectorPresentationAnimator();
    ChannelSelectorPresentationAnimator(const ChannelSelectorPresentationAnimator&) = delete;
    ChannelSelectorPresentationAnimator& operator=(const ChannelSelectorPresentationAnimator&) = delete;

    void animatePresentation(QWidget* presented, QWidget* presenting);
    void animateDismissal(QWidget* presented, QWidget* presenting);

    // The dimmed background, once made.
    QWidget* backgroundView() const { return m_backgroundView.get(); }
    std::optional<PresentationInsets> insets() const { return m_insets; }

    static constexpr PresentationInsets defaultInsets{2, 0, 68, 0};
    static constexpr int fadeMilliseconds = 250;

    // The controller presented last inside `window` whose dismissal has not begun; none when
    // nothing stands presented there.
    static QWidget* frontmostPresentedController(const QWidget* window);

private:
    class PresentationBackgroundView;

    platform::OwnedWidget<QWidget> m_backgroundView;
    std::optional<PresentationInsets> m_insets;
    platform::WeakReference<PresentationAnimatorDelegate> m_delegate;
};

} // namespace lumivast
