#include "LumivastStreamingAppKit/widgets/ChannelSelectorPresentationAnimator.h"

#include "LumivastStreamingAppKit/platform/windowing/ViewAlpha.h"
#include "LumivastStreamingAppKit/widgets/ToolbarItemProvider.h"
#include "LumivastStreamingAppKit/widgets/style/ControlStyles.h"
#include "LumivastStreamingAppKit/widgets/style/Palette.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QList>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace lumivast {

namespace {

// The controllers presented and not yet on their way out, in the order they were presented.
QList<QPointer<QWidget>>& presentedControllers()
{
    static QList<QPointer<QWidget>> presented;
    return presented;
}

void forgetPresented(const QWidget* controller)
{
    presentedControllers().removeIf([controller](const QPointer<QWidget>& presented) { return !presented || presented == controller; });
}

// Whether the keyboard is on the presented controller or on one of the buttons it put in the
// selector's toolbar.
bool keyboardIsOn(const QWidget* presented)
{
    const QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return false;
    if (presented->isAncestorOf(focus))
        return true;
    const auto* provider = dynamic_cast<const ToolbarItemProvider*>(presented);
    if (!provider)
        return false;
    const QList<QAbstractButton*> buttons = provider->items() + provider->leftBarButtonItems() + provider->rightBarButtonItems();
    return std::any_of(buttons.begin(), buttons.end(), [focus](const QAbstractButton* button) { return button == focus; });
}

bool takesTab(const QWidget* widget, const QWidget* window)
{
    return widget->isVisibleTo(window) && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy();
}

// The first control inside `controller` that Tab reaches, in its window's Tab order.
QWidget* firstTabStopIn(QWidget* controller)
{
    const QWidget* window = controller->window();
    for (QWidget* next = controller->nextInFocusChain(); next && next != controller; next = next->nextInFocusChain()) {
        if (controller->isAncestorOf(next) && takesTab(next, window))
            return next;
    }
    return nullptr;
}

} // namespace

// Dims what lies under it and keeps the clicks from reaching it.
class ChannelSelectorPresentationAnimator::PresentationBackgroundView : public QWidget {
public:
    PresentationBackgroundView()
    {
        auto* layout = new QVBoxLayout(this);
        layout->setSpacing(0);
        hide();
    }

    // Covers the presenting controller and follows its size. What it covers is out of reach of
    // the keyboard meanwhile: a control under the dimming that kept the keyboard, or took it by
    // Tab, would act unseen.
    void cover(QWidget* presenting)
    {
        if (m_covered)
            m_covered->removeEventFilter(this);
        release();
        m_covered = presenting;
        m_keyboardBefore = QApplication::focusWidget();
        setParent(presenting);
        setGeometry(presenting->rect());
        presenting->installEventFilter(this);
        for (QWidget* child : presenting->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child != this && !child->isWindow() && child->isEnabled()) {
                child->setEnabled(false);
                m_disabled.append(child);
            }
        }
        raise();
        show();
    }

    // The presented controller takes the keyboard, unless it is already there: its first control,
    // else the first of its buttons in the toolbar (a page still loading has none of its own).
    void giveKeyboardTo(QWidget* presented)
    {
        if (keyboardIsOn(presented))
            return;
        if (QWidget* first = firstTabStopIn(presented))
            return first->setFocus(Qt::TabFocusReason);
        const auto* provider = dynamic_cast<const ToolbarItemProvider*>(presented);
        if (!provider)
            return;
        for (QAbstractButton* button : provider->leftBarButtonItems() + provider->items() + provider->rightBarButtonItems()) {
            if (button && takesTab(button, button->window())) {
                button->setFocus(Qt::TabFocusReason);
                return;
            }
        }
    }

    // What was covered is within reach again, and has the keyboard back when the presented
    // controller held it (`keyboardLeaves`).
    void release(QWidget* presented = nullptr, bool keyboardLeaves = false)
    {
        for (const QPointer<QWidget>& widget : std::as_const(m_disabled)) {
            if (widget)
                widget->setEnabled(true);
        }
        m_disabled.clear();
        if (presented && keyboardLeaves && m_covered) {
            QWidget* back = m_keyboardBefore;
            if (back && back->window() == m_covered->window() && takesTab(back, back->window()) && !presented->isAncestorOf(back))
                back->setFocus(Qt::OtherFocusReason);
            else if (QWidget* first = firstTabStopIn(m_covered))
                first->setFocus(Qt::OtherFocusReason);
        }
        m_keyboardBefore.clear();
    }

    void uncover()
    {
        release();
        if (m_covered)
            m_covered->removeEventFilter(this);
        m_covered.clear();
        hide();
        setParent(nullptr);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_covered && event->type() == QEvent::Resize)
            setGeometry(m_covered->rect());
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), style::withAlpha(style::palette::shadow(), 0.6));
    }

    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
    void mouseMoveEvent(QMouseEvent* event) override { event->accept(); }

