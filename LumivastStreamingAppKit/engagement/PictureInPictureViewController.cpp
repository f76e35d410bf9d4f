/*
 * Draws a mock screen holding a mock application window and plays that window's trip into the
 * corner and back. animateIn() picks the small layout and hands animateLayout() a continuation,
 * which waits on the main queue, picks the full layout and moves again. m_layout holds the
 * destination, while the window's geometry and m_imageTop hold where things stand now; moves and
 * layout passes both go through placeApplication(), which writes that state. While m_runningMoves
 * is above zero the animation decides the window's place, and a resize leaves it alone.
 */
#include "LumivastStreamingAppKit/engagement/PictureInPictureViewController.h"

#include "LumivastStreamingAppKit/core/ImageAssets.h"
#include "LumivastStreamingAppKit/engagement/OnBoardingPageDrawing.h"
#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/platform/windowing/TimingFunction.h"
#include "LumivastStreamingAppKit/platform/windowing/ViewAlpha.h"
#include "LumivastStreamingAppKit/widgets/ImageView.h"
#include "LumivastStreamingAppKit/widgets/LayerView.h"
#include "LumivastStreamingAppKit/widgets/StyleColors.h"

#include <QLabel>
#include <QPointer>
#include <QVariantAnimation>

namespace lumivast {

namespace {

const StoryboardScene<PictureInPictureViewController> scene(QStringLiteral("OnBoarding"));

constexpr int kIconContainerSize = 40;
constexpr QSize kScreenSize(300, 178);
constexpr int kScreenMenuBarHeight = 8;

// Mixes x, y, width and height separately: halfway from (22, 14, 256 × 150) to (191, 115, 103 ×
// 57) is (106.5, 64.5, 179.5 × 103.5). Fractions are kept here and rounded in placeApplication().
QRectF interpolated(const QRectF& from, const QRectF& to, qreal progress)
{
    const auto mix = [progress](qreal a, qreal b) { return a + (b - a) * progress; };
    return QRectF(mix(from.x(), to.x()), mix(from.y(), to.y()), mix(from.width(), to.width()), mix(from.height(), to.height()));
}

} // namespace

PictureInPictureViewController::ApplicationLayout PictureInPictureViewController::applicationLayout(bool forPictureInPicture,
                                                                                                   qreal menuBarHeight)
{
    // The negative offset cancels the bar: with a bar of 16 the picture's top is 16 - 16 = 0, so
    // it covers the whole 103 × 57 window.
    if (forPictureInPicture)
        return {QSizeF(103, 57), true, -menuBarHeight};
    // The picture starts right below the bar and gets 150 - 16 = 134 of the height.
    return {QSizeF(256, 150), false, 0};
}

QRectF PictureInPictureViewController::applicationFrame(const ApplicationLayout& layout, const QSizeF& screen)
{
    // On the 300 × 178 mock screen the small window lands at x = 300 - 6 - 103 = 191, y = 178 - 6
    // - 57 = 115.
    if (layout.pinnedToCorner)
        return QRectF(QPointF(screen.width() - cornerMargin - layout.size.width(), screen.height() - cornerMargin - layout.size.height()),
                      layout.size);
    // The full window lands at x = (300 - 256) / 2 = 22, y = (178 - 150) / 2 = 14.
    return QRectF(QPointF((screen.width() - layout.size.width()) / 2, (screen.height() - layout.size.height()) / 2), layout.size);
}

// Parents are made before the views inside them; the members' order in the class decides this, not
// the order of this list. The background is made first because later siblings are stacked above
// it. m_layout takes the bar's height from the constant, as the bar has no geometry yet, and must
// be set before layoutPage() reads it.
PictureInPictureViewController::PictureInPictureViewController(QWidget* parent)
    : QWidget(parent),
      m_backgroundView(new onboarding::GradientView(onboarding::backgroundFirstColor(), onboarding::backgroundSecondColor(), this)),
      m_pipIconContainerView(new LayerView(this)),
      m_titleLabel(onboarding::makeTitleLabel(QStringLiteral("Picture in Picture"), this)),
      m_subtitleLabel(onboarding::makeSubtitleLabel(
          QStringLiteral("Keep watching in a small window that stays on top while you work."), this)),
      m_screenView(new LayerView(this)),
      m_screenViewMenuBar(new LayerView(m_screenView)),
      m_animatedApplicationView(new LayerView(m_screenView)),
      m_animatedApplicationMenuBar(new LayerView(m_animatedApplicationView)),
      m_closeButtonView(new LayerView(m_animatedApplicationMenuBar)),
      m_minimizeButtonView(new LayerView(m_animatedApplicationMenuBar)),
      m_fullscreenButtonView(new LayerView(m_animatedApplicationMenuBar)),
      m_applicationImageView(new ImageView(m_animatedApplicationView)),
      m_layout(applicationLayout(false, applicationMenuBarHeight))
{
    setObjectName(QStringLiteral("PictureInPictureViewController"));

    m_pipIconContainerView->setCornerRadius(6);
    m_pipIconContainerView->setBackgroundColor(style::palette::hoverFill());
    auto* icon = new ImageView(m_pipIconContainerView);
    icon->setImageScaling(ImageView::Scaling::proportionallyUpOrDown);
    icon->setImage(ImageAssets::main().image(QStringLiteral("pip_enter"), 2 * kIconContainerSize));
    // An inset of 8 on every side leaves a 24 × 24 icon in the 40 × 40 container.
    icon->setGeometry(8, 8, kIconContainerSize - 16, kIconContainerSize - 16);

    m_screenView->setCornerRadius(2);
    m_screenView->setBackgroundColor(style::palette::lightFill());
    m_screenViewMenuBar->setBackgroundColor(style::palette::hoverFill());
    m_animatedApplicationView->setCornerRadius(4);
    m_animatedApplicationView->setBackgroundColor(style::palette::hoverFill());
    m_animatedApplicationMenuBar->setBackgroundColor(onboarding::mockMenuBarColor());
    onboarding::styleWindowButtons(m_closeButtonView, m_minimizeButtonView, m_fullscreenButtonView);
    m_applicationImageView->setImageScaling(ImageView::Scaling::proportionallyUpOrDown);
    // Twice the 256 × 134 the picture gets in the full layout, so the proportions match and it
    // fills its view there.
    m_applicationImageView->setImage(onboarding::mockContentImage(QSize(512, 268)));
    // The picture's view was made after the bar and would lie over it; raised, the bar stays in
    // front while the picture slides up behind it and the bar fades.
    m_animatedApplicationMenuBar->raise();
    layoutPage();
}

PictureInPictureViewController::~PictureInPictureViewController() = default;

// Defined here because the header only forward-declares GradientView, and the conversion to
// QWidget* needs the full type.
QWidget* PictureInPictureViewController::backgroundView() const
{
    return m_backgroundView;
}

// Changes the destination without moving anything itself; a move already running heads for the new
// one from its next step. The bar's height is valid here because the constructor's layoutPage()
// has already sized the bar.
void PictureInPictureViewController::setUpApplicationLayout(bool forPictureInPicture)
{
    m_layout = applicationLayout(forPictureInPicture, m_animatedApplicationMenuBar->height());
}

void PictureInPictureViewController::animateIn()
{
    setUpApplicationLayout(true);
    // The pause is queued outside the page's ownership and may end after the page has been
    // deleted, so the continuations hold a guarded pointer instead of `this`.
    const QPointer<PictureInPictureViewController> page(this);
    animateLayout(0.0, [page] {
        platform::MainQueue::asyncAfter(pauseSeconds, [page] {
            if (!page)
                return;
            page->setUpApplicationLayout(false);
            page->animateLayout(1.0, [page] {
                if (page)
                    emit page->demonstrationEnded();
            });
        });
    });
}

// The start is taken from what is on screen now, so a move begun in the middle of another
// continues without a jump. The destination is m_layout, which callers set beforehand with
// setUpApplicationLayout(). The animation is a child of the page and goes with it, in which case
// the completion does not run.
void PictureInPictureViewController::animateLayout(qreal menuBarAlpha, std::function<void()> completion)
{
    const QRectF from = m_animatedApplicationView->geometry();
    const qreal fromImageTop = m_imageTop;
    auto* move = new QVariantAnimation(this);
    move->setStartValue(0.0);
    move->setEndValue(1.0);
    move->setDuration(moveMilliseconds);
    move->setEasingCurve(platform::TimingFunction::easeInEaseOut());
    // The target is read at each step: a later layout change takes over the move.
    connect(move, &QVariantAnimation::valueChanged, this, [this, from, fromImageTop](const QVariant& value) {
        const qreal progress = value.toReal();
        placeApplication(interpolated(from, applicationFrame(m_layout, m_screenView->size()), progress),
                         fromImageTop + (m_layout.imageTop - fromImageTop) * progress);
    });
    // The count drops before the completion runs, so a layout pass started from the completion may
    // place the window again.
    connect(move, &QVariantAnimation::finished, this, [this, completion = std::move(completion)] {
        --m_runningMoves;
        completion();
    });
    // A count and not a flag, since overlapping demonstrations can have two moves running; the
    // first to end must not give the window back to layoutPage().
    ++m_runningMoves;
    // Same duration and curve as the move, so the bar is gone when the picture has reached the
    // window's top.
    platform::animateViewAlpha(m_animatedApplicationMenuBar, menuBarAlpha, moveMilliseconds, platform::TimingFunction::easeInEaseOut());
    move->start(QAbstractAnimation::DeleteWhenStopped);
}

void PictureInPictureViewController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutPage();
}

