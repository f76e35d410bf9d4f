#pragma once

#include <QPointer>
#include <QWebEnginePage>

namespace quillet {

class QuilletController;

// A web page whose prompts, dialogs, file panels, window requests and navigation requests go to
// the bridge controller attached to it (QuilletController::setup). Without a controller it
// shows nothing: alerts are dropped, confirms answered true, prompts with their default text,
// file panels with no files, and every navigation is allowed.
class QuilletWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit QuilletWebPage(QWebEngineProfile* profile, QObject* parent = nullptr);

    QuilletController* bridgeController() const;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    void javaScriptAlert(const QUrl& securityOrigin, const QString& message) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& message) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& message, const QString& defaultValue,
                          QString* result) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList& oldFiles,
                            const QStringList& acceptedMimeTypes) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    // For a page that decides its navigations itself: the bridge's work before a request loads,
    // which acceptNavigationRequest does before it asks the controller's delegate.
    void prepareBridgeForNavigation(const QUrl& url, bool isMainFrame);

private:
    friend class QuilletController;
    QPointer<QuilletController> m_controller;
};

} // namespace quillet
