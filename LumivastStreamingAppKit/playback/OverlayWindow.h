#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QWidget>
#include <QWindow>

namespace lumivast {

// Keeps a widget (the overlay) in a window of its own over a part of another widget (the host),
// for a host whose picture a native child window draws, which widgets of the same top-level
// window cannot cover. The overlay is frameless, transient for the host's window and never takes
// the keyboard (keys still reach the host's window); it is shaped to the overlay's controls,
// each on the window's background a little beyond its edges, so the host shows between them, and it follows the host's window as it moves, resizes,
// is minimized, hidden or closed, and the host as it is hidden (another tab in front). Made
// while the host's window may not exist yet. A child of the host; the window and the overlay
// in it go with it. Main thread only.
class OverlayWindow : public QObject {
    Q_OBJECT

public:
    OverlayWindow(QWidget* overlay, QWidget* host);
    ~OverlayWindow() override;

    QWidget* overlay() const { return m_overlay; }
    // The window that holds the overlay.
    QWidget* window() const { return m_window; }
    // Where the overlay goes, in the host's coordinates.
    void setGeometry(const QRect& inHost);
    QRect geometry() const { return m_geometry; }
    // Whether the overlay shows whenever the host does.
    void setShown(bool shown);
    bool isShown() const { return m_shown; }
    // The window's shape as last set, in the window's coordinates.
    QRegion shape() const { return m_shape; }
    // The overlay's shown controls (the widgets in it that hold no others), each grown by
    // controlMargin, in the overlay's coordinates.
    static QRegion controlsShape(const QWidget* overlay);
    static constexpr int controlMargin = 2;

signals:
    // The pointer moved over the overlay.
    void pointerMoved();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attachToHostWindow();
    void place();
    void updateVisibility();
    void scheduleReshape();
    void reshape();

    QWidget* m_window;
    QPointer<QWidget> m_overlay;
    QPointer<QWidget> m_host;
    QPointer<QWidget> m_hostWindow;
    QPointer<QWindow> m_windowHandle;
    QRect m_geometry;
    QRegion m_shape;
    bool m_shown = false;
    bool m_reshapePending = false;
};

} // namespace lumivast
