#include "LumivastStreamingAppKit/web/TransparentWKWebView.h"

#include <QChildEvent>
#include <QDragEnterEvent>
#include <QQuickWidget>
#include <QQuickWindow>

namespace lumivast {

TransparentWKWebView::TransparentWKWebView(QWidget* parent) : QWebEngineView(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAcceptDrops(true);
}

bool TransparentWKWebView::event(QEvent* event)
{
    if (event->type() == QEvent::ChildPolished)
        followPageSurface(static_cast<QChildEvent*>(event)->child());
    return QWebEngineView::event(event);
}

// The engine draws the page into a child widget whose picture the window lays over its own while
// the page's background is transparent, and under it, through a hole, once the background is
// opaque. Qt cuts that hole only when the area is painted again, not when the background changes:
// a page that turned opaque after the window was drawn would stay hidden under the grey behind it,
// with nothing in it for good. So the area is painted again at each change.
void TransparentWKWebView::followPageSurface(QObject* child)
{
    auto* surface = qobject_cast<QQuickWidget*>(child);
    if (!surface || surface == m_pageSurface)
        return;
    m_pageSurface = surface;
    connect(surface->quickWindow(), &QQuickWindow::colorChanged, this, [this] { update(); });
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
