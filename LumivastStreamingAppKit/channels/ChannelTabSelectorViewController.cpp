/*
 * Draws the strip of section tabs and keeps the chosen tab in step between the strip, its
 * controller and the coordinator. A click or arrow key ends in select(), which updates buttons and
 * separators and emits valueChanged; the controller stores the tab and tells its delegate, the
 * coordinator, which passes it on. A tab set from code takes the opposite way, through
 * setSelectedTab() down to the strip. The resulting valueChanged comes back up and stops there,
 * because the stored tab is already the new one. The strip needs its tabs before setUpButtons(),
 * which builds the buttons only once.
 */
#include "LumivastStreamingAppKit/channels/ChannelTabSelectorViewController.h"

#include "LumivastStreamingAppKit/platform/keys/AccessibleRole.h"
#include "LumivastStreamingAppKit/platform/keys/FocusRing.h"
#include "LumivastStreamingAppKit/widgets/ViewControllerContainment.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"
#include "LumivastStreamingAppKit/widgets/style/Palette.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>

namespace lumivast {

namespace {

const style::TabSelectorStyle& kLook = style::tabSelector();
constexpr int kIconSize = 14;

// Our own small line drawings, white, in a square of kIconSize.
void drawTabIcon(QPainter& painter, ChannelSelectorTab tab, const QRectF& box)
{
    // The pen, brush and antialiasing set here are undone by restore(), so the caller's title
    // drawing is not affected.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(style::palette::text(), 1.4));
    painter.setBrush(Qt::NoBrush);
    const qreal s = box.width();
    const QPointF o = box.topLeft();
    switch (tab) {
    case ChannelSelectorTab::channels: {
        // Four tiles.
        const qreal t = s * 0.42;
        // The second tile starts at s - t, so the outer edges meet the box. With s = 14 a tile is
        // 5.88 wide, the next starts at 8.12 and the gap is 2.24.
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 2; ++column)
                painter.drawRoundedRect(QRectF(o.x() + column * (s - t), o.y() + row * (s - t), t, t), 1.5, 1.5);
        break;
    }
    // These three tabs share one drawing.
    case ChannelSelectorTab::userItems:
    case ChannelSelectorTab::savedMedia:
    case ChannelSelectorTab::files: {
        // A head over shoulders.
        painter.drawEllipse(QRectF(o.x() + s * 0.3, o.y() + s * 0.05, s * 0.4, s * 0.4));
        QPainterPath shoulders;
        shoulders.moveTo(o.x() + s * 0.08, o.y() + s);
        // Both control points lie at half height, so the curve peaks at 0.625 of the box, below
        // the head, which ends at 0.45. The path stays open, so no line is drawn along the bottom.
        shoulders.cubicTo(o.x() + s * 0.1, o.y() + s * 0.5, o.x() + s * 0.9, o.y() + s * 0.5, o.x() + s * 0.92, o.y() + s);
        painter.drawPath(shoulders);
        break;
    }
    default: {
        // A compass.
        painter.drawEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
        QPainterPath needle;
        const QPointF c = box.center();
        // A narrow rhombus: the tips lie 0.25 of the side from the centre towards the upper right
        // and lower left, the waist only 0.07 along the other diagonal.
        needle.moveTo(c.x() + s * 0.25, c.y() - s * 0.25);
        needle.lineTo(c.x() + s * 0.07, c.y() + s * 0.07);
        needle.lineTo(c.x() - s * 0.25, c.y() + s * 0.25);
        needle.lineTo(c.x() - s * 0.07, c.y() - s * 0.07);
        needle.closeSubpath();
        // Only the needle is filled; the ring above was drawn while the brush was still empty.
        painter.setBrush(style::palette::text());
        painter.drawPath(needle);
        break;
    }
    }
    painter.restore();
}

} // namespace

// The leading space in each title is the gap between icon and text, since paintEvent() starts the
// text right at the icon's edge.
QString channelSelectorTabTitle(ChannelSelectorTab tab)
{
    switch (tab) {
    case ChannelSelectorTab::channels:
        return QStringLiteral(" Channels");
    case ChannelSelectorTab::files:
        return QStringLiteral(" My Videos");
    case ChannelSelectorTab::popular:
        return QStringLiteral(" Popular");
    case ChannelSelectorTab::recents:
        return QStringLiteral(" Recents");
    case ChannelSelectorTab::tavrin:
        return QStringLiteral(" Discover");
    case ChannelSelectorTab::savedMedia:
        return QStringLiteral(" Saved");
    case ChannelSelectorTab::userItems:
        return QStringLiteral(" My Streaming");
    }
    // Reached only by a value outside the cases above. Without a default label, the compiler can
    // warn when a new tab has no title.
    return {};
}

