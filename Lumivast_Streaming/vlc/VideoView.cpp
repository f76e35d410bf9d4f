#include "Lumivast_Streaming/vlc/VideoView.h"

#include "LumivastStreamingAppKit/platform/windowing/NativeVideoWindow.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowHandleFilter.h"
#include "LumivastStreamingAppKit/widgets/style/Palette.h"

#include <QMutexLocker>
#include <QPainter>
#include <QPalette>
#include <QPlatformSurfaceEvent>

#include <cstring>

namespace lumivast::vlc {

QImage VideoFrames::latest() const
{
    const QMutexLocker locker(&m_mutex);
    return m_latest;
}

void VideoFrames::setVisibleSize(QSize size)
{
    const QMutexLocker locker(&m_mutex);
    m_visibleSize = size;
}

unsigned VideoFrames::format(void** opaque, char* chroma, unsigned* width, unsigned* height, unsigned* pitches, unsigned* lines)
{
    auto* self = static_cast<VideoFrames*>(*opaque);
    // 32-bit pixels in the order QImage::Format_RGB32 keeps them.
    std::memcpy(chroma, "RV32", 4);
    const QMutexLocker locker(&self->m_mutex);
    self->m_decoding = QImage(int(*width), int(*height), QImage::Format_RGB32);
    if (self->m_decoding.isNull())
        return 0;
    *pitches = unsigned(self->m_decoding.bytesPerLine());
    *lines = *height;
    return 1;
}

void VideoFrames::cleanup(void*) {}

void* VideoFrames::lock(void* opaque, void** planes)
{
    auto* self = static_cast<VideoFrames*>(opaque);
    self->m_mutex.lock();
    planes[0] = self->m_decoding.bits();
    return nullptr;
}

void VideoFrames::unlock(void* opaque, void*, void* const*)
{
    static_cast<VideoFrames*>(opaque)->m_mutex.unlock();
}

void VideoFrames::display(void* opaque, void*)
{
    auto* self = static_cast<VideoFrames*>(opaque);
    {
        const QMutexLocker locker(&self->m_mutex);
        const QSize visible = self->m_visibleSize.isEmpty() ? self->m_decoding.size()
                                                            : self->m_visibleSize.boundedTo(self->m_decoding.size());
        self->m_latest = self->m_decoding.copy(QRect(QPoint(0, 0), visible));
    }
    // Pictures come faster than a busy main thread may draw them: one signal at a time.
    if (!self->m_signalPending.exchange(true)) {
        QMetaObject::invokeMethod(
            self,
            [self] {
                self->m_signalPending = false;
                emit self->pictureReady();
            },
            Qt::QueuedConnection);
    }
}

VideoView::VideoView(const QRect& frame, QWidget* parent)
    : VideoView(frame, platform::videoDrawsIntoNativeWindow() ? Output::nativeWindow : Output::memory, parent)
{
}

VideoView::VideoView(const QRect& frame, Output output, QWidget* parent) : QWidget(parent), m_output(output)
{
    QPalette black = palette();
    black.setColor(QPalette::Window, lumivast::style::palette::mediaBackground());
    setPalette(black);
    setGeometry(frame);
    if (m_output == Output::nativeWindow) {
        // A native window of its own, but not for its ancestors: a top-level window whose
        // children all became native would stop composing its web views.
        setAttribute(Qt::WA_NativeWindow);
        setAttribute(Qt::WA_DontCreateNativeAncestors);
        // libVLC paints the window; a paint of Qt's would cover a paused picture.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        // Moves of the pointer over the video reach the widgets below it, as over any child.
        setMouseTracking(true);
    } else {
        setAutoFillBackground(true);
        m_frames = std::make_shared<VideoFrames>();
        connect(m_frames.get(), &VideoFrames::pictureReady, this, qOverload<>(&QWidget::update));
    }
}

std::shared_ptr<VideoFrames> VideoView::renewFrames()
{
    if (!m_frames)
        return nullptr;
    disconnect(m_frames.get(), nullptr, this, nullptr);
    m_frames = std::make_shared<VideoFrames>();
    connect(m_frames.get(), &VideoFrames::pictureReady, this, qOverload<>(&QWidget::update));
    return m_frames;
}

WId VideoView::drawable()
{
    if (m_output != Output::nativeWindow)
        return 0;
    m_drawable = winId();
    m_drawableHandedOut = true;
    platform::followOwnWindowHandle(m_watchedWindow, this, this);
    return m_drawable;
}

bool VideoView::eventFilter(QObject* watched, QEvent* event)
{
    // Before the platform's window goes, whether with this view or with a top-level window
    // the view leaves.
    if (watched == m_watchedWindow && event->type() == QEvent::PlatformSurface && m_drawable != 0 &&
        static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed) {
        m_drawable = 0;
        emit drawableAboutToGo();
    }
    return QWidget::eventFilter(watched, event);
}

bool VideoView::event(QEvent* event)
{
    const bool done = QWidget::event(event);
    // A native window made again, in the top-level window the view moved to.
    if (event->type() == QEvent::WinIdChange && m_drawableHandedOut && m_drawable == 0 && internalWinId() != 0) {
        m_drawable = internalWinId();
        platform::followOwnWindowHandle(m_watchedWindow, this, this);
        emit drawableChanged(m_drawable);
    }
    return done;
}

void VideoView::paintEvent(QPaintEvent*)
{
    if (!m_frames)
        return;
    const QImage picture = m_frames->latest();
    if (picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), picture);
}

} // namespace lumivast::vlc
