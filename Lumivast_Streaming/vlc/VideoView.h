#pragma once

#include <QWidget>

namespace lumivast::vlc {

// A surface a player draws into: a native window of its own, black where no picture is.
class VideoView : public QWidget {
    Q_OBJECT

public:
    explicit VideoView(const QRect& frame, QWidget* parent = nullptr);
};

} // namespace lumivast::vlc
