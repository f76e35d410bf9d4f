#pragma once

#include <QPointer>
#include <QWidget>

class QWebEnginePage;
class QWebEngineView;

namespace lumivast {

// A full-screen window that shows a page while the page's video is in full screen. It takes the
// page from its view at creation and hands it back when it is destroyed; Escape asks the page
// to leave full screen. Entering and leaving are announced as "NSWindowWillEnterFullScreen-
// Notification" and "NSWindowWillExitFullScreenNotification", with the window as sender and
// the user info {"className": className()}.
class WebFullScreenWindow : public QWidget {
    Q_OBJECT
public:
    // "WebCoreFullScreenWindow", the name main windows know such windows by.
    static QString className() { return QStringLiteral("WebCoreFullScreenWindow"); }

    WebFullScreenWindow(QWebEnginePage* page, QWebEngineView* pageView);
    ~WebFullScreenWindow() override;

    QWebEngineView* view() const { return m_view; }

private:
    QWebEngineView* m_view;
    QPointer<QWebEnginePage> m_page;
    QPointer<QWebEngineView> m_pageView;
};

} // namespace lumivast
