/*
 * Supplies the onboarding pages with style colours, a gradient background, mock window buttons,
 * text labels and a painted sample picture. The colour getters read the standard onboarding style
 * on each call, while the landscape's colours are fixed in the code. Making and placing are
 * separate: a page creates and styles its widgets once, then calls the place functions on every
 * layout with its current size. placeTexts() returns where the texts end, so the page can put its
 * own drawing below them.
 */
#include "LumivastStreamingAppKit/engagement/OnBoardingPageDrawing.h"

#include "LumivastStreamingAppKit/widgets/LayerView.h"
#include "LumivastStreamingAppKit/widgets/style/ControlStyles.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace lumivast::onboarding {

QColor backgroundFirstColor()
{
    return style::onboardingPage::standard().backgroundFirst;
}

QColor backgroundSecondColor()
{
    return style::onboardingPage::standard().backgroundSecond;
}

QColor streamingSitesBackgroundSecondColor()
{
    return style::onboardingPage::standard().streamingSitesBackgroundSecond;
}

QColor sliderKnobColor()
{
    return style::onboardingPage::standard().sliderKnob;
}

QColor mockMenuBarColor()
{
    return style::onboardingPage::standard().mockMenuBar;
}

QColor windowCloseColor()
{
    return style::onboardingPage::standard().windowClose;
}

QColor windowMinimizeColor()
{
    return style::onboardingPage::standard().windowMinimize;
}

QColor windowFullscreenColor()
{
    return style::onboardingPage::standard().windowFullscreen;
}

GradientView::GradientView(QColor first, QColor second, QWidget* parent)
    : QWidget(parent), m_first(std::move(first)), m_second(std::move(second))
{
    // The background fills the whole page, so it lets mouse events through instead of taking them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GradientView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Widget coordinates grow downwards, so the gradient starts at height() to put the first
    // colour at the bottom.
    QLinearGradient gradient(QPointF(0, height()), QPointF(0, 0));
    gradient.setColorAt(0, m_first);
    gradient.setColorAt(1, m_second);
    painter.fillRect(rect(), gradient);
}

// All three pointers must be non-null. Only the look is set here; size and position come from
// placeWindowButtons().
void styleWindowButtons(LayerView* close, LayerView* minimize, LayerView* fullscreen)
{
    const std::pair<LayerView*, QColor> buttons[] = {
        {close, windowCloseColor()}, {minimize, windowMinimizeColor()}, {fullscreen, windowFullscreenColor()}};
    for (const auto& [button, color] : buttons) {
        button->setCircular(true);
        button->setBackgroundColor(color);
    }
}

// The margin above the buttons also sets their left inset, plus 2. With a bar of 18 and a diameter
// of 8, top is 5, the gap is 4 and the buttons start at x 7, 19 and 31.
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
    style::apply(*label, style::onboardingPage::standard().title);
    return label;
}

QLabel* makeSubtitleLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(13);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    // Wrapping lets placeTexts() ask how tall the text becomes at a given width.
    label->setWordWrap(true);
    style::apply(*label, style::onboardingPage::standard().subtitle);
    return label;
}

// Returns the y just below the subtitle. A page 560 wide leaves 432 for both texts after the
// insets of 64 on each side.
int placeTexts(QLabel* title, QLabel* subtitle, int pageWidth, int top)
{
    constexpr int sideInset = 64;
    const int width = pageWidth - 2 * sideInset;
    const int titleHeight = title->sizeHint().height();
    title->setGeometry(sideInset, top, width, titleHeight);
    const int subtitleTop = top + titleHeight + 6;
    // The height depends on the wrapped line count, so it is asked for at the final width and not
    // taken from the size hint.
    const int subtitleHeight = subtitle->heightForWidth(width);
    subtitle->setGeometry(sideInset, subtitleTop, width, subtitleHeight);
    return subtitleTop + subtitleHeight;
}

int milliseconds(double seconds)
{
    // Rounds instead of truncating, so a product just under a whole number does not lose a
    // millisecond.
    return int(std::lround(seconds * 1000));
}

// The sample picture's own colours, an evening landscape: content the brightness setting acts
// on, not a look of the program.
struct SampleLandscape {
    QColor skyTop;
    QColor skyMiddle;
    QColor sun;
    QColor farHills;
    QColor nearHills;
};

QImage mockContentImage(const QSize& size)
{
    static const SampleLandscape st{QColor(255, 140, 90), QColor(250, 205, 120), QColor(255, 236, 170), QColor(70, 110, 150), QColor(40, 80, 90)};
    // A new QImage holds uninitialised pixels; the sky fill below covers them all before anything
    // else is drawn.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width();
    const qreal h = size.height();
    QLinearGradient sky(QPointF(0, 0), QPointF(0, h));
    sky.setColorAt(0, st.skyTop);
    // Below 60% of the height the gradient keeps this last colour.
    sky.setColorAt(0.6, st.skyMiddle);
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(st.sun);
    // Both radii come from the height, so the sun stays round whatever the picture's proportions.
    painter.drawEllipse(QPointF(w * 0.7, h * 0.42), h * 0.14, h * 0.14);
    QPainterPath far;
    far.moveTo(0, h * 0.7);
    far.cubicTo(w * 0.25, h * 0.45, w * 0.45, h * 0.8, w * 0.65, h * 0.6);
    far.cubicTo(w * 0.8, h * 0.5, w * 0.9, h * 0.6, w, h * 0.55);
    // The ridge line is closed through the two bottom corners, which fills the hill down to the
    // edge. The near hills come later and cover the far ones.
    far.lineTo(w, h);
    far.lineTo(0, h);
    painter.setBrush(st.farHills);
    painter.drawPath(far);
    QPainterPath near;
    near.moveTo(0, h * 0.85);
    near.cubicTo(w * 0.3, h * 0.7, w * 0.6, h * 0.95, w, h * 0.78);
    near.lineTo(w, h);
    near.lineTo(0, h);
    painter.setBrush(st.nearHills);
    painter.drawPath(near);
    return image;
}

QImage blackAndWhite(const QImage& image)
{
    // The grey format drops the colour; converting back gives the result the same pixel format as
    // mockContentImage().
    return image.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace lumivast::onboarding
