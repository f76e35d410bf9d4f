/*
 * Plays local files in a video view and keeps the controls over it in step with the player. A
 * request comes in through setViewModel() or navigationRequested(); loadLocalFile() starts file
 * access on a thread, accessStarted() continues on the main thread, and loadMediaIntoPlayer()
 * hands over the URL once the view and player exist. m_loadGeneration tells late results of an
 * earlier file apart. Player reports update the labels and slider, while m_atEnd holds the slider
 * at the end after playback stops there. Activity shows the controls and a timer hides them,
 * whether they are a child widget or in their own window.
 */
#include "LumivastStreamingAppKit/playback/VLCPlayerViewController.h"

#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/core/LocalFileAccessor.h"
#include "LumivastStreamingAppKit/core/Navigation.h"
#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/core/Notifications.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/platform/desktop/OpenPanel.h"
#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/platform/windowing/NativeVideoWindow.h"
#include "LumivastStreamingAppKit/platform/windowing/ViewAlpha.h"
#include "LumivastStreamingAppKit/playback/ContentSettingService.h"
#include "LumivastStreamingAppKit/playback/OverlayWindow.h"
#include "LumivastStreamingAppKit/widgets/KeyboardStandIns.h"
#include "LumivastStreamingAppKit/widgets/style/ControlStyles.h"

#include <QFileInfo>
#include <QLabel>
#include <QSlider>

#include <thread>
#include <utility>

namespace lumivast {

namespace {

const StoryboardScene<VLCPlayerViewController> scene(QStringLiteral("VLCPlayer"));

} // namespace

VLCPlayerViewController::VLCPlayerViewController(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VLCPlayerViewController"));
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, style::player::standard().background);
    setPalette(black);

    m_videoContainerView = new QWidget(this);
    m_videoContainerView->setObjectName(QStringLiteral("videoContainerView"));
    m_unplayableMessageLabel = new QLabel(this);
    m_unplayableMessageLabel->setObjectName(QStringLiteral("unplayableMessageLabel"));
    m_unplayableMessageLabel->setTextFormat(Qt::PlainText);
    m_unplayableMessageLabel->setAlignment(Qt::AlignCenter);
    m_unplayableMessageLabel->setWordWrap(true);
    m_unplayableMessageLabel->setContentsMargins(24, 24, 24, 24);
    QPalette light = m_unplayableMessageLabel->palette();
    light.setColor(QPalette::WindowText, style::player::standard().message);
    m_unplayableMessageLabel->setPalette(light);
    QFont larger = m_unplayableMessageLabel->font();
    larger.setPointSizeF(larger.pointSizeF() * 1.2);
    m_unplayableMessageLabel->setFont(larger);
    m_unplayableMessageLabel->hide();
    m_mediaControlsHud = new VLCPlayerControls(this);
    m_mediaControlsHud->setDelegate(VLCPlayerControlsDelegate::weakReference());
    timeSlider()->setDelegate(VLCPlayerTimeSliderDelegate::weakReference());
    m_mediaControlsStandIns = new KeyboardStandIns(this, m_mediaControlsHud, m_mediaControlsHud->keyboardControls());
    // The keyboard entering or leaving shows the controls and restarts the hide timer, which may
    // have run out without effect while the keyboard was there.
    connect(m_mediaControlsStandIns, &KeyboardStandIns::keyboardEntered, this, &VLCPlayerViewController::showMediaControlsHud);
    connect(m_mediaControlsStandIns, &KeyboardStandIns::keyboardLeft, this, &VLCPlayerViewController::showMediaControlsHud);
    refreshState();

    m_mediaHudAutoHideTimer.setSingleShot(true);
    // A coarse timer may fire a twentieth early.
    m_mediaHudAutoHideTimer.setTimerType(Qt::PreciseTimer);
    m_mediaHudAutoHideTimer.setInterval(mediaControlsAutoHideMs);
    connect(&m_mediaHudAutoHideTimer, &QTimer::timeout, this, &VLCPlayerViewController::autoHideMediaControlsHud);
    m_hudWindowFadeOut.setSingleShot(true);
    m_hudWindowFadeOut.setInterval(mediaControlsFadeMs);
    // m_hudWindow needs no check here: the timer is started in setMediaControlsHudHidden() just
    // where that window exists.
    connect(&m_hudWindowFadeOut, &QTimer::timeout, this, [this] { m_hudWindow->setShown(false); });
}

