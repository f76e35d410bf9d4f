/*
 * Draws the onboarding's welcome page: a logo, two texts and a link to the terms over a gradient.
 * The content starts invisible, and animateIn() fades it in while sliding it to its resting place.
 * The slide changes only m_stackViewCenterYConstant; layoutPage() turns that offset into a
 * position, so a resize during the animation lands in the right spot. The logo is rendered for the
 * current pixel density, once at construction and again on showing if the density differs.
 */
#include "LumivastStreamingAppKit/engagement/TitleViewController.h"

#include "LumivastAPIKit/EnvironmentSetting.h"
#include "LumivastStreamingAppKit/core/ImageAssets.h"
#include "LumivastStreamingAppKit/core/feature-flags/RemoteFeatureFlagsService.h"
#include "LumivastStreamingAppKit/engagement/OnBoardingPageDrawing.h"
#include "LumivastStreamingAppKit/platform/desktop/UrlOpener.h"
#include "LumivastStreamingAppKit/platform/desktop/WebAddress.h"
#include "LumivastStreamingAppKit/platform/images/VectorImage.h"
#include "LumivastStreamingAppKit/platform/process/Bundle.h"
#include "LumivastStreamingAppKit/platform/windowing/TimingFunction.h"
#include "LumivastStreamingAppKit/platform/windowing/ViewAlpha.h"
#include "LumivastStreamingAppKit/widgets/style/ControlStyles.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace lumivast {

namespace {

const StoryboardScene<TitleViewController> scene(QStringLiteral("OnBoarding"));

// The room the container's controls take at the bottom of every page.
constexpr int kControlsHeight = 64;

} // namespace

TitleViewController::TitleViewController(QWidget* parent)
    : QWidget(parent),
      m_backgroundView(new onboarding::GradientView(onboarding::backgroundFirstColor(), onboarding::backgroundSecondColor(), this)),
      m_contentStackView(new QWidget(this)),
      m_logoView(new QLabel),
      m_privacyLinkButton(nullptr)
{
    setObjectName(QStringLiteral("TitleViewController"));

    m_logoView->setObjectName(QStringLiteral("logoView"));
    m_logoView->setAlignment(Qt::AlignCenter);
    m_logoView->setFixedSize(logoSide, logoSide);
    // Gives the label a first picture from the density known so far; showEvent() corrects it if
    // the window's screen differs.
    showLogo();
    // The texts, like the logo and the link, are made without a parent; adding them to the stack's
    // layout below hands them to m_contentStackView.
    auto* title = onboarding::makeTitleLabel(QStringLiteral("Welcome to %1").arg(platform::Bundle::main().name()), nullptr);
    auto* subtitle = onboarding::makeSubtitleLabel(QStringLiteral("Your streaming sites in a window of their own."), nullptr);

    auto* terms = new QPushButton(QStringLiteral("Terms of Service"));
    m_privacyLinkButton = terms;
    terms->setObjectName(QStringLiteral("privacyLinkButton"));
    terms->setFocusPolicy(Qt::NoFocus);
    terms->setCursor(Qt::PointingHandCursor);
    terms->setFlat(true);
    style::apply(*terms, style::onboardingPage::standard().termsLink);
    connect(m_privacyLinkButton, &QAbstractButton::clicked, this, &TitleViewController::privacyLinkButtonClicked);

    auto* stack = new QVBoxLayout(m_contentStackView);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    stack->addWidget(m_logoView, 0, Qt::AlignHCenter);
    stack->addSpacing(4);
    stack->addWidget(title);
    stack->addWidget(subtitle);
    stack->addSpacing(6);
    stack->addWidget(m_privacyLinkButton, 0, Qt::AlignHCenter);

    // Hidden until animateIn() is called; without that call only the gradient shows.
    platform::setViewAlpha(m_contentStackView, 0);
    layoutPage();
}

TitleViewController::~TitleViewController() = default;

