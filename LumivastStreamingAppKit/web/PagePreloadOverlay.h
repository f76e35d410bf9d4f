#pragma once

#include <QPointer>
#include <QWidget>

class QGridLayout;

namespace lumivast {

// The overlay that covers a web page while its first content loads, for the page that owns it:
// it goes above the page's web view, the page's PreloadViewController child follows the load
// progress, and the overlay fades out once the page has something to show.
//
// Main thread only.
class PagePreloadOverlay {
public:
    // `page` is the owner's widget: the overlay's progress bar is looked for among its children.
    explicit PagePreloadOverlay(QWidget& page);
    PagePreloadOverlay(const PagePreloadOverlay&) = delete;
    PagePreloadOverlay& operator=(const PagePreloadOverlay&) = delete;

    // An overlay shown while the first page loads; none at first. Set it before the page's view
    // is built.
    QWidget* preloadView() const { return m_preloadView; }
    void setPreloadView(QWidget* preloadView) { m_preloadView = preloadView; }

    // Puts the web view, just added to `layout`, below the overlay (which joins the layout's
    // widget when it is elsewhere), or below everything else of the layout when there is none.
    void placeWebView(QWidget* webView, QGridLayout& layout);
    // The load progress, 0 to 100, on the progress bar of a PreloadViewController child of the
    // page.
    void setProgress(int progress);

    // Fades the preload view out 0.5 s later, over 0.5 s, then removes it. Once per page.
    void hidePreloadView();
    bool isHidingPreloadView() const { return m_isHidingPreloadView; }

private:
    QWidget& m_page;
    QPointer<QWidget> m_preloadView;
    bool m_isHidingPreloadView = false;
};

} // namespace lumivast
