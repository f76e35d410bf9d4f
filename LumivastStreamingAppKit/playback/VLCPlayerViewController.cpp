#include "LumivastStreamingAppKit/playback/VLCPlayerViewController.h"

#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/core/Navigation.h"
#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/library/LocalFileAccessor.h"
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

VLCPlayerViewController::~VLCPlayerViewController()
{
    m_mediaPlayer.reset();
    if (m_fileAccessor)
        m_fileAccessor->stopAccessing();
}

void VLCPlayerViewController::setViewModel(std::shared_ptr<VLCPlayerViewModel> viewModel)
{
    m_viewModel = std::move(viewModel);
    m_navigationObserver = {};
    const std::shared_ptr<NavigationService> navigation = m_viewModel ? m_viewModel->navigationService : nullptr;
    if (!navigation)
        return;
    // A file asked for before the window showed its player plays all the same.
    if (const std::optional<Navigation>& requested = navigation->requestedNavigation(); requested && requested->asLocalFile())
        navigationDidChange(*requested);
    const QPointer<VLCPlayerViewController> self(this);
    m_navigationObserver = navigation->observeNavigationRequests([self](const Navigation& requested) {
        if (self)
            self->navigationDidChange(requested);
    });
}

void VLCPlayerViewController::navigationDidChange(const Navigation& navigation)
{
    if (m_mediaPlayer && m_mediaPlayer->isPlaying())
        m_mediaPlayer->pause();
    if (const Navigation::LocalFile* file = navigation.asLocalFile(); file && file->accessor)
        loadLocalFile(file->accessor);
}

void VLCPlayerViewController::loadLocalFile(const std::shared_ptr<LocalFileAccessor>& accessor)
{
    if (!m_mediaPlayer && !makeMediaPlayer())
        return;
    if (m_fileAccessor)
        m_fileAccessor->stopAccessing();
    m_fileAccessor = accessor;
    m_mediaPlayer->loadMedia(m_fileAccessor->startAccessing());
}

bool VLCPlayerViewController::makeMediaPlayer()
{
    const std::shared_ptr<MediaService> media = OptionalRequirement<MediaService>().get();
    if (!media)
        return false;
    m_videoView = media->makeVideoView(rect());
    m_videoView->setParent(this);
    m_videoView->setGeometry(rect());
    m_videoView->lower();
    m_videoView->show();
    m_mediaPlayer = media->makeMediaPlayer(m_videoView);
    if (m_mediaPlayer)
        m_mediaPlayer->setDelegate(MediaPlayerDelegate::weakReference());
    return m_mediaPlayer != nullptr;
}

void VLCPlayerViewController::playerStateDidChange(const platform::Notification&)
{
    if (m_stateChange)
        m_stateChange(*this);
}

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
    if (!m_mediaPlayer)
        return ContentViewerVideoState::noVideo();
    return m_mediaPlayer->isPlaying() ? ContentViewerVideoState::playing() : ContentViewerVideoState::paused();
}

void VLCPlayerViewController::perform(const ContentViewerCommand& command)
{
    if (!m_mediaPlayer)
        return;
    const bool playing = m_mediaPlayer->isPlaying();
    if (command.isPlay() || (command.isTogglePlayPause() && !playing))
        m_mediaPlayer->play();
    else if (command.isPause() || (command.isTogglePlayPause() && playing))
        m_mediaPlayer->pause();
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
    if (m_videoView)
        m_videoView->setGeometry(rect());
    layoutMediaControlsHud();
}

void VLCPlayerViewController::layoutMediaControlsHud()
{
    m_mediaControlsHud->setGeometry(0, height() - mediaControlsHudHeight, width(), mediaControlsHudHeight);
}

} // namespace lumivast
