#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace lumivast {

// A Tab stop, in a window that keeps the keyboard, for a control that lies where the keyboard
// never goes: in a window of its own that must not take it (the controls over a native video,
// a control bar that comes with the pointer), or in a panel hidden until it is wanted. The stand-in
// is a widget of no size in its host; the keyboard stays in the host's window, so the window's
// shortcuts keep working, and the focus ring goes around the control.
//
// While the stand-in has the keyboard, Space, Return and Enter click a button, and the arrows,
// Page Up and Down, Home and End go to a slider; any other key goes on to the host. It keeps only
// the keyboard the user brought (Tab, Shift+Tab, and the window coming back to where they left
// it): one handed to it because it comes first in a window or page that came to the front is let
// go at once, as nothing shows it. Main thread only.
class KeyboardStandIn : public QWidget {
    Q_OBJECT
public:
    // The control it stands for, looked up whenever it is needed: one that is made later (a bar
    // that comes and goes) has none in between.
    using ControlSource = std::function<QWidget*()>;

    KeyboardStandIn(ControlSource control, QWidget* host);

    QWidget* control() const;
    // Whether the user brought the keyboard here (see above); false once it left.
    bool hasKeyboard() const { return hasFocus() && m_broughtHere; }
    // Whether Tab stops here.
    void setReachable(bool reachable);
    bool isReachable() const;

signals:
    // The user brought the keyboard here.
    void keyboardArrived();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    // Takes the key, as the control does; false for keys it leaves to the host.
    bool deliver(QKeyEvent* event);

    ControlSource m_control;
    bool m_broughtHere = false;
};

// The stand-ins of one panel's controls, in Tab order after one another. A control counts as
// reachable while it is enabled, not hidden within its panel (a panel that fades out as a whole
// keeps its controls reachable, and the keyboard brings it back) and the panel's own condition
// holds; refresh() applies that after a change the group cannot see (the condition), and the
// group follows its controls being shown, hidden, enabled or disabled itself.
//
// keyboardEntered() fires each time the user brings the keyboard to one of the stand-ins (the
// panel should show), keyboardLeft() when it goes out of the group (not for a while in another
// window: it comes back with the window). A press of the pointer
// on the panel or one of its controls takes the keyboard from the group (dropKeyboard()): the
// controls take no keyboard from a click, and a key pressed after one must not act on a control
// the keyboard was at before, where no ring shows it any more. Main thread only.
class KeyboardStandIns : public QObject {
    Q_OBJECT
public:
    using Condition = std::function<bool()>;

    // `panel` is what the controls are shown in; the stand-ins are made in `host`, in this order.
    KeyboardStandIns(QWidget* host, QWidget* panel, const QList<QWidget*>& controls, Condition condition = {});
    // The same for controls looked up when needed (see KeyboardStandIn::ControlSource); `panel`
    // may be none then, and a control that is not there counts as reachable while the condition
    // holds, so that the keyboard can ask for it.
    KeyboardStandIns(QWidget* host, const QList<KeyboardStandIn::ControlSource>& controls, Condition condition);
    ~KeyboardStandIns() override;

    const QList<QPointer<KeyboardStandIn>>& standIns() const { return m_standIns; }
    // The stand-in of the control; none when it has none.
    KeyboardStandIn* standIn(const QWidget* control) const;
    // Whether one of the stand-ins has the keyboard.
    bool hasKeyboard() const;
    // The control the keyboard is at; none while it is elsewhere.
    QWidget* focusedControl() const;

    void setPanel(QWidget* panel);
    void refresh();
    // When one of the stand-ins has the keyboard, nothing in the window has it any more.
    void dropKeyboard();

signals:
    void keyboardEntered();
    void keyboardLeft();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void make(QWidget* host, const QList<KeyboardStandIn::ControlSource>& controls);
    bool isReachable(const KeyboardStandIn& standIn) const;
    void focusChanged(QWidget* old, QWidget* now);
    void watchControls();
    void keyboardArrived();

    QList<QPointer<KeyboardStandIn>> m_standIns;
    QPointer<QWidget> m_panel;
    Condition m_condition;
    QList<QPointer<QWidget>> m_watched;
    bool m_refreshPending = false;
    // The controls are looked up when needed, and may be missing.
    bool m_controlsComeAndGo = false;
    // One of the stand-ins has the keyboard the user brought.
    bool m_hasKeyboard = false;
};

} // namespace lumivast
