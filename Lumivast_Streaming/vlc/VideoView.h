#pragma once

#include <QImage>
#include <QMutex>
#include <QWidget>

#include <atomic>
#include <memory>

namespace lumivast::vlc {

// Where a player's pictures go: libVLC decodes into memory that this hands out, on its own video
// thread, and the newest finished picture is passed to the main thread. No window of the display
// server is involved, so the pictures show whatever the platform (an X11 window inside a window
// that also holds a web page's GPU-drawn view would break that view's drawing, and the offscreen
// platform has no window at all). Made by VideoView; a player keeps it alive while it decodes.
class VideoFrames : public QObject {
    Q_OBJECT

public:
    // The newest finished picture; null before the first. Main thread.
    QImage latest() const;
    // The size of the picture within what libVLC decodes, which it may round up (a 240-line
    // video decodes into 256 lines): the rest is left out. Empty keeps all. Any thread.
    void setVisibleSize(QSize size);

    // libVLC's format and picture callbacks (libvlc_video_set_format_callbacks and
    // libvlc_video_set_callbacks), with this object as their opaque pointer.
    static unsigned format(void** opaque, char* chroma, unsigned* width, unsigned* height, unsigned* pitches,
                           unsigned* lines);
    static void cleanup(void* opaque);
    static void* lock(void* opaque, void** planes);
    static void unlock(void* opaque, void* picture, void* const* planes);
    static void display(void* opaque, void* picture);

signals:
    // A new picture is there; several may be folded into one signal. Main thread.
    void pictureReady();

private:
    mutable QMutex m_mutex;
    QImage m_decoding;
    QImage m_latest;
    std::atomic<bool> m_signalPending = false;
    QSize m_visibleSize;
};

// A surface a player draws into: the player's newest picture, scaled to fill it, black where no
// picture is.
class VideoView : public QWidget {
    Q_OBJECT

public:
    explicit VideoView(const QRect& frame, QWidget* parent = nullptr);

    const std::shared_ptr<VideoFrames>& frames() const { return m_frames; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<VideoFrames> m_frames = std::make_shared<VideoFrames>();
};

} // namespace lumivast::vlc
