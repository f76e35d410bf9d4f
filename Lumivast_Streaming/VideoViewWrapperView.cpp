/*
 * Keeps a child surface fitted to the picture of the delegate's player. Layout runs on each resize
 * and whenever the player adapter asks for it after a state change. It reads the player's current
 * picture size each time, so no size has to be kept in step here.
 */
#include "Lumivast_Streaming/VideoViewWrapperView.h"

#include "Lumivast_Streaming/vlc/Player.h"
#include "Lumivast_Streaming/vlc/VideoView.h"

namespace lumivast {

VideoViewWrapperView::VideoViewWrapperView(const QRect& frame, QWidget* parent) : QWidget(parent)
{
    setGeometry(frame);
    // The surface is a Qt child, so this widget deletes it, and its position is relative to the
    // wrapper.
    m_wrappedVideoView = new vlc::VideoView(QRect(QPoint(0, 0), frame.size()), this);
}

vlc::VideoView* VideoViewWrapperView::wrappedVideoView() const
{
    return m_wrappedVideoView;
}

std::optional<QRectF> VideoViewWrapperView::fittedVideoFrame(const QSizeF& picture, const QSizeF& frame,
                                                             const QSizeF& bounds)
{
    // Written as a negated comparison so that a NaN height is refused along with zero and negative
    // ones, before either is used as a divisor.
    if (!(picture.height() > 0) || !(frame.height() > 0))
        return std::nullopt;
    const double pictureRatio = picture.width() / picture.height();
    const double frameRatio = frame.width() / frame.height();
    // A frame wider than the picture limits the height, otherwise the width does. A 4:3 picture in
    // 1920x1080 becomes 1440x1080 with its left edge at 240; a 16:9 picture in 1600x1000 becomes
    // 1600x900 with its top at 50.
    const QSizeF size = frameRatio > pictureRatio ? QSizeF(pictureRatio * frame.height(), frame.height())
                                                  : QSizeF(frame.width(), frame.width() / pictureRatio);
    return QRectF(QPointF((bounds.width() - size.width()) * 0.5, (bounds.height() - size.height()) * 0.5), size);
}

void VideoViewWrapperView::layoutVideoView()
{
    VideoViewWrapperDelegate* delegate = m_delegate.get();
    vlc::Player* player = delegate ? delegate->videoPlayer() : nullptr;
    if (!player || !player->hasMedia())
        return;
    const std::optional<QRectF> fitted = fittedVideoFrame(QSizeF(player->videoSize()), QSizeF(size()), QSizeF(size()));
    if (fitted && m_wrappedVideoView)
        m_wrappedVideoView->setGeometry(fitted->toRect());
}

void VideoViewWrapperView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutVideoView();
}

} // namespace lumivast
