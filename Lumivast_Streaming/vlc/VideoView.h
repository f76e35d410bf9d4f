#pragma once

#include <QImage>
#include <QMutex>
#include <QPointer>
#include <QWindow>
#include <QWidget>

#include <atomic>
#include <memory>

namespace lumivast::vlc {

// Where a player's pictures go without a native window: libVLC decodes into memory that this
// hands out, on its own video thread, and the newest finished picture is passed to the main
// thread. Made by VideoView; a player keeps it alive while it decodes.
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

// A surface a player draws into, black where no picture is. Where the platform has native
// windows for video (platform::videoDrawsIntoNativeWindow()), the surface is a native child
// window that libVLC draws and scales the pictures in itself; elsewhere the player's newest
// picture comes through frames() and is painted scaled to fill the view.
class VideoView : public QWidget {
    Q_OBJECT

public:
    enum class Output { memory, nativeWindow };

    // The output the platform calls for.
    explicit VideoView(const QRect& frame, QWidget* parent = nullptr);
    VideoView(const QRect& frame, Output output, QWidget* parent = nullptr);

    Output output() const { return m_output; }
    // The pictures of the memory output; none for a native window.
    const std::shared_ptr<VideoFrames>& frames() const { return m_frames; }
    // New pictures for a new player, the view showing them from now on; the old ones stay with
    // whoever holds them (a player that is still closing writes into them). None for a native
    // window.
    std::shared_ptr<VideoFrames> renewFrames();
    // The native window to draw in: made on first call; 0 for the memory output.
    WId drawable();

signals:
    // The native window goes right after this (the view is destroyed, or moves to another
    // top-level window): whoever draws into it stops before this returns, since drawing into a
    // window that is gone is an error of the display server.
    void drawableAboutToGo();
    // The view has a new native window, after one went while the view lives on.
    void drawableChanged(WId drawable);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Output m_output;
    std::shared_ptr<VideoFrames> m_frames;
    QPointer<QWindow> m_watchedWindow;
    WId m_drawable = 0;
    bool m_drawableHandedOut = false;
};

} // namespace lumivast::vlc