// ---- SegmentedControlButton

SegmentedControlButton::SegmentedControlButton(ChannelSelectorTab tab, QWidget* parent) : QAbstractButton(parent), m_tab(tab)
{
    setText(channelSelectorTabTitle(tab));
    setCursor(Qt::ArrowCursor);
    // Keyboard focus belongs to the whole strip, which handles the arrow keys itself.
    setFocusPolicy(Qt::NoFocus);
    platform::setAccessibleRole(*this, QAccessible::PageTab);
}

// The selected fill comes after the hover fill and so lies on top of it when both apply.
void SegmentedControlButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_hovered)
        painter.fillRect(rect(), kLook.hover);
    if (isChecked())
        painter.fillRect(rect(), kLook.selected);
    // Icon beside the title, the pair centred.
    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(text());
    const int total = kIconSize + textWidth;
    // For a button 100 wide with a 50 wide title the pair takes 64, so the icon starts at 18 and
    // the title at 32.
    const qreal left = (width() - total) / 2.0;
    drawTabIcon(painter, m_tab, QRectF(left, (height() - kIconSize) / 2.0, kIconSize, kIconSize));
    painter.setPen(style::palette::text());
    // The spare pixel of width gives the text some slack, because its measured advance is a whole
    // number.
    painter.drawText(QRectF(left + kIconSize, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

void SegmentedControlButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    update();
    // The button repaints itself; the signal is for the strip, which hides the separators beside a
    // hovered tab.
    emit hoverChanged(true);
}

void SegmentedControlButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
    emit hoverChanged(false);
}

// ---- SelectorSegmentedControl

class SegmentBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(kLook.box, 1));
        painter.setBrush(Qt::NoBrush);
        // Half a pixel inwards puts the 1 wide pen on pixel centres, which keeps the straight
        // edges sharp and inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

SelectorSegmentedControl::SelectorSegmentedControl(QWidget* parent) : QWidget(parent), m_box(new SegmentBox(this))
{
    setFixedHeight(stripHeight);
    // Reached by Tab only: a click on a tab leaves the keyboard where it was.
    setFocusPolicy(Qt::TabFocus);
    // The strip takes the focus but may be wider than its tabs, so the ring goes round the box
    // that holds them.
    platform::FocusRing::setTarget(this, m_box);
    platform::FocusRing::setCornerRadius(m_box, 8);
    setAccessibleName(QStringLiteral("Sections"));
    platform::setAccessibleRole(*this, QAccessible::PageTabList);
}

void SelectorSegmentedControl::keyPressEvent(QKeyEvent* event)
{
    // The keypad flag is let through because some platforms set it on ordinary arrow keys. With
    // any other modifier the key is not the strip's.
    if (event->modifiers() & ~Qt::KeypadModifier)
        return QWidget::keyPressEvent(event);
    const int step = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
    if (step != 0) {
        event->accept();
        const qsizetype index = m_selectedIndex + step;
        // No wrapping: with three tabs and the last selected, Right gives 3 and nothing changes,
        // though the key still counts as handled.
        if (index >= 0 && index < m_tabs.size())
            buttonClicked(m_tabs[index]);
        return;
    }
    if (event->key() == Qt::Key_Down) {
        event->accept();
        platform::focusNextControl(this);
        return;
    }
    QWidget::keyPressEvent(event);
}

