/*
 * Hands the web engine's callbacks to the attached controller and answers them itself when there
 * is none. The controller is held through a QPointer, which turns null once the controller is
 * destroyed, so every forwarding method tests it at each call and a page may outlive its
 * controller.
 */
#include "Quillet/QuilletWebPage.h"

#include "Quillet/QuilletController.h"

namespace quillet {

QuilletWebPage::QuilletWebPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

QuilletController* QuilletWebPage::bridgeController() const
{
    return m_controller;
}

bool QuilletWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    return m_controller ? m_controller->acceptNavigationRequest(url, type, isMainFrame) : true;
}

void QuilletWebPage::prepareBridgeForNavigation(const QUrl& url, bool isMainFrame)
{
    if (m_controller)
        m_controller->prepareForNavigation(url, isMainFrame);
}

void QuilletWebPage::javaScriptAlert(const QUrl& securityOrigin, const QString& message)
{
    if (m_controller)
        m_controller->javaScriptAlert(securityOrigin, message);
}

bool QuilletWebPage::javaScriptConfirm(const QUrl& securityOrigin, const QString& message)
{
    return m_controller ? m_controller->javaScriptConfirm(securityOrigin, message) : true;
}

bool QuilletWebPage::javaScriptPrompt(const QUrl& securityOrigin, const QString& message, const QString& defaultValue,
                                      QString* result)
{
    // An absent answer means the prompt was cancelled: the method returns false and leaves *result
    // untouched. An empty string is still an answer, so it is stored and the method returns true.
    const std::optional<QString> answer =
        m_controller ? m_controller->handlePrompt(securityOrigin, message, defaultValue) : std::optional<QString>(defaultValue);
    if (answer && result)
        *result = *answer;
    return answer.has_value();
}

QStringList QuilletWebPage::chooseFiles(FileSelectionMode mode, const QStringList& oldFiles,
                                        const QStringList& acceptedMimeTypes)
{
    return m_controller ? m_controller->chooseFiles(mode, oldFiles, acceptedMimeTypes) : QStringList();
}

QWebEnginePage* QuilletWebPage::createWindow(WebWindowType type)
{
    // With a null page the engine opens no window.
    return m_controller ? m_controller->createWindow(type) : nullptr;
}

} // namespace quillet
