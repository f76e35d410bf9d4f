/*
 * Tracks whether the user works by keys or by mouse and keeps at most one ring, a child overlay of
 * the widget it marks. An event filter on the application sees the input and focus events of all
 * its widgets and switches the mode; the ring is then placed anew from the mode and the current
 * focus widget. Per-widget settings live in dynamic properties, so they need no table and go with
 * their widget. They are read only when the ring is placed, so a change to the marked widget shows
 * at the next placing or on a refresh.
 */
#include "LumivastStreamingAppKit/platform/keys/FocusRing.h"

#include "LumivastStreamingAppKit/platform/windowing/OutlineOverlay.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVariant>
#include <QWidget>

namespace lumivast::platform {

namespace {

const char* const kTargetProperty = "lumivastFocusRingTarget";
const char* const kRadiusProperty = "lumivastFocusRingRadius";
const char* const kDrawnByWidgetProperty = "lumivastDrawsOwnFocusRing";
constexpr qreal kDefaultRadius = 4;
constexpr qreal kLineWidth = 2;

FocusRing* g_instance = nullptr;

// Shift is left out of the modifiers, so typing a capital letter does not count; Shift+Tab still
// does, as it arrives as Backtab.
bool isNavigationKey(const QKeyEvent& key)
{
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return true;
    switch (key.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Escape:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

QWidget* ringTarget(QWidget* focused)
{
    // This test comes first, so a widget that draws its own ring gets none even if it has a
    // target.
    if (!focused || FocusRing::isDrawnByWidget(focused))
        return nullptr;
    // The property holds a QPointer: a target destroyed since reads as null, and the ring falls
    // back to the focused widget.
    if (QWidget* target = focused->property(kTargetProperty).value<QPointer<QWidget>>())
        return target;
    return focused;
}

} // namespace

// Lies over its target's whole area and lets the pointer through to it.
class FocusRing::Ring : public OutlineOverlay {
public:
    explicit Ring(QWidget* target) : OutlineOverlay(target, {.width = kLineWidth, .radius = kDefaultRadius, .inset = kLineWidth / 2})
    {
        setObjectName(QStringLiteral("focusRing"));
        follow();
    }

    void follow()
    {
        // The radius is read on each call, so one set after the ring was made is picked up here.
        const QVariant radius = parentWidget()->property(kRadiusProperty);
        Look ring = look();
        ring.radius = radius.isValid() ? radius.toReal() : kDefaultRadius;
        setLook(ring);
        place(parentWidget()->rect(), FocusRing::color(parentWidget()));
    }
};

FocusRing::FocusRing() = default;

FocusRing::~FocusRing()
{
    // The ring belongs to its target widget, not to the tracker, so it has to be removed here. If
    // the target went first, the pointer is already null and nothing is deleted.
    delete m_ring.data();
}

void FocusRing::install()
{
    // Without an application object there is nothing to filter, so this has to run after it is
    // created.
    if (g_instance || !qApp)
        return;
    g_instance = new FocusRing;
    qApp->installEventFilter(g_instance);
}

void FocusRing::uninstall()
{
    if (!g_instance)
        return;
    qApp->removeEventFilter(g_instance);
    // The global is cleared before the tracker is deleted, so static calls made during its
    // destruction find none installed.
    delete std::exchange(g_instance, nullptr);
}

bool FocusRing::isInstalled()
{
    return g_instance;
}

FocusRing* FocusRing::instance()
{
    return g_instance;
}

bool FocusRing::isKeyboardDriven()
{
    return g_instance && g_instance->m_keyboardDriven;
}

QWidget* FocusRing::ringedWidget()
{
    if (!g_instance || !g_instance->m_ring || !g_instance->m_ring->isVisible())
        return nullptr;
    return g_instance->m_ring->parentWidget();
}

void FocusRing::setTarget(QWidget* focusable, QWidget* target)
{
    focusable->setProperty(kTargetProperty, QVariant::fromValue(QPointer<QWidget>(target)));
}

void FocusRing::refresh()
{
    if (g_instance)
        g_instance->update();
}

void FocusRing::setCornerRadius(QWidget* widget, qreal radius)
{
    widget->setProperty(kRadiusProperty, radius);
}

void FocusRing::setDrawnByWidget(QWidget* widget)
{
    widget->setProperty(kDrawnByWidgetProperty, true);
}

bool FocusRing::isDrawnByWidget(const QWidget* widget)
{
    return widget->property(kDrawnByWidgetProperty).toBool();
}

QColor FocusRing::color(const QWidget* widget)
{
    // The active group is asked for explicitly, so the colour stays the same in an inactive
    // window.
    return widget->palette().color(QPalette::Active, QPalette::Highlight);
}

void FocusRing::setKeyboardDriven(bool keyboardDriven)
{
    if (keyboardDriven == m_keyboardDriven)
        return;
    // The flag changes before the signal, so a slot that asks isKeyboardDriven() gets the new
    // mode; the ring itself is moved only afterwards.
    m_keyboardDriven = keyboardDriven;
    emit keyboardDrivenChanged(keyboardDriven);
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    // A shortcut that fires takes the key before any widget sees it pressed.
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
        // One key comes by several times, as override and press and again for each parent it
        // travels up to; only the first changes the mode.
        if (isNavigationKey(*static_cast<QKeyEvent*>(event)) && !m_keyboardDriven) {
            setKeyboardDriven(true);
            update();
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (m_keyboardDriven) {
            setKeyboardDriven(false);
            update();
        }
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        update();
        break;
    case QEvent::Resize:
    case QEvent::Show:
        // The ring is sized to its target's rect, so only that widget's events matter: when it
        // grows from 80 to 120 wide, the ring is placed again.
        if (m_ring && watched == m_ring->parentWidget())
            m_ring->follow();
        break;
    default:
        break;
    }
    // The base class returns false, so events are watched but never held back.
    return QObject::eventFilter(watched, event);
}

void FocusRing::update()
{
    QWidget* target = m_keyboardDriven ? ringTarget(QApplication::focusWidget()) : nullptr;
    // With the same target the existing ring is only adjusted. A ring whose target was destroyed
    // went with it, which leaves m_ring null, and a new one is made below if there is a target.
    if (m_ring && m_ring->parentWidget() == target)
        return m_ring->follow();
    delete m_ring.data();
    if (target)
        m_ring = new Ring(target);
}

void focusNextControl(QWidget* from)
{
    // The focus chain is a circle, so coming back to `from` means that no other control qualified.
    for (QWidget* next = from->nextInFocusChain(); next && next != from; next = next->nextInFocusChain()) {
        // The policy is tested by its Tab bit: StrongFocus contains it, ClickFocus does not. A
        // widget with a focus proxy is passed over, as it would hand the focus to another.
        if (next->window() == from->window() && next->isVisible() && next->isEnabled()
            && (next->focusPolicy() & Qt::TabFocus) && !next->focusProxy()) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

} // namespace lumivast::platform