private:
    QPointer<QWidget> m_covered;
    QPointer<QWidget> m_keyboardBefore;
    QList<QPointer<QWidget>> m_disabled;
};

ChannelSelectorPresentationAnimator::ChannelSelectorPresentationAnimator(
    std::optional<PresentationInsets> insets, platform::WeakReference<PresentationAnimatorDelegate> delegate)
    : m_backgroundView(new PresentationBackgroundView), m_insets(insets), m_delegate(std::move(delegate))
{
}

ChannelSelectorPresentationAnimator::~ChannelSelectorPresentationAnimator() = default;

void ChannelSelectorPresentationAnimator::animatePresentation(QWidget* presented, QWidget* presenting)
{
    auto* background = static_cast<PresentationBackgroundView*>(m_backgroundView.get());
    if (!background || !presented || !presenting)
        return;
    platform::setViewAlpha(background, 0.0);
    background->cover(presenting);

    const PresentationInsets insets = m_insets.value_or(defaultInsets);
    background->layout()->setContentsMargins(insets.left, insets.top, insets.right, insets.bottom);
    background->layout()->addWidget(presented);
    presented->show();

    platform::animateViewAlpha(background, 1.0, fadeMilliseconds);
    forgetPresented(presented);
    presentedControllers().append(presented);

    // After the toolbar has taken the presented controller's buttons: the ones it took away may
    // have held the keyboard.
    const QPointer<QWidget> shown(presented);
    if (PresentationAnimatorDelegate* delegate = m_delegate.get())
        delegate->presentationAnimatorDidPresent(presented);
    if (shown && shown->parentWidget() == background)
        background->giveKeyboardTo(shown);
}

void ChannelSelectorPresentationAnimator::animateDismissal(QWidget* presented, QWidget* presenting)
{
    forgetPresented(presented);
    auto* background = static_cast<PresentationBackgroundView*>(m_backgroundView.get());
    if (background) {
        const QPointer<QWidget> leaving = presented;
        const QPointer<PresentationBackgroundView> fading = background;
        platform::animateViewAlpha(background, 0.0, fadeMilliseconds, QEasingCurve::Linear, [leaving, fading] {
            if (leaving && fading && leaving->parentWidget() == fading) {
                leaving->hide();
                fading->layout()->removeWidget(leaving);
                leaving->setParent(nullptr);
            }
            if (fading)
                fading->uncover();
        });
    }
    const QPointer<PresentationBackgroundView> covering = background;
    const QPointer<QWidget> leaving = presented;
    // Before the toolbar takes the leaving controller's buttons away, and Qt moves the keyboard on
    // from one that held it.
    const bool keyboardLeaves = presented && (!QApplication::focusWidget() || keyboardIsOn(presented));
    if (PresentationAnimatorDelegate* delegate = m_delegate.get())
        delegate->presentationAnimatorWillDismiss(presenting);
    // The page under it is within reach as it fades in again, with the toolbar it brings back.
    if (covering && leaving)
        covering->release(leaving, keyboardLeaves);
}

QWidget* ChannelSelectorPresentationAnimator::frontmostPresentedController(const QWidget* window)
{
    const QList<QPointer<QWidget>>& presented = presentedControllers();
    for (auto it = presented.crbegin(); it != presented.crend(); ++it) {
        QWidget* controller = it->data();
        if (controller && window && window->isAncestorOf(controller) && controller->isVisibleTo(window))
            return controller;
    }
    return nullptr;
}

} // namespace lumivast
