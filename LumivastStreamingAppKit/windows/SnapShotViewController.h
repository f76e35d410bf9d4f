#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/core/Storyboardable.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

class QLabel;

namespace lumivast {

class WindowOverlayView;

class SnapShotViewControllerDelegate : public platform::WeaklyReferenced<SnapShotViewControllerDelegate> {
public:
    virtual ~SnapShotViewControllerDelegate() = default;

    // The user clicked the snapshot away.
    virtual void snapShotViewControllerClicked() = 0;
};

// A still picture of a window's content under a clickable veil (a pip WindowOverlayView). The
// picture's view starts transparent on dark grey and fades in over 0.25 s once a picture is set.
// A click on the veil tells the delegate, when there still is one. The controller covers its
// parent widget and follows its size. Made with instantiate(), from the storyboard named after
// it.
class SnapShotViewController : public QWidget, public Storyboardable<SnapShotViewController> {
    Q_OBJECT
public:
    explicit SnapShotViewController(QWidget* parent = nullptr);

    QLabel* snapshotImageView() const;
    WindowOverlayView* overlayView() const;

    void setSnapshot(const QImage& image);

    // Held weakly; none at first.
    platform::WeakReference<SnapShotViewControllerDelegate> delegate() const { return m_delegate; }
    void setDelegate(platform::WeakReference<SnapShotViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void coverParent();

    QPointer<QLabel> m_snapshotImageView;
    QPointer<WindowOverlayView> m_overlayView;
    QPointer<QWidget> m_coveredParent;
    platform::WeakReference<SnapShotViewControllerDelegate> m_delegate;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, SnapShotViewController)

} // namespace lumivast
