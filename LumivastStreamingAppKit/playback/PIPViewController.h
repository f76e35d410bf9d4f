#pragma once

#include "LumivastStreamingAppKit/platform/events/WeakReference.h"

#include <QWidget>

class QAbstractButton;

namespace lumivast {

// Told when the pointer enters or leaves a picture-in-picture hover view, so that controls can
// show while it is over the content.
class PIPViewControllerDelegate : public platform::WeaklyReferenced<PIPViewControllerDelegate> {
public:
    virtual ~PIPViewControllerDelegate() = default;
    virtual void pipViewControllerMouseEntered() = 0;
    virtual void pipViewControllerMouseExited() = 0;
};

// A view laid over picture-in-picture content: it tells its delegate (held weakly) when the
// pointer enters or leaves it, once each, after its own handling, and its close button ends
// picture-in-picture. Qt tracks the pointer over the view's whole area, whatever its size.
// Main thread only.
class PIPViewController : public QWidget {
    Q_OBJECT
public:
    explicit PIPViewController(QWidget* parent = nullptr);

    PIPViewControllerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(platform::WeakReference<PIPViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    QAbstractButton* closeButton() const { return m_closeButton; }
    // Inside a picture-in-picture window that holds a service: picture-in-picture on in browser
    // mode, or off. Anywhere else nothing.
    void closeButtonClicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    platform::WeakReference<PIPViewControllerDelegate> m_delegate;
    QAbstractButton* m_closeButton;
};

} // namespace lumivast