std::optional<platform::Url> TitleViewController::termsOfServiceUrl()
{
    // The address is worked out on each call and not stored. The result is empty if origin and
    // path do not form a valid address.
    const QString origin =
        platform::webOrigin(api::environmentSetting("LUMIVAST_WEB_HOST", RemoteFeatureFlagsService::defaultWebHost));
    return platform::Url::fromString(origin + QStringLiteral("/tos"));
}

QWidget* TitleViewController::backgroundView() const
{
    return m_backgroundView;
}

void TitleViewController::animateIn()
{
    // Two running slides would both write the offset and pull the content to and fro, so the
    // earlier one is stopped first.
    if (m_slide)
        m_slide->stop();
    auto* slide = new QVariantAnimation(this);
    // Starts from the present offset and not from a fixed one, so a repeated call carries on from
    // where the content stands, without a jump.
    slide->setStartValue(m_stackViewCenterYConstant);
    slide->setEndValue(0.0);
    slide->setDuration(animateInMilliseconds);
    slide->setEasingCurve(platform::TimingFunction::easeInEaseOut());
    connect(slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_stackViewCenterYConstant = value.toReal();
        layoutPage();
    });
    m_slide = slide;
    // The animation deletes itself when it ends or is stopped, so repeated calls leave no finished
    // ones behind on the page.
    slide->start(QAbstractAnimation::DeleteWhenStopped);
    platform::animateViewAlpha(m_contentStackView, 1.0, animateInMilliseconds, platform::TimingFunction::easeInEaseOut());
}

void TitleViewController::privacyLinkButtonClicked()
{
    // An opener already in place is kept; the desktop's own is made only at the first click that
    // finds none.
    if (!m_urlOpener)
        m_urlOpener = std::make_shared<platform::DesktopUrlOpener>();
    if (const std::optional<platform::Url> url = termsOfServiceUrl())
        m_urlOpener->openUrl(*url);
}

void TitleViewController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutPage();
}

void TitleViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window's screen, and so its pixel density, is known once it is shown.
    showLogo();
}

void TitleViewController::showLogo()
{
    // As many pixels as the screen shows in its place: a picture of fewer, stretched by the
    // screen's scale, comes out blurred.
    const qreal ratio = devicePixelRatioF();
    // Rounded up so that a fractional scale does not leave the picture a pixel short: a side of 75
    // at 1.5 gives 112.5, so 113 pixels.
    const int pixels = int(std::ceil(logoSide * ratio));
    // Showing the page again at the same density needs no new rendering. Both size and ratio are
    // compared, as either can differ after a move to another screen.
    if (const QPixmap shown = m_logoView->pixmap(); !shown.isNull() && shown.width() == pixels && shown.devicePixelRatio() == ratio)
        return;
    const QString name = QStringLiteral("lumivastStreaming");
    std::optional<QImage> image = platform::vectorImagePixels(name, QSize(pixels, pixels));
    // The vector picture comes first since it is drawn at the exact size; the stored image is
    // scaled only when that fails. With neither, the label stays as it is.
    if (!image) {
        image = ImageAssets::main().image(name);
        if (image)
            *image = image->scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    if (!image)
        return;
    QPixmap pixmap = QPixmap::fromImage(*image);
    // Without the ratio the label would take every pixel for a layout unit, and the logo would
    // outgrow its fixed square on a dense screen.
    pixmap.setDevicePixelRatio(ratio);
    m_logoView->setPixmap(pixmap);
}

void TitleViewController::layoutPage()
{
    m_backgroundView->setGeometry(rect());
    const QSize content(width() - 80, m_contentStackView->sizeHint().height());
    // Centres the content slightly above the middle to allow for the controls: at a height of 500,
    // (500 - 32) / 2 = 234 and not 250. A positive slide offset moves it further down.
    const int centreY = (height() - kControlsHeight / 2) / 2 + qRound(m_stackViewCenterYConstant);
    // The width of the content is 80 less than the page's, which leaves a margin of 40 on either
    // side.
    m_contentStackView->setGeometry((width() - content.width()) / 2, centreY - content.height() / 2, content.width(), content.height());
}

} // namespace lumivast
