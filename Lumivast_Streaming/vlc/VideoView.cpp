#include "Lumivast_Streaming/vlc/VideoView.h"

#include <QMutexLocker>
#include <QPainter>
#include <QPalette>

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

VideoView::VideoView(const QRect& frame, QWidget* parent) : QWidget(parent)
{
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    setGeometry(frame);
    connect(m_frames.get(), &VideoFrames::pictureReady, this, qOverload<>(&QWidget::update));
}

void VideoView::paintEvent(QPaintEvent*)
{
    const QImage picture = m_frames->latest();
    if (picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), picture);
}

} // namespace lumivast::vlc