// Does nothing once buttons exist, so tabs set later would get none.
void SelectorSegmentedControl::setUpButtons()
{
    if (!m_buttons.isEmpty())
        return;
    int offset = 0;
    for (qsizetype i = 0; i < m_tabs.size(); ++i) {
        const ChannelSelectorTab tab = m_tabs[i];
        auto* button = new SegmentedControlButton(tab, m_box);
        button->setCheckable(true);
        // select() unchecks the old button itself; Qt's own exclusive handling would interfere
        // with that.
        button->setAutoExclusive(false);
        button->setGeometry(offset, 0, buttonWidth, stripHeight);
        // Checking is the control's business, not the click's.
        connect(button, &QAbstractButton::clicked, this, [this, button, tab] {
            // Qt toggles a checkable button before it emits clicked, so a click on the selected
            // tab would leave it unchecked. This puts the state back to match the selection;
            // buttonClicked() then changes it if the tab is a new one.
            button->setChecked(m_buttons.indexOf(button) == m_selectedIndex);
            buttonClicked(tab);
        });
        connect(button, &SegmentedControlButton::hoverChanged, this, [this, tab](bool hovered) { buttonHovered(tab, hovered); });
        m_buttons << button;
        offset += buttonWidth;
        if (i + 1 < m_tabs.size()) {
            auto* separator = new QWidget(m_box);
            // Two wide and centred on the border between two buttons. Separator i stands between
            // buttons i and i + 1, which separatorsBeside() relies on.
            separator->setGeometry(offset - 1, 4, 2, 28);
            // A plain QWidget paints its Window colour only with this switched on.
            separator->setAutoFillBackground(true);
            QPalette palette = separator->palette();
            palette.setColor(QPalette::Window, kLook.separator);
            separator->setPalette(palette);
            m_separators << separator;
        }
    }
    // Separators over the buttons.
    for (QWidget* separator : m_separators)
        separator->raise();
    m_box->resize(offset, stripHeight);
    m_box->move((width() - offset) / 2, 0);
    // The starting tab is checked directly, so no valueChanged is emitted during set-up.
    if (m_selectedIndex < m_buttons.size())
        m_buttons[m_selectedIndex]->setChecked(true);
    updateSelectedSeparators();
}

void SelectorSegmentedControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_box->move((width() - m_box->width()) / 2, 0);
}

// Indexes of the separators touching a tab. With three tabs there are two separators: tab 0 gives
// {0}, tab 1 gives {0, 1} and tab 2 gives {1}.
QList<int> SelectorSegmentedControl::separatorsBeside(int index, int count)
{
    if (count < 2)
        return {};
    if (index == 0)
        return {0};
    if (index == count - 1)
        return {count - 2};
    return {index - 1, index};
}

// Unlike buttonClicked(), this selects and emits valueChanged even when the tab is already the
// current one, so listeners must cope with a repeat. A tab that is not in the strip is ignored.
void SelectorSegmentedControl::selectTab(ChannelSelectorTab tab)
{
    const int index = int(m_tabs.indexOf(tab));
    if (index >= 0)
        select(index);
}

void SelectorSegmentedControl::buttonClicked(ChannelSelectorTab tab)
{
    const int index = int(m_tabs.indexOf(tab));
    if (index < 0 || index == m_selectedIndex)
        return;
    select(index);
}

// The index must not be negative. The size checks let it run before the buttons exist. The signal
// comes last, so that a slot reads the new index.
void SelectorSegmentedControl::select(int index)
{
    if (m_selectedIndex < m_buttons.size())
        m_buttons[m_selectedIndex]->setChecked(false);
    m_selectedIndex = index;
    if (m_selectedIndex < m_buttons.size()) {
        m_buttons[m_selectedIndex]->setChecked(true);
        // The bar has the keyboard, its tab is what a screen reader follows.
        if (hasFocus()) {
            // The real focus stays on the strip, so the move to another tab has to be announced by
            // hand.
            QAccessibleEvent focus(m_buttons[m_selectedIndex], QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
        }
    }
    updateSelectedSeparators();
    emit valueChanged();
}

void SelectorSegmentedControl::updateSelectedSeparators()
{
    const QList<int> beside = separatorsBeside(m_selectedIndex, int(m_buttons.size()));
    // Hides the new neighbours first, then shows those of the previous selection that are no
    // longer neighbours. Going from tab 0 to tab 2 of three hides separator 1 and shows 0.
    for (int separator : beside)
        m_separators[separator]->hide();
    for (int separator : m_selectedSeparatorIndexes) {
        if (!beside.contains(separator))
            m_separators[separator]->show();
    }
    m_selectedSeparatorIndexes = beside;
}

void SelectorSegmentedControl::buttonHovered(ChannelSelectorTab tab, bool hovered)
{
    const int index = int(m_tabs.indexOf(tab));
    if (index < 0 || index == m_selectedIndex)
        return;
    // Separators already hidden by the selection are left alone, or the pointer leaving would
    // bring them back. With tab 0 selected, hovering over tab 1 touches separator 1 but not 0.
    for (int separator : separatorsBeside(index, int(m_buttons.size()))) {
        if (!m_selectedSeparatorIndexes.contains(separator))
            m_separators[separator]->setVisible(!hovered);
    }
}

// ---- ChannelTabSelectorViewController

ChannelTabSelectorViewController::ChannelTabSelectorViewController(QWidget* parent)
    : QWidget(parent), m_segmentedControl(new SelectorSegmentedControl(this))
{
    setObjectName(QStringLiteral("ChannelTabSelectorViewController"));
    // Only these tabs get a button, and they must be set before setUpButtons() reads them.
    m_segmentedControl->setTabs({ChannelSelectorTab::channels, ChannelSelectorTab::userItems, ChannelSelectorTab::tavrin});
    m_segmentedControl->setUpButtons();
    connect(m_segmentedControl, &SelectorSegmentedControl::valueChanged, this, [this] { segmentedControlValueChanged(); });
    addFillingSubview(this, m_segmentedControl);
    setMinimumHeight(SelectorSegmentedControl::stripHeight);
}

void ChannelTabSelectorViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example after minimising, and need
    // no update. The valueChanged caused here ends in setSelectedTab(), where the tab is
    // unchanged, so the delegate hears nothing.
    if (!event->spontaneous())
        m_segmentedControl->selectTab(m_selectedTab);
}