VLCPlayerViewController::~VLCPlayerViewController()
{
    // The player goes before its video view, which Qt deletes with this widget's children.
    m_mediaPlayer.reset();
}

// Called from viewDidLoad() after the video view is made, since it walks that view's parents and
// children. The frame is set before the window is shown, so it does not appear elsewhere first.
void VLCPlayerViewController::putMediaControlsHudInWindow()
{
    m_mediaControlsHud->standOnItsOwn();
    m_hudWindow = new OverlayWindow(m_mediaControlsHud, this);
    connect(m_hudWindow, &OverlayWindow::pointerMoved, this, &VLCPlayerViewController::showMediaControlsHud);
    // Moves over the video's native window go to the widgets that hold it, up to this one.
    for (QWidget* widget = m_videoView; widget && widget != this; widget = widget->parentWidget())
        widget->setMouseTracking(true);
    // Qt sends moves without a pressed button only to widgets with tracking on; those that the
    // inner widgets ignore travel up to mouseMoveEvent() here.
    for (QWidget* inside : m_videoView->findChildren<QWidget*>())
        inside->setMouseTracking(true);
    setMouseTracking(true);
    layoutMediaControlsHud();
    m_hudWindow->setShown(true);
}

void VLCPlayerViewController::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    if (m_hudWindow)
        showMediaControlsHud();
}

void VLCPlayerViewController::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    // A click on the video puts the pointer in charge again: Space goes back to the window.
    m_mediaControlsStandIns->dropKeyboard();
}

void VLCPlayerViewController::setViewModel(std::shared_ptr<VLCPlayerViewControllerViewModel> viewModel)
{
    m_viewModel = std::move(viewModel);
    // The earlier view model's observation ends before the null check, so clearing the view model
    // leaves none behind.
    m_contentSettingObserver = {};
    if (!m_viewModel)
        return;
    // A file requested before this viewer had its view model is picked up now; later requests come
    // through navigationRequested().
    if (const std::shared_ptr<NavigationService>& navigation = m_viewModel->navigationService) {
        if (const std::optional<Navigation>& requested = navigation->requestedNavigation()) {
            if (const Navigation::LocalFile* file = requested->asLocalFile()) {
                if (file->accessor)
                    loadLocalFile(file->accessor);
            } else {
                platform::standardOutput(QStringLiteral("Can't load url in VLC media viewer"));
            }
        }
    }
    applyContentSettings();
    const QPointer<VLCPlayerViewController> self(this);
    if (const std::shared_ptr<ContentSettingService>& settings = m_viewModel->contentSettingService) {
        m_contentSettingObserver = settings->observe([self](ContentSettingService&) {
            if (self)
                self->applyContentSettings();
        });
    }
}

// Copies the three picture settings to the player. It runs for a new view model, on a change of
// the settings and once the view has loaded, so it takes effect whichever of settings and player
// comes last.
void VLCPlayerViewController::applyContentSettings()
{
    const std::shared_ptr<ContentSettingService> settings = m_viewModel ? m_viewModel->contentSettingService : nullptr;
    if (!settings || !m_mediaPlayer)
        return;
    m_mediaPlayer->setValue(settings->videoBrightness(), ContentSetting::brightness);
    m_mediaPlayer->setValue(settings->contrast(), ContentSetting::contrast);
    m_mediaPlayer->setValue(settings->saturation(), ContentSetting::saturation);
}

