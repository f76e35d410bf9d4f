#include "LumivastStreamingAppKit/widgets/KeyboardStandIns.h"

#include "LumivastStreamingAppKit/platform/keys/FocusRing.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>
#include <mutex>

namespace lumivast {

namespace {

bool isPlainKey(const QKeyEvent& event)
{
    // The keypad modifier is not tested, so Enter on the keypad still counts as plain; with Ctrl
    // or Shift held a key is left to the host.
    return !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier));
}

bool pressesButton(int key)
{
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool movesSlider(int key)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

// A screen reader meets the stand-in where the keyboard is: it reads and acts on the control it
// stands for, so that the focus it announces is the control the ring goes around.
class KeyboardStandInAccessible : public QAccessibleWidget {
public:
    explicit KeyboardStandInAccessible(KeyboardStandIn* standIn) : QAccessibleWidget(standIn, QAccessible::Client) {}

    QAccessible::Role role() const override
    {
        QAccessibleInterface* control = controlInterface();
        return control ? control->role() : QAccessibleWidget::role();
    }
    QString text(QAccessible::Text kind) const override
    {
        QAccessibleInterface* control = controlInterface();
        return control ? control->text(kind) : QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override
    {
        const QAccessible::State own = QAccessibleWidget::state();
        QAccessibleInterface* control = controlInterface();
        if (!control)
            return own;
        QAccessible::State state = control->state();
        // Where the keyboard is, and whether it can come here, is the stand-in's; what the
        // control is (pressed, checked, enabled) is the control's.
        state.focusable = own.focusable;
        state.focused = own.focused;
        state.invisible = own.invisible || !standIn()->isReachable();
        state.offscreen = false;
        return state;
    }
    QRect rect() const override
    {
        QAccessibleInterface* control = controlInterface();
        return control ? control->rect() : QAccessibleWidget::rect();
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Only the control can have a value: a slider's is handed on, and without a control the
        // answer is none.
        if (type == QAccessible::ValueInterface) {
            QAccessibleInterface* control = controlInterface();
            return control ? control->interface_cast(type) : nullptr;
        }
        return QAccessibleWidget::interface_cast(type);
    }
    QStringList actionNames() const override
    {
        QAccessibleActionInterface* actions = controlActions();
        return actions ? actions->actionNames() : QStringList();
    }
    void doAction(const QString& actionName) override
    {
        if (QAccessibleActionInterface* actions = controlActions())
            actions->doAction(actionName);
    }
    QStringList keyBindingsForAction(const QString& actionName) const override
    {
        QAccessibleActionInterface* actions = controlActions();
        return actions ? actions->keyBindingsForAction(actionName) : QStringList();
    }

private:
    KeyboardStandIn* standIn() const { return static_cast<KeyboardStandIn*>(widget()); }
    QAccessibleInterface* controlInterface() const
    {
        // Looked up on every call and not kept, as the control may have been deleted or made anew
        // since the last one; callers handle null.
        QWidget* control = standIn()->control();
        return control ? QAccessible::queryAccessibleInterface(control) : nullptr;
    }
    QAccessibleActionInterface* controlActions() const
    {
        QAccessibleInterface* control = controlInterface();
        return control ? control->actionInterface() : nullptr;
    }
};

QAccessibleInterface* accessibleStandInFactory(const QString& className, QObject* object)
{
    // Qt asks a factory about other classes too, and null passes the question on. The name comes
    // from the meta-object, so it carries the namespace.
    if (className != QLatin1String(KeyboardStandIn::staticMetaObject.className()))
        return nullptr;
    auto* standIn = qobject_cast<KeyboardStandIn*>(object);
    return standIn ? new KeyboardStandInAccessible(standIn) : nullptr;
}

} // namespace

KeyboardStandIn::KeyboardStandIn(ControlSource control, QWidget* host) : QWidget(host), m_control(std::move(control))
{
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(accessibleStandInFactory); });
    setObjectName(QStringLiteral("keyboardStandIn"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::TabFocus);
    setGeometry(0, 0, 0, 0);
    // Even without a size the widget must be shown: Tab passes over hidden widgets, and a child
    // made after its host was shown starts hidden.
    show();
}

QWidget* KeyboardStandIn::control() const
{
    return m_control ? m_control() : nullptr;
}

void KeyboardStandIn::setReachable(bool reachable)
{
    // Changing the policy does not take away focus already held; refresh() looks after that case.
    setFocusPolicy(reachable ? Qt::TabFocus : Qt::NoFocus);
}

