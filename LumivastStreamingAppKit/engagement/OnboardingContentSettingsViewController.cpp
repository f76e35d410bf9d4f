/*
 * Shows a mock player window beside three mock sliders and plays a chain of steps in which a knob
 * moves while the picture changes to match. animateIn() starts the chain at step 0; each step
 * waits for its delay, runs a slide and a fade together, and the end of the slide starts the next
 * step. Each slider's stored position is the link between animation and layout: the slide writes
 * it and layoutPage() turns it into geometry. The constructor therefore fills in all the sliders
 * before it first lays out the page. Where window opacity cannot be set, the transparency slider
 * is dimmed and its steps are skipped.
 */
#include "LumivastStreamingAppKit/engagement/OnboardingContentSettingsViewController.h"

#include "LumivastStreamingAppKit/engagement/OnBoardingPageDrawing.h"
#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/platform/windowing/DisplayServer.h"
#include "LumivastStreamingAppKit/platform/windowing/TimingFunction.h"
#include "LumivastStreamingAppKit/platform/windowing/ViewAlpha.h"
#include "LumivastStreamingAppKit/widgets/ImageView.h"
#include "LumivastStreamingAppKit/widgets/LayerView.h"
#include "LumivastStreamingAppKit/widgets/style/ControlStyles.h"

#include <QLabel>
#include <QPointer>
#include <QVariantAnimation>

#include <cmath>