void VLCPlayerViewController::navigationRequested(const Navigation& navigation)
{
    const Navigation::LocalFile* file = navigation.asLocalFile();
    // A local file without an accessor is dropped before anything is touched, so the current video
    // plays on. A request that is not a local file still pauses it.
    if (file && !file->accessor)
        return;
    if (m_mediaPlayer && m_mediaPlayer->isPlaying())
        m_mediaPlayer->pause();
    if (file)
        loadLocalFile(file->accessor);
    else
        platform::standardOutput(QStringLiteral("Can't load url in VLC media viewer"));
}

void VLCPlayerViewController::loadLocalFile(const std::shared_ptr<LocalFileAccessor>& accessor)
{
    if (m_localFileAccessor)
        m_localFileAccessor->stopAccessing();
    m_localFileAccessor = accessor;
    // The old URL, watched mark and message go at once, while the new URL comes later from
    // accessStarted(). In between, recordAsWatched() and the file check in playerDidFail() find no
    // URL and stop there.
    m_localFileURL.reset();
    m_recordedAsWatched = false;
    m_mediaAwaitsView = false;
    showUnplayableMessage({});
    // Names this load. If file A is load 1 and file B arrives before A's access has started, the
    // counter is 2 when A's result comes back, and the mismatch discards it.
    const unsigned load = ++m_loadGeneration;
    // Starting access looks at the granted folder, which may be on a network mount that is
    // offline: a thread of its own waits for it, rather than the main thread or the pool.
    std::thread([self = QPointer<VLCPlayerViewController>(this), accessor, load]() mutable {
        const platform::Url url = accessor->startAccessing();
        // The pointer is just moved along on this thread; it is looked at on the main thread,
        // where the widget lives.
        platform::MainQueue::async([self = std::move(self), accessor = std::move(accessor), load, url] {
            if (self && self->m_loadGeneration == load) {
                self->accessStarted(url);
                return;
            }
            // Another file came meanwhile, and stopped this one before its access had started.
            accessor->stopAccessing();
        });
    }).detach();
}

// The URL may come before the view has loaded. The flag then leaves the file for viewDidLoad(),
// which clears it and loads the media.
void VLCPlayerViewController::accessStarted(const platform::Url& url)
{
    m_localFileURL = url;
    m_mediaAwaitsView = !m_viewLoaded;
    if (m_viewLoaded)
        loadMediaIntoPlayer();
}

// playerTimeDidChange() calls this for report after report; the flag lets one through per file,
// and loadLocalFile() resets it.
void VLCPlayerViewController::recordAsWatched()
{
    if (m_recordedAsWatched || !m_localFileAccessor || !m_localFileURL)
        return;
    m_recordedAsWatched = true;
    if (m_viewModel && m_viewModel->siteService)
        m_viewModel->siteService->setSelectedNavigation(Navigation::localFile(m_localFileAccessor), *m_localFileURL,
                                                        SiteServiceTab::videoPlayer);
}

void VLCPlayerViewController::showUnplayableMessage(const QString& message)
{
    m_unplayableMessageLabel->setText(message);
    m_unplayableMessageLabel->setVisible(!message.isEmpty());
    // A native video window would cover the message.
    if (m_videoView)
        m_videoView->setVisible(message.isEmpty());
    if (!message.isEmpty()) {
        m_unplayableMessageLabel->raise();
        showMediaControlsHud();
    }
}

void VLCPlayerViewController::loadMediaIntoPlayer()
{
    if (!m_mediaPlayer || !m_localFileURL)
        return;
    m_atEnd = false;
    m_mediaPlayer->loadMedia(*m_localFileURL);
    timeSlider()->setFloatValue(0.0f);
    // The slider may have moved while there was no player, and volumeSliderChange() passed nothing
    // on then.
    m_mediaPlayer->setVolume(m_mediaControlsHud->volumeSlider()->value());
    showMediaControlsHud();
}

void VLCPlayerViewController::loadViewIfNeeded()
{
    if (m_viewLoaded)
        return;
    m_viewLoaded = true;
    viewDidLoad();
}