bool KeyboardStandIn::isReachable() const
{
    return focusPolicy() & Qt::TabFocus;
}

void KeyboardStandIn::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    switch (event->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        break;
    // Back with the window, where the user had brought it; a window that comes to the front
    // hands its first Tab stop the keyboard by itself.
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
        if (m_broughtHere)
            break;
        [[fallthrough]];
    default:
        // Once the change that handed it over is through.
        QTimer::singleShot(0, this, [this] {
            // Checked again when the timer fires: by then the focus may have gone elsewhere or
            // come back by Tab.
            if (hasFocus() && !m_broughtHere)
                clearFocus();
        });
        return;
    }
    // Set before the signal, so that hasKeyboard() is already true for its listeners. The control
    // is looked up after the signal, as a listener may just have made it.
    m_broughtHere = true;
    emit keyboardArrived();
    // A control made since the ring last looked (a bar that came back) gets the ring now.
    QWidget* target = control();
    platform::FocusRing::setTarget(this, target);
    platform::FocusRing::refresh();
}

void KeyboardStandIn::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // Another window taking the keyboard for a while leaves it here for the window's return.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        m_broughtHere = false;
}

bool KeyboardStandIn::deliver(QKeyEvent* event)
{
    QWidget* target = control();
    if (!target || !target->isEnabled() || !isPlainKey(*event))
        return false;
    if (auto* button = qobject_cast<QAbstractButton*>(target)) {
        if (!pressesButton(event->key()))
            return false;
        // One click a press: a key held down does not repeat it, and its release is taken too.
        if (event->type() == QEvent::KeyPress && !event->isAutoRepeat())
            button->click();
        return true;
    }
    if (qobject_cast<QAbstractSlider*>(target) && movesSlider(event->key())) {
        // Only presses are sent to the slider; the release is taken here so that the host does not
        // see it alone.
        if (event->type() != QEvent::KeyPress)
            return true;
        event->setAccepted(false);
        QCoreApplication::sendEvent(target, event);
        return event->isAccepted();
    }
    return false;
}

