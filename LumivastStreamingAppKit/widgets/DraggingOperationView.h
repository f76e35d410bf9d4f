#pragma once

#include "LumivastStreamingAppKit/platform/desktop/Url.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"

#include <QWidget>

#include <optional>

class QMessageBox;
class QMimeData;

namespace lumivast {

// The window content view controller, as the drop overlay sees it.
class DraggingOperationViewDelegate : public platform::WeaklyReferenced<DraggingOperationViewDelegate> {
public:
    virtual ~DraggingOperationViewDelegate() = default;

    // The drag ended or left the overlay: fade it out and remove it.
    virtual void dismissDragOperationView() = 0;
    // Open the dropped URL in this window.
    virtual void openDroppedURL(const platform::Url& url) = 0;
};

// The overlay laid over a main window's content while something is dragged over the window:
// it dims the content (grey 0.1 at alpha 0.5) and takes every drag as a copy. A drop opens
// its URL (droppedURL()) through the delegate; a drop without one shows the "Unable to open
// the selected URL" warning, modally, and is refused. When the drag leaves the
// overlay or ends in a drop, it asks its delegate to dismiss it. `alpha` fades the whole
// overlay.
class DraggingOperationView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal alpha READ alpha WRITE setAlpha)
public:
    explicit DraggingOperationView(const QRect& frame, QWidget* parent = nullptr);

    // Held weakly; none at first.
    DraggingOperationViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(platform::WeakReference<DraggingOperationViewDelegate> delegate) { m_delegate = std::move(delegate); }

    qreal alpha() const { return m_alpha; }
    void setAlpha(qreal alpha);

    // The dimming colour at full alpha.
    static QColor dimmingColor();

    // The URL a drop carries: its text when the text parses as a URL with a scheme (a bare
    // word or a text with blanks is none), else the last of its URLs; none without either.
    static std::optional<platform::Url> droppedURL(const QMimeData& data);
    // The warning box of a drop without URL, modal, over the parent's window (none: a window of
    // its own); shown, not waited for. It is deleted once closed, and the keyboard goes back to
    // where it was.
    static QMessageBox* showUnableToOpenAlert(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    platform::WeakReference<DraggingOperationViewDelegate> m_delegate;
    qreal m_alpha = 1.0;
};

} // namespace lumivast
