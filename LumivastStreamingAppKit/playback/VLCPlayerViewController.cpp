#include "LumivastStreamingAppKit/playback/VLCPlayerViewController.h"

#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/core/LocalFileAccessor.h"
#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/core/Navigation.h"
#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/core/Notifications.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/platform/Log.h"
#include "LumivastStreamingAppKit/platform/MainQueue.h"
#include "LumivastStreamingAppKit/platform/NativeVideoWindow.h"
#include "LumivastStreamingAppKit/platform/OpenPanel.h"
#include "LumivastStreamingAppKit/platform/VectorImage.h"
#include "LumivastStreamingAppKit/platform/ViewAlpha.h"
#include "LumivastStreamingAppKit/playback/ContentSettingService.h"
#include "LumivastStreamingAppKit/playback/OverlayWindow.h"
#include "LumivastStreamingAppKit/widgets/ChromeMediaButton.h"

#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QVBoxLayout>

#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumivast {

namespace {

const StoryboardScene<VLCPlayerViewController> scene(QStringLiteral("VLCPlayer"));

constexpr int mediaControlsHudHeight = 78;
constexpr QSize buttonSize{34, 34};
constexpr QSize iconSize{20, 20};
constexpr QSize playPauseButtonSize{40, 40};
constexpr QSize playPauseIconSize{24, 24};
constexpr QSize volumeIconSize{18, 18};
constexpr int volumeSliderWidth = 90;
constexpr int maximumVolume = 100;

// The overlay's own look: a rounded, translucent light panel over the video.
class MediaControlsHudView : public QWidget {
public:
    using QWidget::QWidget;

    // In a window of its own over a native video.
    bool onItsOwn = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // A window of its own has no alpha without a compositor: the video shows between the
        // controls, each on the window's dark background, which keeps it legible and takes
        // clicks anywhere on it.
        if (onItsOwn)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath panel;
        panel.addRoundedRect(QRectF(rect()), 6.0, 6.0);
        painter.fillPath(panel, QColor::fromRgbF(0.3f, 0.3f, 0.3f, 0.4f));
    }
};

void setImage(QAbstractButton* button, const QString& name, QSize size)
{
    const std::optional<QPixmap> image = platform::vectorImage(name, size, button->devicePixelRatioF());
    button->setIcon(image ? QIcon(*image) : QIcon());
    button->setIconSize(size);
}

ChromeMediaButton* makeButton(QWidget* parent, const QString& name, const QString& imageName, QSize size, QSize imageSize)
{
    auto* button = new ChromeMediaButton(parent);
    button->setObjectName(name);
    button->setFixedSize(size);
    button->setFocusPolicy(Qt::NoFocus);
    button->setLayerBackgroundColor(Qt::transparent);
    setImage(button, imageName, imageSize);
    return button;
}

QLabel* makeTimeLabel(QWidget* parent, const QString& name, Qt::Alignment alignment)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment | Qt::AlignVCenter);
    QFont font = label->font();
    font.setPointSize(10);
    font.setStyleHint(QFont::Monospace);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("-00:00:00")));
    return label;
}

// Fades a control in or out through its alpha over half a second; it is hidden once faded
// out, and shown from the start of a fade in so that the fade can be seen.
void fadeControl(QWidget* control, bool hidden)
{
    if (!hidden)
        control->show();
    platform::animateViewAlpha(control, hidden ? 0.0 : 1.0, VLCPlayerViewController::mediaControlsFadeMs,
                               QEasingCurve::InOutQuad, [control, hidden] { control->setVisible(!hidden); });
}

} // namespace

UnplayableFile unplayableFile(const QString& path, QString* why)
{
    const QByteArray name = QFile::encodeName(path);
    const auto unreadable = [why](int error) {
        if (why)
            *why = QString::fromLocal8Bit(std::strerror(error));
        return UnplayableFile::unreadable;
    };
    // Without blocking: a FIFO at the path must not hold the thread.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? UnplayableFile::missing : unreadable(errno);
    struct stat status = {};
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    char byte = 0;
    const ssize_t read = regular ? ::read(fd, &byte, 1) : -1;
    const int error = S_ISDIR(status.st_mode) ? EISDIR : errno;
    ::close(fd);
    if (!regular)
        return unreadable(error == 0 ? EINVAL : error);
    if (read < 0)
        return unreadable(error);
    return read == 0 ? UnplayableFile::empty : UnplayableFile::damaged;
}

