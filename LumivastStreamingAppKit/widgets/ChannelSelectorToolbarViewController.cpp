/*
 * Lays out a page's buttons in three stacks of a strip and switches a shared state by whether
 * there are any. The header's setters only store the lists; the update methods bring them into the
 * stacks, and updateToolbarState() weighs all three lists against the state. updateItems() clears
 * the side stacks from view too, so the left and right updates have to run after it. The
 * coordinator makes the strip, gives it the state and places it in its container.
 */
#include "LumivastStreamingAppKit/widgets/ChannelSelectorToolbarViewController.h"

#include "LumivastStreamingAppKit/platform/grid/CollectionView.h"
#include "LumivastStreamingAppKit/widgets/ViewControllerContainment.h"
#include "LumivastStreamingAppKit/widgets/style/ControlStyles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>

namespace lumivast {

namespace {

const StoryboardScene<ChannelSelectorToolbarViewController> scene(QStringLiteral("SiteSelector"));

// The stack belongs to `parent` and the layout to the stack. With no margins of its own, the outer
// buttons start right at the strip's inset of 16.
QWidget* makeStack(QWidget* parent)
{
    auto* stack = new QWidget(parent);
    auto* layout = new QHBoxLayout(stack);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    return stack;
}

} // namespace

ChannelSelectorToolbarViewController::ChannelSelectorToolbarViewController(QWidget* parent)
    : QWidget(parent),
      m_leftButtonItemStackView(makeStack(this)),
      m_supplementalButtonItemStackView(makeStack(this)),
      m_rightButtonItemStackView(makeStack(this))
{
    // The centre stack stays centred: the side columns share the rest of the width equally.
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->setHorizontalSpacing(8);
    layout->addWidget(m_leftButtonItemStackView, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(m_supplementalButtonItemStackView, 0, 1, Qt::AlignCenter);
    layout->addWidget(m_rightButtonItemStackView, 0, 2, Qt::AlignRight | Qt::AlignVCenter);
    // Column 1 has no stretch and gets just what its buttons ask for. At a width of 400, less 32
    // of margins and 16 of spacing, 352 are left; a centre of 100 leaves 126 for each side, as
    // long as neither side needs more.
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(2, 1);
}

// The page may destroy its buttons while they are listed here; a guarded pointer then turns null
// instead of dangling.
ChannelSelectorToolbarViewController::ButtonList ChannelSelectorToolbarViewController::pointers(
    const QList<QAbstractButton*>& buttons)
{
    ButtonList list;
    for (QAbstractButton* button : buttons)
        list.append(button);
    return list;
}

// Skips buttons destroyed since the list was set: three listed with one gone give two, and a list
// with none left counts as empty in updateToolbarState().
QList<QAbstractButton*> ChannelSelectorToolbarViewController::buttons(const ButtonList& pointers)
{
    QList<QAbstractButton*> list;
    for (const QPointer<QAbstractButton>& button : pointers) {
        if (button)
            list.append(button);
    }
    return list;
}

QList<QAbstractButton*> ChannelSelectorToolbarViewController::arrangedSubviews(const QWidget* stack)
{
    QList<QAbstractButton*> arranged;
    const QLayout* layout = stack ? stack->layout() : nullptr;
    for (int i = 0; layout && i < layout->count(); ++i) {
        // Layout items without a widget, and widgets that are not buttons, give null here and are
        // passed over.
        if (auto* button = qobject_cast<QAbstractButton*>(layout->itemAt(i)->widget()))
            arranged.append(button);
    }
    return arranged;
}

void ChannelSelectorToolbarViewController::hideArrangedSubviews(QWidget* stack)
{
    for (QAbstractButton* button : arrangedSubviews(stack))
        button->hide();
}

void ChannelSelectorToolbarViewController::show(const ButtonList& buttons, QWidget* stack)
{
    const QList<QAbstractButton*> arranged = arrangedSubviews(stack);
    for (const QPointer<QAbstractButton>& button : buttons) {
        if (!button)
            continue;
        // A button already held keeps its place: a stack of A, B shown the list B, C ends up as A,
        // B, C, with A left hidden by the caller.
        if (!arranged.contains(button.data()))
            stack->layout()->addWidget(button);
        // Needed for both kinds: the held buttons were hidden by the update, and a change of
        // parent hides a widget.
        button->show();
    }
}

void ChannelSelectorToolbarViewController::updateItems()
{
    hideArrangedSubviews(m_supplementalButtonItemStackView);
    hideArrangedSubviews(m_leftButtonItemStackView);
    hideArrangedSubviews(m_rightButtonItemStackView);
    show(m_items, m_supplementalButtonItemStackView);
}

// Touches its own stack only, so the other two groups stay as they are.
void ChannelSelectorToolbarViewController::updateLeftBarButtonItems()
{
    hideArrangedSubviews(m_leftButtonItemStackView);
    show(m_leftBarButtonItems, m_leftButtonItemStackView);
}

void ChannelSelectorToolbarViewController::updateRightBarButtonItems()
{
    hideArrangedSubviews(m_rightButtonItemStackView);
    show(m_rightBarButtonItems, m_rightButtonItemStackView);
}

void ChannelSelectorToolbarViewController::updateToolbarState()
{
    const bool somethingToShow = !items().isEmpty() || !rightBarButtonItems().isEmpty() || !leftBarButtonItems().isEmpty();
    // Without a state there is nothing to compare with, and the page's inset stays untouched as
    // well.
    if (!m_toolbarState)
        return;
    const auto inset = [this](qreal bottom) {
        if (auto* grid = qobject_cast<platform::CollectionView*>(m_contentScrollView.data()))
            grid->scrolling().setContentInsets(QMarginsF(0, 0, 0, bottom));
    };
    const ToolbarState state = m_toolbarState->value();
    // The inset is written only along with a switch. One button while `hidden` gives `visible` and
    // 60; a second call finds both in agreement and does nothing.
    if (!somethingToShow && state == ToolbarState::visible) {
        m_toolbarState->setValue(ToolbarState::hidden);
        inset(0);
    } else if (somethingToShow && state == ToolbarState::hidden) {
        m_toolbarState->setValue(ToolbarState::visible);
        inset(contentBottomInset);
    }
}

void ChannelSelectorToolbarViewController::loadViewIfNeeded()
{
    if (m_viewLoaded)
        return;
    // Set before viewDidLoad(), so that a call coming back here while it runs returns at once.
    m_viewLoaded = true;
    viewDidLoad();
}

void ChannelSelectorToolbarViewController::viewDidLoad()
{
    updateToolbarState();
}

void ChannelSelectorToolbarViewController::keyPressEvent(QKeyEvent* event)
{
    // Qt's buttons press on Space only and let Return go on to what holds them: around the
    // toolbar, nothing takes it.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // Key_Enter is the keypad's key and carries KeypadModifier, which is why the test above
    // disregards that modifier.
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    if (plain && isReturn && button && isAncestorOf(button) && button->isVisible() && button->isEnabled()) {
        event->accept();
        // The click may run code that changes the page and its buttons, so nothing is read after
        // it.
        button->click();
        return;
    }
    // The default leaves the key unaccepted, and it goes on to the parent widget.
    QWidget::keyPressEvent(event);
}

void ChannelSelectorToolbarViewController::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const style::Bar& st = style::bar::channelSelector();
    painter.fillRect(rect(), st.background);
    // Painted after the fill, which would otherwise cover this one-pixel row.
    painter.fillRect(QRect(0, 0, width(), 1), st.topLine);
}

// ---- factory and coordinator -------------------------------------------------------------------

std::unique_ptr<ChannelSelectorToolbarViewController> ChannelSelectorToolbarControllerFactory::makeToolbarViewController() const
{
    return ChannelSelectorToolbarViewController::instantiate(QStringLiteral("SiteSelector"));
}

// m_factory is declared first and so is set before the other two members are read from it; it must
// not be null.
ChannelSelectorToolbarViewControllerCoordinator::ChannelSelectorToolbarViewControllerCoordinator(
    std::shared_ptr<ChannelSelectorToolbarControllerFactory> factory)
    : m_factory(std::move(factory)), m_parentController(m_factory->parentController()), m_containerView(m_factory->containerView())
{
}

void ChannelSelectorToolbarViewControllerCoordinator::start()
{
    if (!viewController()) {
        std::unique_ptr<ChannelSelectorToolbarViewController> toolbar = m_factory->makeToolbarViewController();
        // Has to come before loadViewIfNeeded(), whose single run of viewDidLoad() would otherwise
        // find no state to switch.
        toolbar->setToolbarState(m_factory->toolbarState());
        setViewController(toolbar.release());
    }
    auto* toolbar = static_cast<ChannelSelectorToolbarViewController*>(viewController());
    // Both are guarded pointers, null once their widget is destroyed; the toolbar is then neither
    // added nor loaded.
    if (!m_parentController || !m_containerView)
        return;
    addChildViewController(m_parentController, toolbar, m_containerView);
    toolbar->loadViewIfNeeded();
}

} // namespace lumivast
