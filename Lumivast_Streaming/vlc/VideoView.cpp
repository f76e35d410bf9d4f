#include "Lumivast_Streaming/vlc/VideoView.h"

#include <QPalette>

namespace lumivast::vlc {

VideoView::VideoView(const QRect& frame, QWidget* parent) : QWidget(parent)
{
    // libVLC draws into a window of the display server, which only a native widget has.
    setAttribute(Qt::WA_NativeWindow);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    setGeometry(frame);
}

} // namespace lumivast::vlc
