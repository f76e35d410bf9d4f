#include "LumivastStreamingAppKit/web/WebFullScreenWindow.h"

#include "LumivastStreamingAppKit/platform/events/NotificationCenter.h"

#include <QAction>
#include <QGridLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace lumivast {

namespace {

// The main windows keep their level and picture-in-picture out of the way of this window.
void announce(const QString& name, const WebFullScreenWindow* window)
{
    platform::NotificationCenter::defaultCenter().post(name, window, {{"className", WebFullScreenWindow::className()}});
}

} // namespace

WebFullScreenWindow::WebFullScreenWindow(QWebEnginePage* page, QWebEngineView* pageView)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_view(new QWebEngineView(this)), m_page(page), m_pageView(pageView)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    auto* exit = new QAction(this);
    exit->setShortcut(Qt::Key_Escape);
    connect(exit, &QAction::triggered, this, [this] {
        if (m_page)
            m_page->triggerAction(QWebEnginePage::ExitFullScreen);
    });
    addAction(exit);

    m_view->setPage(page);
    if (pageView)
        setGeometry(pageView->window()->geometry());
    announce(QStringLiteral("NSWindowWillEnterFullScreenNotification"), this);
    showFullScreen();
}

WebFullScreenWindow::~WebFullScreenWindow()
{
    // The page goes back before this window's view goes, so that the view never deletes it.
    if (m_page && m_pageView)
        m_pageView->setPage(m_page);
    announce(QStringLiteral("NSWindowWillExitFullScreenNotification"), this);
    hide();
}

} // namespace lumivast