namespace lumivast {

namespace {

const StoryboardScene<OnboardingContentSettingsViewController> scene(QStringLiteral("OnBoarding"));

using Page = OnboardingContentSettingsViewController;

constexpr QSize kApplicationSize(230, 150);
constexpr int kTitleBarHeight = 18;
constexpr QSize kSliderPanelSize(180, 150);
constexpr int kGap = 18;
constexpr int kTrackWidth = 64;
constexpr int kTrackHeight = 4;
constexpr int kKnobSize = 12;

} // namespace

// The steps come in pairs: one takes a knob to 0 and brings its effect in, the next takes both
// back. Saturation goes 20, 0, 20 while the black-and-white picture's alpha goes 0, 1, 0, so the
// page ends as it began.
const std::array<Page::Step, 6>& OnboardingContentSettingsViewController::steps()
{
    static const std::array<Step, 6> chain = {{
        {0.0, Knob::saturation, 0, 0.5, Timing::easeIn, Fading::blackAndWhiteImage, 1.0},
        {0.33, Knob::saturation, 20, 0.5, Timing::easeIn, Fading::blackAndWhiteImage, 0.0},
        {0.3, Knob::brightness, 0, 0.5, Timing::easeOut, Fading::brightnessOverlay, 0.9},
        {0.33, Knob::brightness, 5, 0.5, Timing::easeIn, Fading::brightnessOverlay, 0.0},
        {0.2, Knob::transparency, 0, 0.7, Timing::easeOut, Fading::applicationContent, 0.1},
        {0.33, Knob::transparency, 15, 0.7, Timing::easeIn, Fading::applicationContent, 1.0},
    }};
    return chain;
}

// These values must match the second step of each pair in steps(), or a knob would end the chain
// away from where it started.
qreal OnboardingContentSettingsViewController::restingKnobPosition(Knob knob)
{
    switch (knob) {
    case Knob::saturation:
        return 20;
    case Knob::brightness:
        return 5;
    case Knob::transparency:
        return 15;
    }
    return 0;
}

QEasingCurve OnboardingContentSettingsViewController::curve(Timing timing)
{
    return timing == Timing::easeIn ? platform::TimingFunction::easeIn() : platform::TimingFunction::easeOut();
}

// Several members are parents of later ones, and C++ initialises members in the order of their
// declaration, so the class must declare parents first. Sibling widgets made later lie on top: the
// black-and-white picture has to follow the colour one, and the brightness veil both.
OnboardingContentSettingsViewController::OnboardingContentSettingsViewController(QWidget* parent)
    : QWidget(parent),
      m_backgroundView(new onboarding::GradientView(onboarding::backgroundFirstColor(), onboarding::backgroundSecondColor(), this)),
      m_applicationContainerView(new LayerView(this)),
      m_applicationTitleBar(new LayerView(m_applicationContainerView)),
      m_applicationContentView(new LayerView(m_applicationContainerView)),
      m_applicationCloseButtonView(new LayerView(m_applicationTitleBar)),
      m_applicationMinimizeButtonView(new LayerView(m_applicationTitleBar)),
      m_applicationFullscreenButtonView(new LayerView(m_applicationTitleBar)),
      m_contentImage(new ImageView(m_applicationContentView)),
      m_screenCapBlackAndWhiteImage(new ImageView(m_applicationContentView)),
      m_brightnessContentView(new LayerView(m_applicationContentView)),
      m_sliderContainerView(new LayerView(this)),
      m_titleLabel(onboarding::makeTitleLabel(QStringLiteral("Make it yours"), this)),
      m_subtitleLabel(onboarding::makeSubtitleLabel(
          platform::canSetWindowOpacity() ? QStringLiteral("Set the window's transparency and the video's brightness and saturation.")
                                          : QStringLiteral("Set the video's brightness and saturation."),
          this))
{
    setObjectName(QStringLiteral("OnboardingContentSettingsViewController"));

    m_applicationContainerView->setCornerRadius(4);
    m_applicationTitleBar->setBackgroundColor(style::palette::hoverFill());
    m_applicationContentView->setBackgroundColor(style::palette::hoverFill());
    onboarding::styleWindowButtons(m_applicationCloseButtonView, m_applicationMinimizeButtonView, m_applicationFullscreenButtonView);

    const QSize pictureSize(kApplicationSize.width(), kApplicationSize.height() - kTitleBarHeight);
    // Drawn at twice the area it fills, 460 by 264 for 230 by 132, which leaves detail for
    // high-density screens.
    const QImage picture = onboarding::mockContentImage(pictureSize * 2);
    m_contentImage->setImageScaling(ImageView::Scaling::proportionallyUpOrDown);
    m_contentImage->setImage(picture);
    m_screenCapBlackAndWhiteImage->setImageScaling(ImageView::Scaling::proportionallyUpOrDown);
    m_screenCapBlackAndWhiteImage->setImage(onboarding::blackAndWhite(picture));
    // It lies over the colour picture from the start, invisible; raising its alpha is what seems
    // to drain the colour.
    platform::setViewAlpha(m_screenCapBlackAndWhiteImage, 0);

    m_sliderContainerView->setBackgroundColor(style::palette::hoverFill());
    m_sliderContainerView->setCornerRadius(6);
    const std::pair<Knob, QString> rows[] = {
        {Knob::transparency, QStringLiteral("Transparency")},
        {Knob::brightness, QStringLiteral("Brightness")},
        {Knob::saturation, QStringLiteral("Saturation")},
    };
    for (const auto& [knob, title] : rows) {
        // The slot comes from the knob's enum value, so the order of the rows here has no effect
        // on the page; layoutPage() has its own order.
        Slider& row = m_sliders[size_t(knob)];
        row.label = new QLabel(title, m_sliderContainerView);
        QFont font = row.label->font();
        font.setPixelSize(12);
        row.label->setFont(font);
        style::apply(*row.label, style::onboardingPage::standard().settingLabel);
        row.track = new LayerView(m_sliderContainerView);
        row.track->setBackgroundColor(style::onboardingPage::standard().sliderTrack);
        row.track->setCornerRadius(2);
        row.knob = new LayerView(m_sliderContainerView);
        row.knob->setCircular(true);
        row.knob->setBackgroundColor(onboarding::sliderKnobColor());
        row.position = restingKnobPosition(knob);
    }
    if (!platform::canSetWindowOpacity()) {
        // Shown, as the panel's setting is, but plainly out of use and saying why.
        const Slider& row = slider(Knob::transparency);
        const QString reason = platform::waylandForbidsReason(QStringLiteral("make its windows see-through"));
        for (QWidget* part : {static_cast<QWidget*>(row.label), static_cast<QWidget*>(row.track), static_cast<QWidget*>(row.knob)}) {
            part->setEnabled(false);
            part->setToolTip(reason);
        }
        // The label's colour is the page's own, which a disabled state leaves as it is.
        for (QWidget* part : {static_cast<QWidget*>(row.label), static_cast<QWidget*>(row.track), static_cast<QWidget*>(row.knob)})
            platform::setViewAlpha(part, 0.4);
    }

    m_brightnessContentView->setBackgroundColor(style::onboardingPage::standard().brightnessVeil);
    platform::setViewAlpha(m_brightnessContentView, 0);
    // Must come after the loop above, because the layout uses every slider's label, track and
    // knob.
    layoutPage();
}

OnboardingContentSettingsViewController::~OnboardingContentSettingsViewController() = default;

OnboardingContentSettingsViewController::Slider& OnboardingContentSettingsViewController::slider(Knob knob)
{
    return m_sliders[size_t(knob)];
}

const OnboardingContentSettingsViewController::Slider& OnboardingContentSettingsViewController::slider(Knob knob) const
{
    return m_sliders[size_t(knob)];
}

qreal OnboardingContentSettingsViewController::knobPosition(Knob knob) const
{
    return slider(knob).position;
}

QLabel* OnboardingContentSettingsViewController::knobLabel(Knob knob) const
{
    return slider(knob).label;
}

QWidget* OnboardingContentSettingsViewController::knobView(Knob knob) const
{
    return slider(knob).knob;
}

// Fading the application content leaves the mock title bar as it is, since the bar is its sibling
// and not its child.
QWidget* OnboardingContentSettingsViewController::fadingView(Fading fading) const
{
    switch (fading) {
    case Fading::blackAndWhiteImage:
        return m_screenCapBlackAndWhiteImage;
    case Fading::brightnessOverlay:
        return m_brightnessContentView;
    case Fading::applicationContent:
        return m_applicationContentView;
    }
    return nullptr;
}

QWidget* OnboardingContentSettingsViewController::backgroundView() const
{
    return m_backgroundView;
}

// By the table the chain takes 4.89 s, of which 3.4 s are slides and 1.49 s delays; without the
// transparency steps it takes 2.96 s.
void OnboardingContentSettingsViewController::animateIn()
{
    runContentSettingsStep(0);
}

void OnboardingContentSettingsViewController::runContentSettingsStep(int index)
{
    // Running past the last step ends the chain, also when the last steps were skipped.
    if (index >= int(steps().size())) {
        emit chainEnded();
        return;
    }
    const Step& step = steps()[size_t(index)];
    // The constructor disables this label where window opacity cannot be set. Both transparency
    // steps are then passed over along with their delays, and the content stays opaque.
    if (step.knob == Knob::transparency && !slider(Knob::transparency).label->isEnabled()) {
        runContentSettingsStep(index + 1);
        return;
    }
    // The page may be deleted during the delay; the guarded pointer then reads null and the chain
    // stops without a signal.
    const QPointer<OnboardingContentSettingsViewController> page(this);
    platform::MainQueue::asyncAfter(step.delay, [page, index, step] {
        if (!page)
            return;
        // As a child of the page the animation goes with it, so a page deleted in the middle of a
        // slide gets no more callbacks.
        auto* slide = new QVariantAnimation(page);
        // Starts from the stored position and not from a fixed value, so the knob does not jump.
        slide->setStartValue(page->slider(step.knob).position);
        slide->setEndValue(step.knobPosition);
        slide->setDuration(onboarding::milliseconds(step.duration));
        slide->setEasingCurve(curve(step.timing));
        // Each value goes through the stored position and a full layout, so a resize during the
        // slide keeps the knob where it is.
        QObject::connect(slide, &QVariantAnimation::valueChanged, page, [page, knob = step.knob](const QVariant& value) {
            page->slider(knob).position = value.toReal();
            page->layoutPage();
        });
        QObject::connect(slide, &QVariantAnimation::finished, page, [page, index] { page->runContentSettingsStep(index + 1); });
        // The fade has the slide's duration and curve, which keeps the picture's change in step
        // with the knob.
        platform::animateViewAlpha(page->fadingView(step.fading), step.alpha, onboarding::milliseconds(step.duration), curve(step.timing));
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

void OnboardingContentSettingsViewController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutPage();
}

// Runs from the constructor, on each resize and on each animation value, so it only sets geometry
// from the current size and knob positions.
void OnboardingContentSettingsViewController::layoutPage()
{
    m_backgroundView->setGeometry(rect());
    const int textsBottom = onboarding::placeTexts(m_titleLabel, m_subtitleLabel, width(), 34);
    const int demoTop = textsBottom + 28;
    // Centres the window, the gap and the panel as one block: they take 230 + 18 + 180 = 428, so
    // on a page 560 wide the block starts at x 66.
    const int left = (width() - kApplicationSize.width() - kGap - kSliderPanelSize.width()) / 2;

    m_applicationContainerView->setGeometry(QRect(QPoint(left, demoTop), kApplicationSize));
    m_applicationTitleBar->setGeometry(0, 0, kApplicationSize.width(), kTitleBarHeight);
    onboarding::placeWindowButtons(m_applicationCloseButtonView, m_applicationMinimizeButtonView, m_applicationFullscreenButtonView,
                                   kTitleBarHeight, 8);
    const QRect content(0, kTitleBarHeight, kApplicationSize.width(), kApplicationSize.height() - kTitleBarHeight);
    m_applicationContentView->setGeometry(content);
    // The three layers cover the same area, in coordinates of the content view, which already sits
    // below the title bar.
    for (QWidget* layer : {static_cast<QWidget*>(m_contentImage), static_cast<QWidget*>(m_screenCapBlackAndWhiteImage),
                           static_cast<QWidget*>(m_brightnessContentView)})
        layer->setGeometry(QRect(QPoint(0, 0), content.size()));

    m_sliderContainerView->setGeometry(QRect(QPoint(left + kApplicationSize.width() + kGap, demoTop), kSliderPanelSize));
    const Knob order[] = {Knob::transparency, Knob::brightness, Knob::saturation};
    // Three rows of 50 in a panel 150 high, with their middles at 25, 75 and 125.
    const int rowHeight = kSliderPanelSize.height() / 3;
    for (int row = 0; row < 3; ++row) {
        Slider& slider = this->slider(order[row]);
        const int middle = row * rowHeight + rowHeight / 2;
        // The label runs from x 14 to 100 and the track starts at 102, so a longer title has no
        // room to grow.
        slider.label->setGeometry(14, middle - 9, kSliderPanelSize.width() - kTrackWidth - 30, 18);
        const int trackLeft = kSliderPanelSize.width() - 14 - kTrackWidth;
        slider.track->setGeometry(trackLeft, middle - kTrackHeight / 2, kTrackWidth, kTrackHeight);
        // The position is the distance in pixels from the track's left end to the knob's left
        // edge. Values from 0 to 52 keep a knob of 12 on a track of 64; saturation at rest, 20,
        // puts it at x 122.
        slider.knob->setGeometry(trackLeft + qRound(slider.position), middle - kKnobSize / 2, kKnobSize, kKnobSize);
    }
}

} // namespace lumivast
