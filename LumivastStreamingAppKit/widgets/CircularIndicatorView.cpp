/*
 * Paints a busy indicator over its whole area and turns the arc in it with an endless animation.
 * Each animation step stores an angle and repaints only the square around the arc; paintEvent
 * draws from that angle and the stored style and backdrop settings. The owner's wish to animate is
 * kept apart from the running animation, so hiding the view can stop the one without losing the
 * other. Panel, arc and message positions all derive from the view's current rectangle.
 */
#include "LumivastStreamingAppKit/widgets/CircularIndicatorView.h"

#include "LumivastStreamingAppKit/widgets/style/ControlStyles.h"

#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace lumivast {

namespace {

constexpr QSize panelSize(250, 150);
constexpr int indicatorSide = 100;
constexpr int indicatorAbovePanelCentre = 30;
constexpr int messageWidth = 200;
constexpr int messageGap = 2;
constexpr qreal arcRadius = 20;
constexpr qreal arcLineWidth = 2.5;
constexpr int turnMilliseconds = 700;

// A clockwise arc from 0 to 360 radians: the end is brought back by whole turns until it is no
// longer past the start, which leaves 58 turns minus 360 radians.
qreal arcSweepDegrees()
{
    // 58 turns are 20880 degrees and 360 radians are about 20626.5, which leaves a sweep of about
    // 253.5 degrees.
    constexpr double fullTurn = 2 * M_PI;
    return (58 * fullTurn - 360.0) * 180.0 / M_PI;
}

} // namespace

CircularIndicatorView::CircularIndicatorView(QWidget* parent)
    : QWidget(parent), m_messageLabel(new QLabel(this)), m_rotation(new QVariantAnimation(this))
{
    QFont messageFont = font();
    messageFont.setPixelSize(16);
    messageFont.setWeight(QFont::Medium);
    m_messageLabel->setFont(messageFont);
    m_messageLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_messageLabel->setWordWrap(true);
    // Plain text shows a message with angle brackets as written instead of reading it as markup.
    m_messageLabel->setTextFormat(Qt::PlainText);
    QPalette labelPalette = m_messageLabel->palette();
    labelPalette.setColor(QPalette::WindowText, style::busyIndicator::standard().message);
    m_messageLabel->setPalette(labelPalette);
    m_messageLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_rotation->setStartValue(0.0);
    m_rotation->setEndValue(360.0);
    m_rotation->setDuration(turnMilliseconds);
    // A loop count of -1 repeats until stop(); 360 and 0 degrees are the same position, so the
    // wrap does not show.
    m_rotation->setLoopCount(-1);
    connect(m_rotation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_angle = value.toReal();
        update(indicatorRect());
    });
}

CircularIndicatorView::~CircularIndicatorView() = default;

void CircularIndicatorView::setMessage(const std::optional<QString>& message)
{
    m_message = message;
    m_messageLabel->setText(message.value_or(QString()));
    // The label's height depends on its text, so a new message needs a new layout even when the
    // view keeps its size.
    layoutMessage();
}

void CircularIndicatorView::setBackgroundIsHidden(std::optional<bool> hidden)
{
    m_backgroundIsHidden = hidden;
    update();
}

void CircularIndicatorView::setStyle(IndicatorStyle style)
{
    m_style = style;
    // m_style has a value from the start, so this flag is what tells a style that was set from the
    // default.
    m_styleApplied = true;
    update();
}

void CircularIndicatorView::startAnimating()
{
    m_animating = true;
    // A hidden view only records the wish here; showEvent starts the animation later.
    if (isVisible() && m_rotation->state() != QAbstractAnimation::Running)
        m_rotation->start();
}

void CircularIndicatorView::stopAnimating()
{
    m_animating = false;
    m_rotation->stop();
}

QRect CircularIndicatorView::panelRect() const
{
    QRect panel(QPoint(0, 0), panelSize);
    panel.moveCenter(rect().center());
    return panel;
}

QRect CircularIndicatorView::indicatorRect() const
{
    // QRectF halves the size exactly: in a 250 x 150 view the panel's centre is (125, 75), so the
    // square starts at (75, -5) and is 100 on a side.
    const QRectF panel = panelRect();
    QRectF square(0, 0, indicatorSide, indicatorSide);
    square.moveCenter(QPointF(panel.center().x(), panel.center().y() - indicatorAbovePanelCentre));
    return square.toAlignedRect();
}

void CircularIndicatorView::layoutMessage()
{
    const QRect indicator = indicatorRect();
    const int twoLines = 2 * m_messageLabel->fontMetrics().lineSpacing();
    // Longer messages are cut at two lines; heightForWidth can answer -1, which std::max turns
    // into 0 below.
    const int height = std::min(m_messageLabel->heightForWidth(messageWidth), twoLines);
    m_messageLabel->setGeometry(indicator.left() + (indicator.width() - messageWidth) / 2,
                                indicator.top() + indicator.height() + messageGap, messageWidth, std::max(height, 0));
}

void CircularIndicatorView::paintEvent(QPaintEvent*)
{
    const style::BusyIndicator& st = style::busyIndicator::standard();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // An empty optional is unequal to true, so the backdrop is left out only after an explicit
    // true.
    if (m_backgroundIsHidden != true)
        painter.fillRect(rect(), st.dimming);

    const QRectF panel = panelRect();
    if (m_styleApplied) {
        if (m_style == IndicatorStyle::dark) {
            QLinearGradient gradient(panel.bottomLeft(), panel.topLeft());
            gradient.setColorAt(0, st.darkPanelBottom);
            gradient.setColorAt(1, st.darkPanelTop);
            painter.fillRect(panel, gradient);
        } else {
            QPainterPath path;
            path.addRoundedRect(panel, st.lightPanelRadius, st.lightPanelRadius);
            painter.fillPath(path, st.lightPanel);
        }
    }

    const QRectF indicator = indicatorRect();
    QRectF circle(0, 0, 2 * arcRadius, 2 * arcRadius);
    circle.moveCenter(indicator.center());
    QPen pen(st.arc, arcLineWidth);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // Qt counts angles anticlockwise in sixteenths of a degree; the arc is drawn clockwise
    // from its start and turns anticlockwise, as a positive rotation does on the desktop.
    painter.drawArc(circle, int(std::lround(m_angle * 16)), -int(std::lround(arcSweepDegrees() * 16)));
}

void CircularIndicatorView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutMessage();
}

void CircularIndicatorView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // hideEvent stops the animation but leaves m_animating set, and that is how the view knows to
    // resume here.
    if (m_animating && m_rotation->state() != QAbstractAnimation::Running)
        m_rotation->start();
}

void CircularIndicatorView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Nothing to see: no need to wake up sixty times a second.
    m_rotation->stop();
}

void CircularIndicatorView::mousePressEvent(QMouseEvent* event)
{
    // An accepted event is not passed on to the parent widget.
    event->accept();
}

void CircularIndicatorView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void CircularIndicatorView::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

} // namespace lumivast
