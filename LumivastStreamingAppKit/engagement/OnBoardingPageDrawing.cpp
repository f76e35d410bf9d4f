#include "LumivastStreamingAppKit/engagement/OnBoardingPageDrawing.h"

#include "LumivastStreamingAppKit/widgets/LayerView.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace lumivast::onboarding {

QColor backgroundFirstColor()
{
    return QColor::fromRgbF(0.137f, 0.145f, 0.149f);
}

QColor backgroundSecondColor()
{
    return QColor::fromRgbF(0.18f, 0.184f, 0.192f);
}

QColor streamingSitesBackgroundSecondColor()
{
    return QColor::fromRgbF(0.169f, 0.169f, 0.169f);
}

QColor sliderKnobColor()
{
    return QColor::fromRgbF(0.804f, 0.804f, 0.808f);
}

QColor mockMenuBarColor()
{
    return QColor::fromRgbF(0.184f, 0.169f, 0.169f);
}

QColor windowCloseColor()
{
    return QColor(255, 69, 58);
}

QColor windowMinimizeColor()
{
    return QColor(255, 204, 0);
}

QColor windowFullscreenColor()
{
    return QColor(40, 205, 65);
}

GradientView::GradientView(QColor first, QColor second, QWidget* parent)
    : QWidget(parent), m_first(std::move(first)), m_second(std::move(second))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GradientView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient gradient(QPointF(0, height()), QPointF(0, 0));
    gradient.setColorAt(0, m_first);
    gradient.setColorAt(1, m_second);
    painter.fillRect(rect(), gradient);
}

void styleWindowButtons(LayerView* close, LayerView* minimize, LayerView* fullscreen)
{
    const std::pair<LayerView*, QColor> buttons[] = {
        {close, windowCloseColor()}, {minimize, windowMinimizeColor()}, {fullscreen, windowFullscreenColor()}};
    for (const auto& [button, color] : buttons) {
        button->setCircular(true);
        button->setBackgroundColor(color);
    }
}

void placeWindowButtons(LayerView* close, LayerView* minimize, LayerView* fullscreen, int barHeight, int diameter)
{
    const int top = (barHeight - diameter) / 2;
    const int gap = std::max(2, diameter / 2);
    int left = top + 2;
    for (LayerView* button : {close, minimize, fullscreen}) {
        button->setGeometry(left, top, diameter, diameter);
        left += diameter + gap;
    }
}

QLabel* makeTitleLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(22);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    return label;
}

QLabel* makeSubtitleLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(13);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 170); background: transparent;"));
    return label;
}

int placeTexts(QLabel* title, QLabel* subtitle, int pageWidth, int top)
{
    constexpr int sideInset = 64;
    const int width = pageWidth - 2 * sideInset;
    const int titleHeight = title->sizeHint().height();
    title->setGeometry(sideInset, top, width, titleHeight);
    const int subtitleTop = top + titleHeight + 6;
    const int subtitleHeight = subtitle->heightForWidth(width);
    subtitle->setGeometry(sideInset, subtitleTop, width, subtitleHeight);
    return subtitleTop + subtitleHeight;
}

int milliseconds(double seconds)
{
    return int(std::lround(seconds * 1000));
}

QImage mockContentImage(const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width();
    const qreal h = size.height();
    QLinearGradient sky(QPointF(0, 0), QPointF(0, h));
    sky.setColorAt(0, QColor(255, 140, 90));
    sky.setColorAt(0.6, QColor(250, 205, 120));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 236, 170));
    painter.drawEllipse(QPointF(w * 0.7, h * 0.42), h * 0.14, h * 0.14);
    QPainterPath far;
    far.moveTo(0, h * 0.7);
    far.cubicTo(w * 0.25, h * 0.45, w * 0.45, h * 0.8, w * 0.65, h * 0.6);
    far.cubicTo(w * 0.8, h * 0.5, w * 0.9, h * 0.6, w, h * 0.55);
    far.lineTo(w, h);
    far.lineTo(0, h);
    painter.setBrush(QColor(70, 110, 150));
    painter.drawPath(far);
    QPainterPath near;
    near.moveTo(0, h * 0.85);
    near.cubicTo(w * 0.3, h * 0.7, w * 0.6, h * 0.95, w, h * 0.78);
    near.lineTo(w, h);
    near.lineTo(0, h);
    painter.setBrush(QColor(40, 80, 90));
    painter.drawPath(near);
    return image;
}

QImage blackAndWhite(const QImage& image)
{
    return image.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace lumivast::onboarding