void VLCPlayerViewController::viewDidLoad()
{
    const QRect bounds = m_videoContainerView->rect();
    // Without a media service, or if it gives no view, there is no player: the controls are
    // disabled below and the playback methods return early.
    m_videoView = m_mediaService ? m_mediaService->makeVideoView(bounds) : nullptr;
    // In its place before the player is made: a player may take the view's native window,
    // which must be made inside this window rather than as a window of its own.
    if (m_videoView) {
        m_videoView->setParent(m_videoContainerView);
        m_videoView->setGeometry(bounds);
        m_videoView->show();
        m_mediaPlayer = m_mediaService->makeMediaPlayer(m_videoView);
    }
    if (m_mediaPlayer)
        m_mediaPlayer->setDelegate(MediaPlayerDelegate::weakReference());
    if (m_videoView && platform::videoDrawsIntoNativeWindow())
        putMediaControlsHudInWindow();
    m_mediaControlsHud->raise();
    m_mediaControlsHud->setEnabled(m_mediaPlayer != nullptr);

    const QPointer<VLCPlayerViewController> self(this);
    m_pauseAllVideosObserver = platform::NotificationCenter::defaultCenter().addObserver(
        NotificationName::pauseAllVideos(), nullptr, [self](const platform::Notification&) {
            if (self)
                self->pauseAllVideosNotificationHandler();
        });

    // What arrived while there was no player yet: the settings to apply and the file to play.
    applyContentSettings();
    if (m_mediaAwaitsView) {
        m_mediaAwaitsView = false;
        loadMediaIntoPlayer();
    }
}

void VLCPlayerViewController::viewWillAppear()
{
    if (!m_viewModel || !m_viewModel->contentViewerService)
        return;
    // Registering drops the previous viewer's state closure.
    m_viewModel->contentViewerService->registerContentViewer(*this);
}

void VLCPlayerViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The view loads before the viewer registers, so a player that can be made is already in
    // place. Later shows register the viewer again but keep the loaded view.
    loadViewIfNeeded();
    viewWillAppear();
}

void VLCPlayerViewController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_videoContainerView->setGeometry(rect());
    // The label ends above the controls, so the centred message is not covered by them.
    m_unplayableMessageLabel->setGeometry(rect().adjusted(0, 0, 0, -(VLCPlayerControls::panelHeight + mediaControlsHudMargin)));
    if (m_videoView)
        m_videoView->setGeometry(m_videoContainerView->rect());
    viewDidLayout();
}

void VLCPlayerViewController::viewDidLayout()
{
    const MediaControlsHudConstraintPriority priority = mediaControlsHudPreferredWidth > width()
                                                            ? MediaControlsHudConstraintPriority::leadingTrailing
                                                            : MediaControlsHudConstraintPriority::width;
    if (priority != m_mediaControlsConstraintPriority)
        m_mediaControlsConstraintPriority = priority;
    layoutMediaControlsHud();

    const MediaControlsHudType type = width() < compactWidthLimit ? MediaControlsHudType::compact : MediaControlsHudType::regular;
    // Fades start just when the width crosses the limit. A resize that stays on one side returns
    // here without starting them again.
    if (type == m_mediaControlsHudType)
        return;
    m_mediaControlsHudType = type;
    m_mediaControlsHud->fadeToCompact(type == MediaControlsHudType::compact);
}

void VLCPlayerViewController::layoutMediaControlsHud()
{
    const int height = VLCPlayerControls::panelHeight;
    const int y = this->height() - mediaControlsHudMargin - height;
    // The frame is in this widget's coordinates. With a preferred width of 400 in a view 1000
    // wide, the left edge would be 300. The spanning form stops at width 0 when the view is
    // narrower than its two margins.
    const QRect frame = m_mediaControlsConstraintPriority == MediaControlsHudConstraintPriority::leadingTrailing
                            ? QRect(mediaControlsHudMargin, y, std::max(0, width() - 2 * mediaControlsHudMargin), height)
                            : QRect((width() - mediaControlsHudPreferredWidth) / 2, y, mediaControlsHudPreferredWidth, height);
    if (m_hudWindow)
        m_hudWindow->setGeometry(frame);
    else
        m_mediaControlsHud->setGeometry(frame);
}

