#pragma once

#include "LumivastStreamingAppKit/web/TransparentWkWebViewDelegate.h"

#include <QWebEngineView>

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
    void dragEnterEvent(QDragEnterEvent* event) override;

private:
    platform::WeakReference<TransparentWkWebViewDelegate> m_delegate;
};

} // namespace lumivast
