#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/core/Storyboardable.h"

#include <QWidget>

#include <functional>

namespace lumivast {

// A view that catches clicks inside its frame, including the click that activates its window,
// and lets every other click pass.
class MediasPausedBackgroundView : public QWidget {
    Q_OBJECT
public:
    explicit MediasPausedBackgroundView(QWidget* parent = nullptr);

    // The view when its frame holds the point (in its parent's coordinates), else nullptr.
    // Writes "Hit test: " and the point.
    QWidget* hitTest(const QPoint& pointInParent);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_pressed = false;
};

// A full-size overlay over a paused video: a click on its background calls
// onClickBackgroundButton. What presents it and what the click does are its owner's.
class MediasPausedViewController : public QWidget, public Storyboardable<MediasPausedViewController> {
    Q_OBJECT
public:
    explicit MediasPausedViewController(QWidget* parent = nullptr);

    std::function<void()> onClickBackgroundButton;

    MediasPausedBackgroundView* backgroundView() const { return m_backgroundView; }
    // Calls onClickBackgroundButton when it is set.
    void backgroundButtonAction();

private:
    MediasPausedBackgroundView* m_backgroundView;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, MediasPausedViewController)

} // namespace lumivast