// ---- state

void VLCPlayerViewController::refreshState()
{
    m_mediaControlsHud->setPlaying(m_mediaPlayer && m_mediaPlayer->isPlaying());
    if (m_onContentViewerStateChange)
        m_onContentViewerStateChange(*this);
}

void VLCPlayerViewController::play()
{
    if (!m_mediaPlayer)
        return;
    // Play at the end starts over, whether the slider got there or a late report of the
    // player's time moved it back a little.
    if (timeSlider()->floatValue() == 1.0f || std::exchange(m_atEnd, false)) {
        // Setting the slider in code emits nothing, so the player has to be moved as well.
        timeSlider()->setFloatValue(0.0f);
        m_mediaPlayer->setPostion(0.0f);
    }
    // Needed in spite of the exchange above: with the slider at 1.0 the condition is settled
    // before the exchange runs, and the flag would stay set.
    m_atEnd = false;
    m_mediaPlayer->play();
    refreshState();
}

void VLCPlayerViewController::pauseAllVideosNotificationHandler()
{
    if (m_mediaPlayer && m_mediaPlayer->isPlaying())
        m_mediaPlayer->pause();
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
    if (command.isPlay()) {
        play();
    } else if (command.isPause()) {
        m_mediaPlayer->pause();
        refreshState();
    } else if (command.isTogglePlayPause()) {
        playPauseButtonClicked();
    }
}

// ---- actions

void VLCPlayerViewController::playPauseButtonClicked()
{
    if (!m_mediaPlayer)
        return;
    if (m_mediaPlayer->isPlaying()) {
        m_mediaPlayer->pause();
        refreshState();
    } else {
        play();
    }
}

void VLCPlayerViewController::rewindTenSecondsButtonClicked()
{
    if (!m_mediaPlayer)
        return;
    // Going back leaves the end, so time reports may move the slider again even while the player
    // is paused.
    m_atEnd = false;
    m_mediaPlayer->rewind(seekSeconds);
    timeSlider()->animateFloatValue(m_mediaPlayer->position(), 0);
}

void VLCPlayerViewController::forwardTenSecondsButtonClicked()
{
    if (!m_mediaPlayer)
        return;
    m_mediaPlayer->forward(seekSeconds);
    // A duration of 0 sets the value at once and also stops a running end animation. m_atEnd stays
    // as it is here: a jump forward does not leave the end.
    timeSlider()->animateFloatValue(m_mediaPlayer->position(), 0);
}

void VLCPlayerViewController::localFileButtonClicked()
{
    // A copy of the pointer keeps the service alive while the panel is open, even if the view
    // model is replaced meanwhile.
    const std::shared_ptr<NavigationService> navigation = m_viewModel ? m_viewModel->navigationService : nullptr;
    if (!navigation)
        return;
    if (const std::optional<platform::Url> url = platform::runSingleFileOpenPanel(window()))
        navigation->requestNavigation(*url, true);
}

// Comes from moves by the user alone, so positions that playback sets on the slider are not sent
// back to the player as seeks.
void VLCPlayerViewController::videoTimeSliderChanged()
{
    m_atEnd = false;
    if (m_mediaPlayer)
        m_mediaPlayer->setPostion(timeSlider()->floatValue());
}

void VLCPlayerViewController::volumeSliderChange()
{
    if (m_mediaPlayer)
        m_mediaPlayer->setVolume(m_mediaControlsHud->volumeSlider()->value());
}

// ---- player events

void VLCPlayerViewController::playerStateDidChange(const platform::Notification&)
{
    refreshState();
}

void VLCPlayerViewController::playerTimeDidChange(const platform::Notification&)
{
    if (!m_mediaPlayer)
        return;
    m_mediaControlsHud->setTimes(m_mediaPlayer->time(), m_mediaPlayer->remainingTime());
    // At the end the slider stays there: a report of the time that was on its way when the
    // player stopped at the end would move it back from it.
    if (m_atEnd && !m_mediaPlayer->isPlaying())
        return;
    m_atEnd = false;
    // During a drag the knob belongs to the pointer. Setting the value here would pull it back to
    // the player's position.
    if (!timeSlider()->tracking())
        timeSlider()->setFloatValue(m_mediaPlayer->position());
    // Its playback runs: the file counts as watched.
    recordAsWatched();
}