QString unplayableFileMessage(const QString& fileName, UnplayableFile reason, const QString& why)
{
    QString detail;
    switch (reason) {
    case UnplayableFile::missing:
        detail = QStringLiteral("The file is not there: it may have been moved, renamed or deleted, or its disk is not "
                                "connected.");
        break;
    case UnplayableFile::unreadable:
        detail = why.isEmpty() ? QStringLiteral("The file cannot be read.")
                               : QStringLiteral("The file cannot be read (%1).").arg(why);
        break;
    case UnplayableFile::empty: detail = QStringLiteral("The file is empty."); break;
    case UnplayableFile::damaged:
        detail = QStringLiteral("The file is damaged or incomplete, or it is not a video the player knows.");
        break;
    }
    return QStringLiteral("\u201C%1\u201D cannot be played.\n").arg(fileName) + detail;
}

const QString& VLCPlayerViewController::rewindImageName()
{
    static const QString name = QStringLiteral("chrome_skip_back_button");
    return name;
}

const QString& VLCPlayerViewController::forwardImageName()
{
    // The web controls' forward image reads 30, their jump; this player jumps 10.
    static const QString name = QStringLiteral("skip_forward_10_button");
    return name;
}

VLCPlayerViewController::VLCPlayerViewController(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VLCPlayerViewController"));
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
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
    light.setColor(QPalette::WindowText, Qt::white);
    m_unplayableMessageLabel->setPalette(light);
    QFont larger = m_unplayableMessageLabel->font();
    larger.setPointSizeF(larger.pointSizeF() * 1.2);
    m_unplayableMessageLabel->setFont(larger);
    m_unplayableMessageLabel->hide();
    buildMediaControlsHud();
    refreshState();

    m_mediaHudAutoHideTimer.setSingleShot(true);
    // A coarse timer may fire a twentieth early.
    m_mediaHudAutoHideTimer.setTimerType(Qt::PreciseTimer);
    m_mediaHudAutoHideTimer.setInterval(mediaControlsAutoHideMs);
    connect(&m_mediaHudAutoHideTimer, &QTimer::timeout, this, &VLCPlayerViewController::autoHideMediaControlsHud);
    m_hudWindowFadeOut.setSingleShot(true);
    m_hudWindowFadeOut.setInterval(mediaControlsFadeMs);
    connect(&m_hudWindowFadeOut, &QTimer::timeout, this, [this] { m_hudWindow->setShown(false); });
}

VLCPlayerViewController::~VLCPlayerViewController()
{
    // The player goes before its video view, which Qt deletes with this widget's children.
    m_mediaPlayer.reset();
}

