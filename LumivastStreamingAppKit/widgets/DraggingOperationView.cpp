#include "LumivastStreamingAppKit/widgets/DraggingOperationView.h"

#include "LumivastStreamingAppKit/platform/keys/FocusReturn.h"
#include "LumivastStreamingAppKit/widgets/style/MessageBoxStyle.h"
#include "LumivastStreamingAppKit/widgets/style/Palette.h"

#include <QDragEnterEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>

#include <algorithm>

namespace lumivast {

DraggingOperationView::DraggingOperationView(const QRect& frame, QWidget* parent) : QWidget(parent)
{
    setGeometry(frame);
    setAcceptDrops(true);
    setAttribute(Qt::WA_TranslucentBackground);
}

QColor DraggingOperationView::dimmingColor()
{
    return style::withAlpha(style::palette::deepBackground(), 0.5);
}

void DraggingOperationView::setAlpha(qreal alpha)
{
    m_alpha = std::clamp(alpha, 0.0, 1.0);
    update();
}

void DraggingOperationView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor color = dimmingColor();
    color.setAlphaF(float(color.alphaF() * m_alpha));
    painter.fillRect(rect(), color);
}

void DraggingOperationView::dragEnterEvent(QDragEnterEvent* event)
{
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void DraggingOperationView::dragMoveEvent(QDragMoveEvent* event)
{
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

std::optional<platform::Url> DraggingOperationView::droppedURL(const QMimeData& data)
{
    if (data.hasText()) {
        // A relative URL would open whatever word was dropped as a page of the current site.
        const std::optional<platform::Url> url = platform::Url::fromString(data.text().trimmed());
        if (url && !url->scheme().isEmpty())
            return url;
    }
    std::optional<platform::Url> last;
    for (const QUrl& candidate : data.urls()) {
        if (std::optional<platform::Url> url = platform::Url::fromQUrl(candidate))
            last = std::move(url);
    }
    return last;
}

QMessageBox* DraggingOperationView::showUnableToOpenAlert(QWidget* parent)
{
    // Not run in an event loop of its own: a drop, or a later start's request, that is still
    // being handled below it would wait for the user, and the program with it.
    auto* alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Error"), QStringLiteral("Error"), QMessageBox::Ok,
                                  parent ? parent->window() : nullptr);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setObjectName(QStringLiteral("unableToOpenURLAlert"));
    alert->setInformativeText(QStringLiteral("Unable to open the selected URL"));
    // The program's own boxes' look, whose text column holds the sentence on one line.
    style::apply(*alert, style::messageBox::standard());
    alert->setWindowModality(Qt::ApplicationModal);
    platform::returnFocusWhenHidden(alert);
    alert->show();
    alert->raise();
    alert->activateWindow();
    return alert;
}

void DraggingOperationView::dropEvent(QDropEvent* event)
{
    const std::optional<platform::Url> url = event->mimeData() ? droppedURL(*event->mimeData()) : std::nullopt;
    if (url) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        if (DraggingOperationViewDelegate* delegate = m_delegate.get())
            delegate->openDroppedURL(*url);
    } else {
        showUnableToOpenAlert(this);
        event->ignore();
    }
    // The drop ended the drag.
    if (DraggingOperationViewDelegate* delegate = m_delegate.get())
        delegate->dismissDragOperationView();
}

void DraggingOperationView::dragLeaveEvent(QDragLeaveEvent* event)
{
    QWidget::dragLeaveEvent(event);
    if (DraggingOperationViewDelegate* delegate = m_delegate.get())
        delegate->dismissDragOperationView();
}

} // namespace lumivast
