#pragma once

#include "Quillet/JavascriptEngine.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QWebEnginePage>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QWebChannel;
class QWidget;

namespace quillet {

class BridgeMessageHandler;
class JSBridgeConfigurator;
class QuilletWebPage;
class ResourceDirectory;
class WebPlugin;

// What the owner of a page (the web page controller) hears from the bridge controller. Every
// operation has the answer the controller gives when the owner has nothing to add, so an owner
// overrides only what it handles. Called on the main thread.
class QuilletControllerDelegate {
public:
    virtual ~QuilletControllerDelegate() = default;

    // After the bridge's own work for the request; true lets it load.
    virtual bool acceptNavigationRequest(const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame)
    {
        return true;
    }
    virtual void javaScriptAlert(const QUrl& securityOrigin, const QString& message) {}
    virtual bool javaScriptConfirm(const QUrl& securityOrigin, const QString& message) { return true; }
    // A prompt that is no bridge call. The answer completes the prompt; none cancels it. An
    // owner may hand the prompt back to QuilletController::handlePrompt: a prompt that comes
    // back that way is answered with its default text.
    virtual std::optional<QString> javaScriptPrompt(const QUrl& securityOrigin, const QString& message,
                                                    const QString& defaultText)
    {
        return defaultText;
    }
    // The page for a window that the page opens; none refuses it.
    virtual QWebEnginePage* createWindow(QWebEnginePage::WebWindowType type) { return nullptr; }
    // The page asked to be closed (window.close()).
    virtual void pageDidRequestClose() {}
};

// Extra objects for the page's scripts, registered on the bridge's channel under their names.
struct QuilletCustomization {
    std::map<QString, QObject*> messageHandlers;
};

// Carries calls from a page's scripts to native plug-ins, and their answers back.
//
// Scripts: at setup and before every main-frame navigation the controller installs the bridge
// scripts (JSBridgeConfigurator) behind a small transport script of its own, all in the main
// frame only and in the application's isolated world; scripts the page holds already are left
// as they are. The site's own scripts and any iframe run elsewhere and reach no plug-in.
//
// Two channels, both from that world only:
//  - asynchronous: the object "lumivastCore" on a QWebChannel registered in the isolated
//    world; the message is the JSON text of {"plugin", "method", "args"?, "promise_uuid"?}.
//    A method beginning with "async" with a promise identifier (letters, digits, "-" and "_",
//    at most 128) is answered later, on the main queue, by evaluating
//    "window.__lumivastPlugins__.pluginCallbacks['ID'](<result json>)"; any other message runs
//    the method and sends nothing ("Result: <value>" on the console for a value). Malformed
//    messages and unknown plug-ins are ignored.
//  - synchronous: window.prompt(<JSON of {"plugin", "method", "args"?}>, <token>), where the
//    token is a random text made per controller that only the injected scripts hold. The
//    prompt is answered with the result's JSON text, or "{error: 'no such plugin NAME'}".
//    A prompt without the token is an ordinary prompt: it goes to the delegate.
// The first plug-in in the list with the called name answers.
//
// Navigation: before the main frame loads a request, every plug-in's willLoad runs (with this
// controller as its JavascriptEngine) and the scripts are installed anew, but for the first
// request after setup, which installed them; then the delegate decides. Load progress, title
// and URL changes are the page's own signals: connect to them.
//
// Lifecycle: make it for a QuilletWebPage (in a QWebEngineView or not), call setup(); call
// tearDown() before the owner goes. The delegate is not owned: it must outlive the controller
// or be cleared with setDelegate(nullptr). Main thread only.
class QuilletController : public QObject, public JavascriptEngine {
    Q_OBJECT
public:
    using Plugins = std::vector<std::shared_ptr<WebPlugin>>;

    // What the file panel is asked: the page's selection mode, the files chosen before and the
    // accepted MIME types.
    struct FilePanelRequest {
        QWebEnginePage::FileSelectionMode mode;
        QStringList oldFiles;
        QStringList acceptedMimeTypes;
    };
    // Shows the panel on `window` and answers the chosen files (none when cancelled).
    using FilePanel = std::function<QStringList(QWidget* window, const FilePanelRequest& request)>;

    // `appShortVersion` is published to the page as window.__lmv_appVersion__ ("-" when empty).
    QuilletController(QuilletWebPage* page, QuilletControllerDelegate* delegate, Plugins plugins,
                      std::shared_ptr<ResourceDirectory> resourceDirectory, QString appShortVersion = {},
                      QObject* parent = nullptr);
    ~QuilletController() override;

    // Attaches to the page (nothing when it is gone), registers the customization's objects
    // and "lumivastCore" on the channel, and installs the scripts.
    void setup(const QuilletCustomization& customization = {});
    // Drops the plug-ins and unregisters "lumivastCore": later messages reach nothing.
    void tearDown();

    void setDelegate(QuilletControllerDelegate* delegate) { m_delegate = delegate; }
    QuilletControllerDelegate* delegate() const { return m_delegate; }
    QuilletWebPage* page() const;
    const Plugins& plugins() const { return m_plugins; }

    // Runs the script in the isolated world of the main frame, where the bridge scripts live;
    // nothing when the page is gone.
    void evaluateJavascript(const QString& script) override;
    // The same, with the script's result (an invalid QVariant for none or an error).
    void evaluateJavascript(const QString& script, std::function<void(const QVariant&)> resultCallback);

    // The page's text-input prompt: a bridge call when it carries the token, else the
    // delegate's (or the default text).
    std::optional<QString> handlePrompt(const QUrl& securityOrigin, const QString& message, const QString& defaultText);

    // Replaces the panel that answers the page's file inputs (a QFileDialog by default).
    void setFilePanel(FilePanel panel) { m_filePanel = std::move(panel); }

private:
    friend class QuilletWebPage;
    friend class BridgeMessageHandler;

    void installScripts();
    void receiveMessage(const QString& body);
    bool acceptNavigationRequest(const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame);
    // The bridge's own work before a request loads: the plug-ins' willLoad and the scripts.
    void prepareForNavigation(const QUrl& url, bool isMainFrame);
    void javaScriptAlert(const QUrl& securityOrigin, const QString& message);
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& message);
    QStringList chooseFiles(QWebEnginePage::FileSelectionMode mode, const QStringList& oldFiles,
                            const QStringList& acceptedMimeTypes);
    QWebEnginePage* createWindow(QWebEnginePage::WebWindowType type);
    std::shared_ptr<WebPlugin> plugin(const QString& name) const;
    QString transportScript() const;

    QPointer<QuilletWebPage> m_page;
    QuilletControllerDelegate* m_delegate;
    Plugins m_plugins;
    std::unique_ptr<JSBridgeConfigurator> m_configurator;
    QWebChannel* m_channel;
    BridgeMessageHandler* m_messageHandler;
    QString m_token;
    // Made of the token: the same for every navigation.
    const QString m_transportScript;
    bool m_scriptsFreshFromSetup = false;
    bool m_forwardingPrompt = false;
    FilePanel m_filePanel;
};

} // namespace quillet
