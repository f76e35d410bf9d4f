/*
 * Lays a fading picture and a clickable veil over whichever widget is the parent. The constructor
 * stacks the two child views, and setSnapshot() fills the lower one and fades it in. coverParent()
 * ties the geometry to the parent through an event filter, and event() calls it again after each
 * change of parent.
 */
#include "LumivastStreamingAppKit/windows/SnapShotViewController.h"

#include "LumivastStreamingAppKit/platform/windowing/ViewAlpha.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowPlacement.h"
#include "LumivastStreamingAppKit/widgets/WindowOverlayView.h"
#include "LumivastStreamingAppKit/widgets/style/Palette.h"

#include <QEvent>
#include <QLabel>
#include <QPixmap>

namespace lumivast {

namespace {

const StoryboardScene<SnapShotViewController> scene(QStringLiteral("SnapShotViewController"));

constexpr int imageFadeMilliseconds = 250;

} // namespace

SnapShotViewController::SnapShotViewController(QWidget* parent)
    : QWidget(parent), m_snapshotImageView(new QLabel(this))
{
    m_snapshotImageView->setAutoFillBackground(true);
    QPalette imagePalette = m_snapshotImageView->palette();
    imagePalette.setColor(QPalette::Window, style::palette::hoverFill());
    m_snapshotImageView->setPalette(imagePalette);
    m_snapshotImageView->setScaledContents(true);
    platform::setViewAlpha(m_snapshotImageView, 0.0);
    platform::pinToSuperviewEdges(m_snapshotImageView);

    // Created after the image label, so it stacks above it and receives the clicks.
    m_overlayView = new WindowOverlayView(QRect(), WindowOverlayType::pip, this);
    m_overlayView->setupAppearance();
    platform::pinToSuperviewEdges(m_overlayView);
    m_overlayView->onClick = [controller = QPointer<SnapShotViewController>(this)](WindowOverlayView&) {
        if (!controller)
            return;
        if (SnapShotViewControllerDelegate* delegate = controller->m_delegate.get())
            delegate->snapShotViewControllerClicked();
    };
    m_overlayView->installClickHandling();
    // A parent passed to the constructor is set while the QWidget base is built, before this
    // class's event() can see the change, so it is covered here.
    coverParent();
}

QLabel* SnapShotViewController::snapshotImageView() const
{
    return m_snapshotImageView;
}

WindowOverlayView* SnapShotViewController::overlayView() const
{
    return m_overlayView;
}

void SnapShotViewController::setSnapshot(const QImage& image)
{
    m_snapshotImageView->setPixmap(QPixmap::fromImage(image));
    platform::animateViewAlpha(m_snapshotImageView, 1.0, imageFadeMilliseconds);
}

bool SnapShotViewController::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange)
        coverParent();
    return QWidget::event(event);
}

bool SnapShotViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_coveredParent && event->type() == QEvent::Resize)
        setGeometry(m_coveredParent->rect());
    // False lets the parent go on to handle its own resize.
    return false;
}

void SnapShotViewController::coverParent()
{
    // The former parent must stop reporting its resizes, or they would set this widget to the
    // wrong size.
    if (m_coveredParent)
        m_coveredParent->removeEventFilter(this);
    m_coveredParent = parentWidget();
    if (!m_coveredParent)
        return;
    m_coveredParent->installEventFilter(this);
    setGeometry(m_coveredParent->rect());
    raise();
}

} // namespace lumivast