void VLCPlayerViewController::playerDidFail()
{
    refreshState();
    if (!m_localFileURL)
        return;
    // Why is asked of the disk, which may not answer at once.
    const QString path = m_localFileURL->localPath();
    // The generation is copied on the main thread before the new thread starts. If another file is
    // loaded while the disk is asked, the comparison fails and the old file's message is not put
    // over the new video.
    std::thread([self = QPointer<VLCPlayerViewController>(this), path, load = m_loadGeneration]() mutable {
        QString why;
        const UnplayableFile reason = unplayableFile(path, &why);
        platform::MainQueue::async([self = std::move(self), path, load, reason, why] {
            if (!self || self->m_loadGeneration != load)
                return;
            self->showUnplayableMessage(unplayableFileMessage(QFileInfo(path).fileName(), reason, why));
        });
    }).detach();
}

void VLCPlayerViewController::playerDidReachEnd()
{
    if (timeSlider()->tracking())
        return;
    // Marked before the animation starts: a late time report would otherwise reach
    // setFloatValue(), which stops the animation.
    m_atEnd = true;
    if (timeSlider()->floatValue() == 1.0f)
        return;
    timeSlider()->animateFloatValue(1.0f, endAnimationMs);
}

void VLCPlayerViewController::timeSliderDidBeginSeeking()
{
    // Pausing keeps the player's own progress from competing with the positions the drag sends.
    if (m_mediaPlayer)
        m_mediaPlayer->pause();
}

void VLCPlayerViewController::timeSliderDidEndSeeking()
{
    // The slider has already emitted the release position, so playback goes on from there.
    if (m_mediaPlayer)
        m_mediaPlayer->play();
}

// ---- the overlay's visibility

void VLCPlayerViewController::setMediaControlsHudHidden(bool hidden)
{
    // Hiding them would leave the keyboard at controls no one sees.
    if (hidden && m_mediaControlsStandIns->hasKeyboard())
        return;
    if (!m_hudWindow) {
        m_mediaControlsHud->fade(hidden);
        return;
    }
    if (!hidden) {
        // Cancels a pending hide; otherwise the window would vanish just after it was asked to
        // show.
        m_hudWindowFadeOut.stop();
        m_hudWindow->setShown(true);
    } else if (m_hudWindow->isShown() && !m_hudWindowFadeOut.isActive()) {
        // The window gets no alpha fade: it stays for the fade's length and then goes in one step.
        // A repeated hide must not start the timer again, or the window would stay longer.
        m_hudWindowFadeOut.start();
    }
}

// Fully showing is meant: a panel partway through a fade has an alpha below 1 and gives false, as
// does a window about to be hidden.
bool VLCPlayerViewController::isMediaControlsHudShowing() const
{
    if (m_hudWindow)
        return m_hudWindow->isShown() && !m_hudWindowFadeOut.isActive();
    return !m_mediaControlsHud->isHidden() && platform::viewAlpha(m_mediaControlsHud) >= 1.0;
}

void VLCPlayerViewController::showMediaControlsHud()
{
    // A fade out under way is turned around too.
    if (!isMediaControlsHudShowing())
        setMediaControlsHudHidden(false);
    // Each call starts the full wait again, so the controls stay as long as activity keeps coming
    // and go once it has been quiet for that time.
    m_mediaHudAutoHideTimer.start(mediaControlsAutoHideMs);
}

// If the keyboard is at the controls the hide is refused, and the single-shot timer does not try
// again by itself. The keyboardLeft signal starts it anew through showMediaControlsHud().
void VLCPlayerViewController::autoHideMediaControlsHud()
{
    setMediaControlsHudHidden(true);
}

} // namespace lumivast