void ChannelTabSelectorViewController::segmentedControlValueChanged()
{
    setSelectedTab(m_segmentedControl->tabs().value(m_segmentedControl->selectedIndex()));
}

void ChannelTabSelectorViewController::setSelectedTab(ChannelSelectorTab tab)
{
    // This check ends the round trip: selectTab() below emits valueChanged, which calls this
    // method again with the same tab. For that, m_selectedTab has to be stored before the strip is
    // updated, and the delegate is then told once per change. A tab without a button leaves the
    // strip as it is but is still stored and reported.
    if (tab == m_selectedTab)
        return;
    m_selectedTab = tab;
    // The bar shows the tab at once, not only when it next comes on screen.
    if (m_segmentedControl->tabs().value(m_segmentedControl->selectedIndex()) != tab)
        m_segmentedControl->selectTab(tab);
    if (ChannelTabSelectorViewControllerDelegate* delegate = m_delegate.get())
        delegate->didSelectTab(tab);
}

// ---- ChannelTabSelectorViewControllerCoordinator

ChannelTabSelectorViewControllerCoordinator::ChannelTabSelectorViewControllerCoordinator(QWidget* containerView,
                                                                                         ChannelSelectorContext context)
    : m_containerView(containerView), m_context(std::move(context))
{
}

// Null until start() has made the controller.
ChannelTabSelectorViewController* ChannelTabSelectorViewControllerCoordinator::tabSelectorViewController() const
{
    return qobject_cast<ChannelTabSelectorViewController*>(viewController());
}

void ChannelTabSelectorViewControllerCoordinator::start()
{
    if (!viewController()) {
        auto* controller = new ChannelTabSelectorViewController;
        // Set before the controller is placed and can be shown, so that no tab change is missed.
        controller->setDelegate(ChannelTabSelectorViewControllerDelegate::weakReference());
        setViewController(controller);
    }
    if (m_containerView)
        addFillingSubview(m_containerView, viewController());
}

// Saved media and the recents history have no button of their own in this strip and come under the
// user's items. A context that matches none of the tests falls back to channels.
ChannelSelectorTab ChannelTabSelectorViewControllerCoordinator::tabFor(const ChannelSelectorContext& context)
{
    if (context.asSavedMedia() || context.isUserItems() || context.isRecentsHistory())
        return ChannelSelectorTab::userItems;
    if (context.isTavrin())
        return ChannelSelectorTab::tavrin;
    return ChannelSelectorTab::channels;
}

// Has no effect before start(). If the context's tab differs from the current one, the change
// comes back through didSelectTab(), just as a click does; otherwise the delegate is not called.
void ChannelTabSelectorViewControllerCoordinator::applyContext()
{
    if (ChannelTabSelectorViewController* controller = tabSelectorViewController())
        controller->setSelectedTab(tabFor(m_context));
}

void ChannelTabSelectorViewControllerCoordinator::didSelectTab(ChannelSelectorTab tab)
{
    if (ChannelTabSelectorViewControllerCoordinatorDelegate* delegate = m_delegate.get())
        delegate->didSelectTab(tab);
}

} // namespace lumivast
