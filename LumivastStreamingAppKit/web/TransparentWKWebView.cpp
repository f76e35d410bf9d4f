#include "LumivastStreamingAppKit/web/TransparentWKWebView.h"

#include <QDragEnterEvent>

namespace lumivast {

TransparentWKWebView::TransparentWKWebView(QWidget* parent) : QWebEngineView(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAcceptDrops(true);
}

void TransparentWKWebView::dragEnterEvent(QDragEnterEvent* event)
{
    if (TransparentWkWebViewDelegate* delegate = m_delegate.get())
        delegate->webViewDraggingEntered();
    QWebEngineView::dragEnterEvent(event);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

} // namespace lumivast