// Stacks the icon at 22, the texts from 22 + 40 + 12 = 74 and the screen 14 below them, each
// centred: on a page 500 wide the screen starts at x = 100.
void PictureInPictureViewController::layoutPage()
{
    m_backgroundView->setGeometry(rect());
    m_pipIconContainerView->setGeometry((width() - kIconContainerSize) / 2, 22, kIconContainerSize, kIconContainerSize);
    const int textsBottom = onboarding::placeTexts(m_titleLabel, m_subtitleLabel, width(), 22 + kIconContainerSize + 12);
    m_screenView->setGeometry(QRect(QPoint((width() - kScreenSize.width()) / 2, textsBottom + 14), kScreenSize));
    m_screenViewMenuBar->setGeometry(0, 0, kScreenSize.width(), kScreenMenuBarHeight);
    // During a move, placing the window here would make it jump to its destination. Its
    // coordinates are relative to the mock screen, whose size is fixed, so the move stays right
    // when the page is resized.
    if (m_runningMoves == 0)
        placeApplication(applicationFrame(m_layout, m_screenView->size()), m_layout.imageTop);
}

// Keeps the unrounded offset in m_imageTop as the start of the next move, and rounds only what is
// given to the widgets.
void PictureInPictureViewController::placeApplication(const QRectF& frame, qreal imageTop)
{
    m_imageTop = imageTop;
    m_animatedApplicationView->setGeometry(frame.toRect());
    const int width = m_animatedApplicationView->width();
    const int height = m_animatedApplicationView->height();
    const int barHeight = int(applicationMenuBarHeight);
    m_animatedApplicationMenuBar->setGeometry(0, 0, width, barHeight);
    onboarding::placeWindowButtons(m_closeButtonView, m_minimizeButtonView, m_fullscreenButtonView, barHeight, 8);
    // The picture takes what is left under its top: in a window 150 high, offset 0 gives top 16
    // and height 134.
    const int top = barHeight + qRound(imageTop);
    m_applicationImageView->setGeometry(0, top, width, height - top);
}

} // namespace lumivast
