#pragma once

#include "LumivastStreamingAppKit/web/TransparentWkWebViewDelegate.h"

#include <QPointer>
#include <QWebEngineView>

class QQuickWidget;

namespace lumivast {

// The page's web view. It paints nothing of its own behind the page (the page decides its
// background), tells its delegate (held weakly) when a drag enters it and takes every drag as
// a copy, with or without a delegate.
class TransparentWKWebView : public QWebEngineView {
    Q_OBJECT
public:
    explicit TransparentWKWebView(QWidget* parent = nullptr);

    platform::WeakReference<TransparentWkWebViewDelegate> delegate() const { return m_delegate; }
    void setDelegate(platform::WeakReference<TransparentWkWebViewDelegate> delegate) { m_delegate = std::move(delegate); }

protected:
    bool event(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;

private:
    void followPageSurface(QObject* child);

    platform::WeakReference<TransparentWkWebViewDelegate> m_delegate;
    QPointer<QQuickWidget> m_pageSurface;
};

} // namespace lumivast
