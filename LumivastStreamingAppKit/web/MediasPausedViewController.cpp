/*
 * Fills the overlay with a background that turns a press and a release inside it into one call of
 * the owner's callback. The background view remembers the press and emits its signal on the
 * release, and the controller forwards that signal to the callback if one is set.
 */
#include "LumivastStreamingAppKit/web/MediasPausedViewController.h"

#include "LumivastStreamingAppKit/platform/process/Log.h"

#include <QMouseEvent>
#include <QVBoxLayout>

namespace lumivast {

namespace {
const StoryboardScene<MediasPausedViewController> scene(storyboardIdentifier<MediasPausedViewController>());
}

MediasPausedBackgroundView::MediasPausedBackgroundView(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

QWidget* MediasPausedBackgroundView::hitTest(const QPoint& pointInParent)
{
    platform::standardOutput(QStringLiteral("Hit test: (%1, %2)").arg(pointInParent.x()).arg(pointInParent.y()));
    return geometry().contains(pointInParent) ? this : nullptr;
}

void MediasPausedBackgroundView::mousePressEvent(QMouseEvent* event)
{
    // hitTest() compares with the frame, which is in the parent's coordinates, so the event's
    // local position is mapped first.
    m_pressed = hitTest(mapToParent(event->position().toPoint())) != nullptr;
    if (m_pressed)
        event->accept();
    else
        event->ignore();
}

void MediasPausedBackgroundView::mouseReleaseEvent(QMouseEvent* event)
{
    // Clearing the flag here ends the press wherever the release happens: pressing inside and
    // releasing outside emits nothing and leaves no press behind.
    const bool wasPressed = std::exchange(m_pressed, false);
    if (wasPressed && rect().contains(event->position().toPoint()))
        emit clicked();
}

MediasPausedViewController::MediasPausedViewController(QWidget* parent)
    : QWidget(parent), m_backgroundView(new MediasPausedBackgroundView(this))
{
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_backgroundView);
    connect(m_backgroundView, &MediasPausedBackgroundView::clicked, this, [this] { backgroundButtonAction(); });
}

void MediasPausedViewController::backgroundButtonAction()
{
    if (onClickBackgroundButton)
        onClickBackgroundButton();
}

} // namespace lumivast
