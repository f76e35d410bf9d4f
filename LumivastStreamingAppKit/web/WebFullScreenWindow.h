#pragma once

#include <QPointer>
#include <QWidget>

class QWebEnginePage;
class QWebEngineView;

namespace lumivast {

// A full-screen window that shows a page while the page's video is in full screen. It takes the
// page from its view at creation and hands it back when it is destroyed; Escape asks the page
// to leave full screen.
class WebFullScreenWindow : public QWidget {
    Q_OBJECT
public:
    WebFullScreenWindow(QWebEnginePage* page, QWebEngineView* pageView);
    ~WebFullScreenWindow() override;

    QWebEngineView* view() const { return m_view; }

private:
    QWebEngineView* m_view;
    QPointer<QWebEnginePage> m_page;
    QPointer<QWebEngineView> m_pageView;
};

} // namespace lumivast
