/*
 * Keeps a preload widget stacked over a page's web view and fades it out once. The widget is held
 * by a QPointer, so one deleted elsewhere simply reads as no overlay, and each step looks it up
 * afresh.
 */
#include "LumivastStreamingAppKit/web/PagePreloadOverlay.h"

#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/web/PreloadViewController.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QProgressBar>
#include <QPropertyAnimation>

namespace lumivast {

PagePreloadOverlay::PagePreloadOverlay(QWidget& page) : m_page(page) {}

void PagePreloadOverlay::placeWebView(QWidget* webView, QGridLayout& layout)
{
    if (m_preloadView) {
        // stackUnder below works between siblings, so the overlay first has to share the web
        // view's parent; addWidget reparents it.
        if (m_preloadView->parentWidget() != layout.parentWidget())
            layout.addWidget(m_preloadView, 0, 0);
        m_preloadView->raise();
        webView->stackUnder(m_preloadView);
    } else {
        webView->lower();
    }
}

void PagePreloadOverlay::setProgress(int progress)
{
    if (auto* preload = m_page.findChild<PreloadViewController*>()) {
        if (QProgressBar* indicator = preload->progressIndicator())
            indicator->setValue(progress);
    }
}

void PagePreloadOverlay::hidePreloadView()
{
    // The flag is not cleared again, and it is set even when there is no preload view: later calls
    // cannot start a second fade.
    if (m_isHidingPreloadView)
        return;
    m_isHidingPreloadView = true;
    // The page owns this overlay: while the page lives, so does the overlay.
    QPointer<QWidget> page(&m_page);
    platform::MainQueue::asyncAfter(0.5, [page, this] {
        // Has to come before any use of a member: `this` goes with the page, and the guarded page
        // pointer is what tells.
        if (!page)
            return;
        // Read when the delay ends, so a view replaced or deleted in the meantime is handled as it
        // is now.
        QWidget* preloadView = m_preloadView;
        if (!preloadView)
            return;
        auto* effect = new QGraphicsOpacityEffect(preloadView);
        effect->setOpacity(1.0);
        preloadView->setGraphicsEffect(effect);
        auto* fade = new QPropertyAnimation(effect, "opacity", preloadView);
        fade->setDuration(500);
        fade->setEndValue(0.0);
        QPointer<QWidget> fading(preloadView);
        QObject::connect(fade, &QPropertyAnimation::finished, preloadView, [fading] {
            if (!fading)
                return;
            fading->hide();
            fading->setParent(nullptr);
            // Deferred because this runs inside a signal of the animation, which is a child of the
            // widget: deleting at once would destroy the sender while it emits.
            fading->deleteLater();
        });
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

} // namespace lumivast
