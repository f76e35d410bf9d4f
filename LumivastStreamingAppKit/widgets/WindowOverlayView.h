#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QPropertyAnimation;

namespace lumivast {

enum class WindowOverlayType { regular, pip };

// A veil over a window's content that shows the content is elsewhere or out of reach, and turns
// a click into onClick.
// - regular: black at alpha 0.7. It lets the pointer through: every mouse press anywhere in its
//   window (any button) calls onClick once and still reaches the widget under the pointer.
//   Presses in other windows are ignored.
// - pip: a dark translucent veil (grey 30 at alpha 0.8; the desktop's blur has no counterpart).
//   It takes the clicks made on it (left button pressed and released on it) and calls onClick
//   for each.
//
// An owner: creates it with a frame and a type, calls setupAppearance(), adds it to its window
// (or makes it the window's content), sets onClick, calls installClickHandling(). To dismiss:
// removeMouseDownMonitor() or removeClickRecognizer(), then animateAlpha(0, ...) with a
// completion that calls removeAfterFade(). The window owns the overlay as its Qt parent, so
// other owners hold it with a QPointer. On destruction it writes "[Window] deinit window
// overlay" to standard output.
class WindowOverlayView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal alpha READ alpha WRITE setAlpha)
public:
    WindowOverlayView(const QRect& frame, WindowOverlayType overlayType, QWidget* parent = nullptr);
    ~WindowOverlayView() override;

    WindowOverlayType overlayType() const { return m_overlayType; }

    std::function<void(WindowOverlayView&)> onClick;

    // Builds the look, fully transparent (alpha 0).
    void setupAppearance();

    // Starts listening for clicks and fades in. A regular overlay listens to the window it is in
    // at this moment; one that is not in a window yet never calls onClick.
    void installClickHandling();
    // A part of the same window laid over a regular overlay (a panel shown inside the window where
    // it cannot be a window of its own): presses on it, while it shows, are its own and call
    // nothing.
    void setSparedView(QWidget* view) { m_sparedView = view; }

    // Fades to the alpha over 0.1 s, easing in; the completion runs at the end (never when the
    // overlay is destroyed first, or when another fade replaces this one).
    void animateAlpha(qreal alpha, std::function<void()> completion = {});

    // Takes the overlay out of its window and deletes it once control returns to the event loop.
    void removeAfterFade();

    // Stop the click handling of a regular or a pip overlay; calling them again is harmless.
    void removeMouseDownMonitor();
    void removeClickRecognizer();

    qreal alpha() const { return m_alpha; }
    void setAlpha(qreal alpha);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void handleClick();

    const WindowOverlayType m_overlayType;
    qreal m_alpha = 1.0;
    bool m_appearanceReady = false;
    QPointer<QWidget> m_monitoredWindow;
    QPointer<QWidget> m_sparedView;
    bool m_clickRecognizerInstalled = false;
    bool m_pressedOnOverlay = false;
    QPropertyAnimation* m_fade;
    std::function<void()> m_fadeCompletion;
};

} // namespace lumivast
