#include "LumivastStreamingAppKit/playback/VLCPlayerViewController.h"

#include "LumivastStreamingAppKit/platform/ViewAlpha.h"
#include "LumivastStreamingAppKit/web/ContentViewerService.h"

#include <QPalette>

namespace lumivast {

namespace {

const StoryboardScene<VLCPlayerViewController> scene(QStringLiteral("VLCPlayer"));

constexpr int mediaControlsHudHeight = 64;
constexpr int autoHideMs = 4000;

} // namespace

VLCPlayerViewController::VLCPlayerViewController(QWidget* parent) : QWidget(parent), m_mediaControlsHud(new QWidget(this))
{
    setObjectName(QStringLiteral("VLCPlayerViewController"));
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);

    m_mediaControlsHud->setObjectName(QStringLiteral("mediaControlsHud"));
    m_mediaControlsHud->setAutoFillBackground(true);
    QPalette hud = m_mediaControlsHud->palette();
    hud.setColor(QPalette::Window, QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.8f));
    m_mediaControlsHud->setPalette(hud);
    layoutMediaControlsHud();

    m_mediaHudAutoHideTimer.setSingleShot(true);
    m_mediaHudAutoHideTimer.setInterval(autoHideMs);
    connect(&m_mediaHudAutoHideTimer, &QTimer::timeout, this, &VLCPlayerViewController::autoHideMediaControlsHud);
}

VLCPlayerViewController::~VLCPlayerViewController() = default;

void VLCPlayerViewController::setMediaControlsHudHidden(bool hidden)
{
    QWidget* hud = m_mediaControlsHud;
    if (!hidden)
        hud->show();
    platform::animateViewAlpha(hud, hidden ? 0.0 : 1.0, mediaControlsFadeMs, QEasingCurve::InOutQuad,
                               [hud, hidden] { hud->setVisible(!hidden); });
}

void VLCPlayerViewController::showMediaControlsHud()
{
    if (m_mediaControlsHud->isHidden() || platform::viewAlpha(m_mediaControlsHud) < 1.0)
        setMediaControlsHudHidden(false);
    m_mediaHudAutoHideTimer.start(autoHideMs);
}

void VLCPlayerViewController::autoHideMediaControlsHud()
{
    setMediaControlsHudHidden(true);
}

ContentViewerVideoState VLCPlayerViewController::videoContentState() const
{
    return ContentViewerVideoState::noVideo();
}

void VLCPlayerViewController::perform(const ContentViewerCommand&)
{
    // Nothing plays yet: no command finds a player.
}

void VLCPlayerViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_viewModel && m_viewModel->contentViewerService)
        m_viewModel->contentViewerService->registerContentViewer(*this);
}

void VLCPlayerViewController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutMediaControlsHud();
}

void VLCPlayerViewController::layoutMediaControlsHud()
{
    m_mediaControlsHud->setGeometry(0, height() - mediaControlsHudHeight, width(), mediaControlsHudHeight);
}

} // namespace lumivast