void KeyboardStandIn::keyPressEvent(QKeyEvent* event)
{
    // A refused key goes to the base handler, which ignores it, and so it travels on to the host.
    if (deliver(event))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

void KeyboardStandIn::keyReleaseEvent(QKeyEvent* event)
{
    if (deliver(event))
        event->accept();
    else
        QWidget::keyReleaseEvent(event);
}

KeyboardStandIns::KeyboardStandIns(QWidget* host, QWidget* panel, const QList<QWidget*>& controls, Condition condition)
    : QObject(host), m_panel(panel), m_condition(std::move(condition))
{
    QList<KeyboardStandIn::ControlSource> sources;
    // Each source holds a guarded pointer: a deleted control reads as null, which this kind of
    // group counts as unreachable.
    for (QWidget* control : controls)
        sources.append([control = QPointer<QWidget>(control)]() -> QWidget* { return control; });
    make(host, sources);
}

KeyboardStandIns::KeyboardStandIns(QWidget* host, const QList<KeyboardStandIn::ControlSource>& controls, Condition condition)
    : QObject(host), m_condition(std::move(condition)), m_controlsComeAndGo(true)
{
    make(host, controls);
}

KeyboardStandIns::~KeyboardStandIns()
{
    for (const QPointer<QWidget>& control : m_watched) {
        if (control)
            control->removeEventFilter(this);
    }
    for (const QPointer<KeyboardStandIn>& standIn : m_standIns)
        delete standIn.data();
}

void KeyboardStandIns::make(QWidget* host, const QList<KeyboardStandIn::ControlSource>& controls)
{
    for (const KeyboardStandIn::ControlSource& control : controls) {
        auto* standIn = new KeyboardStandIn(control, host);
        connect(standIn, &KeyboardStandIn::keyboardArrived, this, &KeyboardStandIns::keyboardArrived);
        // Each is chained to the one before: for A, B, C, first B after A, then C after B.
        if (!m_standIns.isEmpty())
            QWidget::setTabOrder(m_standIns.last(), standIn);
        m_standIns.append(standIn);
    }
    connect(qApp, &QApplication::focusChanged, this, &KeyboardStandIns::focusChanged);
    refresh();
}

KeyboardStandIn* KeyboardStandIns::standIn(const QWidget* control) const
{
    for (const QPointer<KeyboardStandIn>& standIn : m_standIns) {
        if (standIn && control && standIn->control() == control)
            return standIn;
    }
    return nullptr;
}

bool KeyboardStandIns::hasKeyboard() const
{
    return std::any_of(m_standIns.begin(), m_standIns.end(),
                       [](const QPointer<KeyboardStandIn>& standIn) { return standIn && standIn->hasKeyboard(); });
}

QWidget* KeyboardStandIns::focusedControl() const
{
    for (const QPointer<KeyboardStandIn>& standIn : m_standIns) {
        if (standIn && standIn->hasKeyboard())
            return standIn->control();
    }
    return nullptr;
}

void KeyboardStandIns::setPanel(QWidget* panel)
{
    m_panel = panel;
    refresh();
}

bool KeyboardStandIns::isReachable(const KeyboardStandIn& standIn) const
{
    if (m_condition && !m_condition())
        return false;
    const QWidget* control = standIn.control();
    if (!control)
        return m_controlsComeAndGo;
    if (!control->isEnabled())
        return false;
    // Hidden within the panel (a compact layout, a control with nothing to do): not there. The
    // panel itself may be hidden: the keyboard brings it back.
    return m_panel && control != m_panel ? control->isVisibleTo(m_panel) : !control->isHidden();
}

void KeyboardStandIns::refresh()
{
    watchControls();
    bool strandedKeyboard = false;
    // Every Tab stop is updated before the focus moves, so the search below does not go by an
    // outdated one.
    for (const QPointer<KeyboardStandIn>& standIn : m_standIns) {
        if (!standIn)
            continue;
        platform::FocusRing::setTarget(standIn, standIn->control());
        const bool reachable = isReachable(*standIn);
        standIn->setReachable(reachable);
        if (!reachable && standIn->hasKeyboard())
            strandedKeyboard = true;
    }
    if (!strandedKeyboard)
        return;
    // The control went with the keyboard at it: the keyboard goes on to the next one there is,
    // else back to the host.
    for (const QPointer<KeyboardStandIn>& standIn : m_standIns) {
        if (standIn && standIn->isReachable()) {
            standIn->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    dropKeyboard();
}

void KeyboardStandIns::dropKeyboard()
{
    if (!hasKeyboard())
        return;
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
}

void KeyboardStandIns::watchControls()
{
    QList<QWidget*> watched;
    if (m_panel)
        watched.append(m_panel);
    for (const QPointer<KeyboardStandIn>& standIn : m_standIns) {
        if (QWidget* control = standIn ? standIn->control() : nullptr)
            watched.append(control);
    }
    for (QWidget* widget : watched) {
        // Refreshes repeat, so widgets already followed are skipped. Deleted ones have turned
        // null, so a new control at an old address is not mistaken for one of them.
        if (m_watched.contains(widget))
            continue;
        widget->installEventFilter(this);
        m_watched.append(widget);
    }
    m_watched.removeAll(nullptr);
}

bool KeyboardStandIns::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    // The press is only observed: the base class returns false, so the control still gets its
    // click.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        dropKeyboard();
        break;
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::EnabledChange:
        // Once the change is through, and once for a burst of them.
        if (!m_refreshPending) {
            m_refreshPending = true;
            QTimer::singleShot(0, this, [this] {
                // Three controls hidden together send three events but lead to one refresh. The
                // flag is cleared first, so that changes made during refresh() can schedule
                // another.
                m_refreshPending = false;
                refresh();
            });
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void KeyboardStandIns::keyboardArrived()
{
    // Remembered apart from hasKeyboard(), which is already false once the focus has gone, so that
    // focusChanged() can tell a departure from focus moving elsewhere in the application.
    m_hasKeyboard = true;
    emit keyboardEntered();
}

void KeyboardStandIns::focusChanged(QWidget*, QWidget*)
{
    if (!m_hasKeyboard || hasKeyboard())
        return;
    // Left for another window: it comes back to the same control with the window.
    const QWidget* window = m_standIns.isEmpty() || !m_standIns.first() ? nullptr : m_standIns.first()->window();
    if (window && !window->isActiveWindow() && std::any_of(m_standIns.begin(), m_standIns.end(), [window](const QPointer<KeyboardStandIn>& standIn) {
            return standIn && window->focusWidget() == standIn.data();
        }))
        return;
    m_hasKeyboard = false;
    emit keyboardLeft();
}

} // namespace lumivast
