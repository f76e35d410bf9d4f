#pragma once

#include "LumivastStreamingAppKit/platform/events/WeakReference.h"

#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <optional>

namespace lumivast {

namespace vlc {
class Player;
class VideoView;
} // namespace vlc

// Tells the wrapper whose picture it shows.
class VideoViewWrapperDelegate : public platform::WeaklyReferenced<VideoViewWrapperDelegate> {
public:
    virtual vlc::Player* videoPlayer() const = 0;

protected:
    ~VideoViewWrapperDelegate() = default;
};

// The native player's video view: holds the surface a player draws into and keeps the
// picture in it as large as fits, centred, with the picture's own aspect ratio.
class VideoViewWrapperView : public QWidget {
    Q_OBJECT

public:
    // The surface starts at the same size, filling the wrapper.
    explicit VideoViewWrapperView(const QRect& frame, QWidget* parent = nullptr);

    platform::WeakReference<VideoViewWrapperDelegate> delegate() const { return m_delegate; }
    void setDelegate(platform::WeakReference<VideoViewWrapperDelegate> delegate) { m_delegate = std::move(delegate); }

    vlc::VideoView* wrappedVideoView() const;

    // Fits the surface to the picture of the delegate's player. Nothing changes without a
    // delegate, a player, media, or a picture size.
    void layoutVideoView();

    // Where a picture of `picture` size goes in a view of `frame` size with `bounds`: the
    // largest rectangle of the picture's aspect ratio that fits, centred. None when the
    // picture or the frame has no height.
    static std::optional<QRectF> fittedVideoFrame(const QSizeF& picture, const QSizeF& frame, const QSizeF& bounds);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    platform::WeakReference<VideoViewWrapperDelegate> m_delegate;
    QPointer<vlc::VideoView> m_wrappedVideoView;
};

} // namespace lumivast