void VLCPlayerViewController::putMediaControlsHudInWindow()
{
    static_cast<MediaControlsHudView*>(m_mediaControlsHud)->onItsOwn = true;
    // What shows around the controls' edges inside the overlay's shape.
    QPalette dark = m_mediaControlsHud->palette();
    dark.setColor(QPalette::Window, QColor(38, 38, 38));
    m_mediaControlsHud->setPalette(dark);
    m_hudWindow = new OverlayWindow(m_mediaControlsHud, this);
    connect(m_hudWindow, &OverlayWindow::pointerMoved, this, &VLCPlayerViewController::showMediaControlsHud);
    // Moves over the video's native window go to the widgets that hold it, up to this one.
    for (QWidget* widget = m_videoView; widget && widget != this; widget = widget->parentWidget())
        widget->setMouseTracking(true);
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

void VLCPlayerViewController::buildMediaControlsHud()
{
    m_mediaControlsHud = new MediaControlsHudView(this);
    m_mediaControlsHud->setObjectName(QStringLiteral("mediaControlsHud"));

    m_playPauseButton = makeButton(m_mediaControlsHud, QStringLiteral("playPauseButton"), QStringLiteral("vlc_play_button"),
                                   playPauseButtonSize, playPauseIconSize);
    m_rewindButton = makeButton(m_mediaControlsHud, QStringLiteral("rewindButton"), rewindImageName(), buttonSize, iconSize);
    m_forwardButton = makeButton(m_mediaControlsHud, QStringLiteral("forwardButton"), forwardImageName(), buttonSize, iconSize);
    m_localFileButton = makeButton(m_mediaControlsHud, QStringLiteral("localFileButton"),
                                   QStringLiteral("folder_icon_tintable"), buttonSize, iconSize);
    m_localFileButton->setToolTip(tr("Open File…"));

    m_volumeStackView = new QWidget(m_mediaControlsHud);
    m_volumeStackView->setObjectName(QStringLiteral("volumeStackView"));
    auto* volumeIcon = new QLabel(m_volumeStackView);
    volumeIcon->setFixedSize(volumeIconSize);
    if (const std::optional<QPixmap> image =
            platform::vectorImage(QStringLiteral("vlc_volume_icon"), volumeIconSize, devicePixelRatioF()))
        volumeIcon->setPixmap(*image);
    m_volumeSlider = new QSlider(Qt::Horizontal, m_volumeStackView);
    m_volumeSlider->setObjectName(QStringLiteral("volumeSlider"));
    m_volumeSlider->setRange(0, maximumVolume);
    m_volumeSlider->setValue(maximumVolume);
    m_volumeSlider->setFixedWidth(volumeSliderWidth);
    m_volumeSlider->setFocusPolicy(Qt::NoFocus);
    auto* volume = new QHBoxLayout(m_volumeStackView);
    volume->setContentsMargins(0, 0, 0, 0);
    volume->setSpacing(6);
    volume->addWidget(volumeIcon);
    volume->addWidget(m_volumeSlider);

    m_currentTimeLabel = makeTimeLabel(m_mediaControlsHud, QStringLiteral("currentTimeLabel"), Qt::AlignRight);
    m_remainingTimeLabel = makeTimeLabel(m_mediaControlsHud, QStringLiteral("remainingTimeLabel"), Qt::AlignLeft);
    m_videoTimeSlider = new VLCPlayerTimeSlider(m_mediaControlsHud);
    m_videoTimeSlider->setObjectName(QStringLiteral("videoTimeSlider"));

    // The transport buttons stay centred whichever side groups are shown: both sides stretch
    // alike.
    auto* transport = new QHBoxLayout;
    transport->setSpacing(10);
    transport->addWidget(m_rewindButton);
    transport->addWidget(m_playPauseButton);
    transport->addWidget(m_forwardButton);
    auto* controls = new QGridLayout;
    controls->setContentsMargins(0, 0, 0, 0);
    controls->addWidget(m_volumeStackView, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    controls->addLayout(transport, 0, 1, Qt::AlignCenter);
    controls->addWidget(m_localFileButton, 0, 2, Qt::AlignRight | Qt::AlignVCenter);
    controls->setColumnStretch(0, 1);
    controls->setColumnStretch(2, 1);

    auto* time = new QHBoxLayout;
    time->setSpacing(8);
    time->addWidget(m_currentTimeLabel);
    time->addWidget(m_videoTimeSlider, 1);
    time->addWidget(m_remainingTimeLabel);

    auto* hud = new QVBoxLayout(m_mediaControlsHud);
    hud->setContentsMargins(12, 4, 12, 6);
    hud->setSpacing(0);
    hud->addLayout(controls);
    hud->addLayout(time);

    connect(m_playPauseButton, &QAbstractButton::clicked, this, &VLCPlayerViewController::playPauseButtonClicked);
    connect(m_rewindButton, &QAbstractButton::clicked, this, &VLCPlayerViewController::rewindTenSecondsButtonClicked);
    connect(m_forwardButton, &QAbstractButton::clicked, this, &VLCPlayerViewController::forwardTenSecondsButtonClicked);
    connect(m_localFileButton, &QAbstractButton::clicked, this, &VLCPlayerViewController::localFileButtonClicked);
    connect(m_videoTimeSlider, &VLCPlayerTimeSlider::floatValueChangedByUser, this,
            &VLCPlayerViewController::videoTimeSliderChanged);
}

void VLCPlayerViewController::setViewModel(std::shared_ptr<VLCPlayerViewControllerViewModel> viewModel)
{
    m_viewModel = std::move(viewModel);
    m_contentSettingObserver = {};
    m_navigationServiceObserver = {};
    if (!m_viewModel)
        return;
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
    if (const std::shared_ptr<NavigationService>& navigation = m_viewModel->navigationService) {
        m_navigationServiceObserver = navigation->observeNavigationRequests([self](const Navigation& requested) {
            if (self)
                self->navigationRequested(requested);
        });
    }
}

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
    m_localFileURL.reset();
    m_recordedAsWatched = false;
    m_mediaAwaitsView = false;
    showUnplayableMessage({});
    const unsigned load = ++m_loadGeneration;
    // Starting access looks at the granted folder, which may be on a network mount that is
    // offline: a thread of its own waits for it, rather than the main thread or the pool.
    std::thread([self = QPointer<VLCPlayerViewController>(this), accessor, load]() mutable {
        const platform::Url url = accessor->startAccessing();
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

void VLCPlayerViewController::accessStarted(const platform::Url& url)
{
    m_localFileURL = url;
    m_mediaAwaitsView = !m_viewLoaded;
    if (m_viewLoaded)
        loadMediaIntoPlayer();
}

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
    m_videoTimeSlider->setFloatValue(0.0f);
    m_mediaPlayer->setVolume(m_volumeSlider->value());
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
    const std::shared_ptr<MediaService> forView = OptionalRequirement<MediaService>().get();
    m_videoView = forView ? forView->makeVideoView(bounds) : nullptr;
    // In its place before the player is made: a player may take the view's native window,
    // which must be made inside this window rather than as a window of its own.
    if (m_videoView) {
        m_videoView->setParent(m_videoContainerView);
        m_videoView->setGeometry(bounds);
        m_videoView->show();
    }
    const std::shared_ptr<MediaService> forPlayer = OptionalRequirement<MediaService>().get();
    if (m_videoView && forPlayer)
        m_mediaPlayer = forPlayer->makeMediaPlayer(m_videoView);
    if (m_mediaPlayer)
        m_mediaPlayer->setDelegate(MediaPlayerDelegate::weakReference());
    if (m_videoView && platform::videoDrawsIntoNativeWindow())
        putMediaControlsHudInWindow();
    m_mediaControlsHud->raise();
    m_mediaControlsHud->setEnabled(m_mediaPlayer != nullptr);

    m_videoTimeSlider->setDelegate(VLCPlayerTimeSliderDelegate::weakReference());
    connect(m_volumeSlider, &QSlider::valueChanged, this, &VLCPlayerViewController::volumeSliderChange);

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
    loadViewIfNeeded();
    viewWillAppear();
}

void VLCPlayerViewController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_videoContainerView->setGeometry(rect());
    m_unplayableMessageLabel->setGeometry(rect().adjusted(0, 0, 0, -(mediaControlsHudHeight + mediaControlsHudMargin)));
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
    if (type == m_mediaControlsHudType)
        return;
    m_mediaControlsHudType = type;
    const bool compact = type == MediaControlsHudType::compact;
    for (QWidget* control : {m_volumeStackView, static_cast<QWidget*>(m_rewindButton), static_cast<QWidget*>(m_forwardButton),
                             static_cast<QWidget*>(m_localFileButton)})
        fadeControl(control, compact);
}

void VLCPlayerViewController::layoutMediaControlsHud()
{
    const int y = height() - mediaControlsHudMargin - mediaControlsHudHeight;
    const QRect frame = m_mediaControlsConstraintPriority == MediaControlsHudConstraintPriority::leadingTrailing
                            ? QRect(mediaControlsHudMargin, y, std::max(0, width() - 2 * mediaControlsHudMargin),
                                    mediaControlsHudHeight)
                            : QRect((width() - mediaControlsHudPreferredWidth) / 2, y, mediaControlsHudPreferredWidth,
                                    mediaControlsHudHeight);
    if (m_hudWindow)
        m_hudWindow->setGeometry(frame);
    else
        m_mediaControlsHud->setGeometry(frame);
}

// ---- state

void VLCPlayerViewController::refreshState()
{
    const bool playing = m_mediaPlayer && m_mediaPlayer->isPlaying();
    const QString image = playing ? QStringLiteral("vlc_pause_button") : QStringLiteral("vlc_play_button");
    if (image != m_playPauseImageName) {
        m_playPauseImageName = image;
        setImage(m_playPauseButton, image, playPauseIconSize);
    }
    if (m_onContentViewerStateChange)
        m_onContentViewerStateChange(*this);
}

void VLCPlayerViewController::play()
{
    if (!m_mediaPlayer)
        return;
    // Play at the end starts over, whether the slider got there or a late report of the
    // player's time moved it back a little.
    if (m_videoTimeSlider->floatValue() == 1.0f || std::exchange(m_atEnd, false)) {
        m_videoTimeSlider->setFloatValue(0.0f);
        m_mediaPlayer->setPostion(0.0f);
    }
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
    m_atEnd = false;
    m_mediaPlayer->rewind(seekSeconds);
    m_videoTimeSlider->animateFloatValue(m_mediaPlayer->position(), 0);
}

void VLCPlayerViewController::forwardTenSecondsButtonClicked()
{
    if (!m_mediaPlayer)
        return;
    m_mediaPlayer->forward(seekSeconds);
    m_videoTimeSlider->animateFloatValue(m_mediaPlayer->position(), 0);
}

void VLCPlayerViewController::localFileButtonClicked()
{
    const std::shared_ptr<NavigationService> navigation = m_viewModel ? m_viewModel->navigationService : nullptr;
    if (!navigation)
        return;
    if (const std::optional<platform::Url> url = platform::runSingleFileOpenPanel(window()))
        navigation->requestNavigation(*url, true);
}

void VLCPlayerViewController::videoTimeSliderChanged()
{
    m_atEnd = false;
    if (m_mediaPlayer)
        m_mediaPlayer->setPostion(m_videoTimeSlider->floatValue());
}

void VLCPlayerViewController::volumeSliderChange()
{
    if (m_mediaPlayer)
        m_mediaPlayer->setVolume(m_volumeSlider->value());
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
    m_currentTimeLabel->setText(m_mediaPlayer->time());
    m_remainingTimeLabel->setText(m_mediaPlayer->remainingTime());
    // At the end the slider stays there: a report of the time that was on its way when the
    // player stopped at the end would move it back from it.
    if (m_atEnd && !m_mediaPlayer->isPlaying())
        return;
    m_atEnd = false;
    if (!m_videoTimeSlider->tracking())
        m_videoTimeSlider->setFloatValue(m_mediaPlayer->position());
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
    if (m_videoTimeSlider->tracking())
        return;
    m_atEnd = true;
    if (m_videoTimeSlider->floatValue() == 1.0f)
        return;
    m_videoTimeSlider->animateFloatValue(1.0f, endAnimationMs);
}

void VLCPlayerViewController::timeSliderDidBeginSeeking()
{
    if (m_mediaPlayer)
        m_mediaPlayer->pause();
}

void VLCPlayerViewController::timeSliderDidEndSeeking()
{
    if (m_mediaPlayer)
        m_mediaPlayer->play();
}

// ---- the overlay's visibility

void VLCPlayerViewController::setMediaControlsHudHidden(bool hidden)
{
    if (!m_hudWindow) {
        fadeControl(m_mediaControlsHud, hidden);
        return;
    }
    if (!hidden) {
        m_hudWindowFadeOut.stop();
        m_hudWindow->setShown(true);
    } else if (m_hudWindow->isShown() && !m_hudWindowFadeOut.isActive()) {
        m_hudWindowFadeOut.start();
    }
}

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
    m_mediaHudAutoHideTimer.start(mediaControlsAutoHideMs);
}

void VLCPlayerViewController::autoHideMediaControlsHud()
{
    setMediaControlsHudHidden(true);
}

} // namespace lumivast
