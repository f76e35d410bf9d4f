#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace lumivast::platform {

// The focus ring: a line in the palette's highlight colour just inside the edge of the widget
// that has the keyboard, shown while the user drives the program by keys and never after a
// click. One tracker for the whole application draws it for every widget, custom-painted or not,
// so no control draws a ring of its own (a grid, which marks its current tile, is the exception).
//
// Keyboard-driven: the last deliberate input was a key that moves or acts (Tab, arrows, Return,
// Enter, Space, Escape, page keys, or any key with Ctrl or Alt, shortcuts included), not a
// mouse press. Typing text into a field changes nothing. Main thread only.
class FocusRing : public QObject {
    Q_OBJECT
public:
    // Starts (and stops) following the application's input; a second install does nothing.
    static void install();
    static void uninstall();
    static bool isInstalled();
    // The tracker while installed, for its signal; null otherwise.
    static FocusRing* instance();

    static bool isKeyboardDriven();
    // The widget the ring is drawn in now; null while none is shown.
    static QWidget* ringedWidget();

    // While `focusable` has the keyboard the ring goes around `target` instead (a frameless
    // field inside the outlined box that is its frame).
    static void setTarget(QWidget* focusable, QWidget* target);
    // Draws the ring again where it belongs now: after a change it does not see (a target set
    // while its widget has the keyboard).
    static void refresh();
    // The ring follows the widget's rounded corners (4 by default).
    static void setCornerRadius(QWidget* widget, qreal radius);
    // The widget shows where its keyboard is itself: no ring around it.
    static void setDrawnByWidget(QWidget* widget);
    static bool isDrawnByWidget(const QWidget* widget);

    // The ring's colour for a widget: its palette's highlight.
    static QColor color(const QWidget* widget);

signals:
    void keyboardDrivenChanged(bool keyboardDriven);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Ring;
    FocusRing();
    ~FocusRing() override;

    void setKeyboardDriven(bool keyboardDriven);
    void update();

    bool m_keyboardDriven = false;
    QPointer<Ring> m_ring;
};

// Gives the keyboard to the control after `from` in its window's Tab order, as Tab would (for a
// key that steps out of a control, Down in a field above a page, say). Nothing when no other
// control takes it.
void focusNextControl(QWidget* from);

} // namespace lumivast::platform
