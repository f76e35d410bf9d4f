/*
 * Routes calls from the page's isolated world to native plug-ins and brings their results back. A
 * posted message and a prompt carrying the token are parsed the same way and looked up in the same
 * plug-in list; they differ in how the answer travels, by a later script or as the prompt's return
 * value. The constructor makes the token and the transport script, and setup() then links the
 * page, the channel and the scripts. Main-frame navigations pass through the plug-ins and a script
 * check before the delegate decides. The page is held weakly, so the methods that use it test it
 * first.
 */
#include "Quillet/QuilletController.h"

#include "Quillet/AnyCodable.h"
#include "Quillet/Console.h"
#include "Quillet/JSBridgeConfigurator.h"
#include "Quillet/JavaScriptLiteral.h"
#include "Quillet/Quillet.h"
#include "Quillet/QuilletWebPage.h"
#include "Quillet/ResourceDirectory.h"
#include "Quillet/WebPlugin.h"

#include <nlohmann/json.hpp>

#include <QFile>
#include <QFileDialog>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <utility>

namespace quillet {

// The object the page's scripts post their asynchronous calls to.
class BridgeMessageHandler : public QObject {
    Q_OBJECT
public:
    // The controller is also the QObject parent, so the handler is deleted with it.
    explicit BridgeMessageHandler(QuilletController* controller) : QObject(controller), m_controller(controller) {}

public slots:
    // The web channel offers public slots to the page by name: the transport script calls
    // postMessage, so the two names must stay equal.
    void postMessage(const QString& body)
    {
        if (m_controller)
            m_controller->receiveMessage(body);
    }

private:
    QPointer<QuilletController> m_controller;
};

namespace {

struct BridgeCall {
    QString plugin;
    QString method;
    WebPlugin::Arguments arguments;
    std::optional<QString> promiseId;
};

// A dictionary with string "plugin" and "method"; anything else is no bridge call.
std::optional<BridgeCall> parseCall(const QString& text)
{
    const std::optional<AnyCodable> decoded = anyCodableFromJSONText(text.toUtf8());
    const PlainObject* object = decoded ? objectValue(decoded->value()) : nullptr;
    if (!object)
        return std::nullopt;
    const auto member = [object](const char* key) -> const std::any* {
        const auto found = object->find(QString::fromLatin1(key));
        return found == object->end() ? nullptr : &found->second;
    };
    const std::any* plugin = member("plugin");
    const std::any* method = member("method");
    const std::optional<QString> pluginName = plugin ? stringValue(*plugin) : std::nullopt;
    const std::optional<QString> methodName = method ? stringValue(*method) : std::nullopt;
    // Both names are required. Arguments and promise identifier are optional and stay empty when
    // the object has no such member.
    if (!pluginName || !methodName)
        return std::nullopt;
    BridgeCall call{*pluginName, *methodName, std::nullopt, std::nullopt};
    if (const std::any* arguments = member("args"))
        call.arguments = AnyCodable(*arguments);
    // A promise_uuid that is not accepted as a string leaves the identifier empty but keeps the
    // call valid; receiveMessage then runs the method without sending an answer.
    if (const std::any* promise = member("promise_uuid"))
        call.promiseId = stringValue(*promise);
    return call;
}

// Identifiers that the page's runtime makes; nothing else is pasted into the answer script.
bool isPromiseId(const QString& id)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{1,128}$"));
    return pattern.match(id).hasMatch();
}

QString newToken()
{
    QString token;
    // Four 32-bit numbers from the system generator, each padded to 8 hex digits (0x1f gives
    // 0000001f), make a token of 32 characters.
    for (int i = 0; i < 4; ++i)
        token += QStringLiteral("%1").arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
    return token;
}

QString qWebChannelScript()
{
    // Compiled into the web channel's library: it cannot change while the program runs.
    static const QString script = [] {
        QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
        // The empty text is kept for the rest of the run, so the line is logged once. Synchronous
        // calls still work, as they go through window.prompt and not the channel.
        if (!file.open(QIODevice::ReadOnly)) {
            consoleLine(QStringLiteral("[QUILLET] qwebchannel.js is missing: asynchronous calls cannot reach the plug-ins"));
            return QString();
        }
        return QString::fromUtf8(file.readAll());
    }();
    return script;
}

QString describeModes(QWebEnginePage::FileSelectionMode mode)
{
    switch (mode) {
    case QWebEnginePage::FileSelectOpen:
        return QStringLiteral("open");
    case QWebEnginePage::FileSelectOpenMultiple:
        return QStringLiteral("openMultiple");
    case QWebEnginePage::FileSelectUploadFolder:
        return QStringLiteral("uploadFolder");
    case QWebEnginePage::FileSelectSave:
        return QStringLiteral("save");
    }
    // Reached for a value outside the named modes; the number still tells the log what the page
    // asked for.
    return QString::number(int(mode));
}

QStringList showFileDialog(QWidget* window, const QuilletController::FilePanelRequest& request)
{
    switch (request.mode) {
    case QWebEnginePage::FileSelectOpenMultiple:
        return QFileDialog::getOpenFileNames(window);
    case QWebEnginePage::FileSelectUploadFolder: {
        const QString folder = QFileDialog::getExistingDirectory(window);
        // A cancelled dialog returns an empty string, which has to become an empty list and not a
        // list holding one empty name.
        return folder.isEmpty() ? QStringList() : QStringList{folder};
    }
    default: {
        const QString file = QFileDialog::getOpenFileName(window);
        return file.isEmpty() ? QStringList() : QStringList{file};
    }
    }
}

} // namespace

// transportScript() reads m_token while the members are being initialized, so m_token must stay
// declared before m_transportScript in the class.
QuilletController::QuilletController(QuilletWebPage* page, QuilletControllerDelegate* delegate, Plugins plugins,
                                     std::shared_ptr<ResourceDirectory> resourceDirectory, QString appShortVersion,
                                     QObject* parent)
    : QObject(parent)
    , m_page(page)
    , m_delegate(delegate)
    , m_plugins(std::move(plugins))
    , m_configurator(std::make_unique<JSBridgeConfigurator>(std::move(resourceDirectory), std::move(appShortVersion)))
    , m_channel(new QWebChannel(this))
    , m_messageHandler(new BridgeMessageHandler(this))
    , m_token(newToken())
    , m_transportScript(transportScript())
    , m_filePanel(&showFileDialog)
{
    if (m_page) {
        // The delegate is looked up when the signal arrives, so a later setDelegate() takes
        // effect. With this as context object, the connection ends with the controller.
        connect(m_page, &QWebEnginePage::windowCloseRequested, this, [this] {
            if (m_delegate)
                m_delegate->pageDidRequestClose();
        });
    }
}

QuilletController::~QuilletController()
{
    // The page can outlive the controller. Both links are cut only while they still point here,
    // because another controller may have been set up on the same page since.
    if (m_page) {
        if (m_page->m_controller == this)
            m_page->m_controller = nullptr;
        if (m_page->webChannel() == m_channel)
            m_page->setWebChannel(nullptr, QWebEngineScript::ApplicationWorld);
    }
}

QuilletWebPage* QuilletController::page() const
{
    return m_page;
}

void QuilletController::setup(const QuilletCustomization& customization)
{
    if (!m_page)
        return;
    m_page->m_controller = this;

    for (const auto& [name, handler] : customization.messageHandlers) {
        // A repeated setup() may bring a new object under a known name, so the old one leaves
        // first. A null handler just removes the name.
        if (QObject* registered = m_channel->registeredObjects().value(name))
            m_channel->deregisterObject(registered);
        if (handler)
            m_channel->registerObject(name, handler);
    }
    // After an earlier setup() the handler is still registered; taking it off first keeps it from
    // being registered twice.
    m_channel->deregisterObject(m_messageHandler);
    m_channel->registerObject(scriptMessageHandlerName(), m_messageHandler);
    // The channel must live in the world the bridge scripts run in, since the transport script
    // looks for qt.webChannelTransport there.
    m_page->setWebChannel(m_channel, QWebEngineScript::ApplicationWorld);

    installScripts();
    // Consumed by the next main-frame navigation, which then skips one installation; navigations
    // after that compare the scripts again.
    m_scriptsFreshFromSetup = true;
}

void QuilletController::tearDown()
{
    // With an empty list plugin() finds nothing, so synchronous calls are answered with the "no
    // such plugin" text. The page link stays, and ordinary prompts still go to the delegate.
    m_plugins.clear();
    m_channel->deregisterObject(m_messageHandler);
}

QString QuilletController::transportScript() const
{
    // The library text comes first because the function after it tests for QWebChannel. Messages
    // posted before the channel connects wait in pending and are sent in order once it does; if
    // the channel then lacks the handler object, they are dropped. The token stays in the
    // function's closure, and call() returns the prompt's answer directly.
    return qWebChannelScript() + QStringLiteral(R"(
(function () {
    'use strict';
    var token = )") + javaScriptStringLiteral(m_token) + QStringLiteral(R"(;
    var handler = null;
    var pending = [];
    if (typeof QWebChannel === 'function' && window.qt && qt.webChannelTransport) {
        new QWebChannel(qt.webChannelTransport, function (channel) {
            handler = channel.objects[)") + javaScriptStringLiteral(scriptMessageHandlerName()) + QStringLiteral(R"(] || null;
            var waiting = pending;
            pending = null;
            if (handler) {
                waiting.forEach(function (text) { handler.postMessage(text); });
            }
        });
    }
    window.__quilletBridge__ = Object.freeze({
        postMessage: function (body) {
            var text = JSON.stringify(body);
            if (handler) {
                handler.postMessage(text);
            } else if (pending) {
                pending.push(text);
            }
        },
        call: function (body) {
            return window.prompt(JSON.stringify(body), token);
        }
    });
})();
)");
}

void QuilletController::installScripts()
{
    if (!m_page)
        return;
    // The transport must exist before the bridge scripts run: it goes first.
    const QList<QWebEngineScript> wanted =
        QList<QWebEngineScript>{JSBridgeConfigurator::pageScript({QStringLiteral("quillet-transport"), m_transportScript})}
        + m_configurator->pageScripts(m_plugins);

    // The scripts the page holds already stay: each change is sent to the page's renderer, and
    // the navigation that asked waits for it.
    QWebEngineScriptCollection& scripts = m_page->scripts();
    if (scripts.toList() == wanted)
        return;
    // Any difference replaces the whole collection, which keeps the transport first. Scripts that
    // others added to this page go too.
    scripts.clear();
    scripts.insert(wanted);
}

std::shared_ptr<WebPlugin> QuilletController::plugin(const QString& name) const
{
    for (const std::shared_ptr<WebPlugin>& candidate : m_plugins) {
        // Null entries are skipped. The caller gets shared ownership, so a plug-in that triggers
        // tearDown() during its own call stays alive until the call returns.
        if (candidate && candidate->name() == name)
            return candidate;
    }
    return nullptr;
}

void QuilletController::receiveMessage(const QString& body)
{
    const std::optional<BridgeCall> call = parseCall(body);
    if (!call)
        return;
    const std::shared_ptr<WebPlugin> target = plugin(call->plugin);
    if (!target)
        return;

    // An async method without a usable identifier is not rejected: it falls through to the plain
    // call below, and its result is only logged.
    if (call->method.startsWith(QLatin1String("async")) && call->promiseId && isPromiseId(*call->promiseId)) {
        QPointer<QuilletWebPage> page = m_page;
        const QString id = *call->promiseId;
        // The plug-in may answer long after this call, so the lambda holds a weak page pointer and
        // its own copy of the identifier, and nothing of the controller.
        target->handle(call->method, call->arguments, [page, id](const WebPluginCallResult& result) {
            const QString script = QStringLiteral("window.__lumivastPlugins__.pluginCallbacks['") + id + QStringLiteral("'](")
                                   + result.json() + QLatin1Char(')');
            if (!page)
                return;
            // Always later, as its own task, even when the plug-in answers at once.
            QTimer::singleShot(0, page.data(), [page, script] {
                if (page)
                    page->runJavaScript(script, QWebEngineScript::ApplicationWorld);
            });
        });
        return;
    }

    const WebPluginCallResult result = target->handle(call->method, call->arguments);
    if (result.kind() != WebPluginCallResult::Kind::value)
        return;
    consoleLine(QStringLiteral("Result: ") + AnyCodable(result.heldValue()).description());
    const std::any& value = result.heldValue();
    // Arrays and objects are logged a second time as indented JSON. The replace handler
    // substitutes invalid UTF-8, where dump() would otherwise throw.
    if (arrayValue(value) || objectValue(value)) {
        nlohmann::json json;
        if (AnyCodable(value).encode(json))
            consoleLine(QStringLiteral("JSON ") + QString::fromStdString(json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace)));
    }
}

std::optional<QString> QuilletController::handlePrompt(const QUrl& securityOrigin, const QString& message,
                                                       const QString& defaultText)
{
    // The default text alone tells a bridge call from an ordinary prompt.
    if (defaultText != m_token) {
        // An ordinary prompt. One that the delegate hands back while it is asked gets its
        // default text.
        if (!m_delegate || m_forwardingPrompt)
            return defaultText;
        // Without this flag, an owner that hands the prompt back to handlePrompt would be asked
        // again without end.
        m_forwardingPrompt = true;
        const std::optional<QString> answer = m_delegate->javaScriptPrompt(securityOrigin, message, defaultText);
        m_forwardingPrompt = false;
        return answer;
    }

    const std::optional<BridgeCall> call = parseCall(message);
    if (!call)
        return std::nullopt; // never echo the token
    const std::shared_ptr<WebPlugin> target = plugin(call->plugin);
    // The name comes from the page and is escaped for the single quotes around it: a'b is written
    // as a\'b.
    if (!target)
        return QStringLiteral("{error: 'no such plugin ") + javaScriptStringContent(call->plugin, u'\'') + QStringLiteral("'}");
    // The plug-in runs while the page's script is blocked in window.prompt, so a slow method holds
    // up the page.
    return target->handle(call->method, call->arguments).json();
}

void QuilletController::evaluateJavascript(const QString& script)
{
    if (m_page)
        m_page->runJavaScript(script, QWebEngineScript::ApplicationWorld);
}

void QuilletController::evaluateJavascript(const QString& script, std::function<void(const QVariant&)> resultCallback)
{
    // With the page gone the callback is dropped without being called; a caller cannot rely on it
    // to finish its work.
    if (!m_page)
        return;
    m_page->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                          [callback = std::move(resultCallback)](const QVariant& value) {
                              // An empty std::function throws when called, so passing no callback
                              // is allowed here.
                              if (callback)
                                  callback(value);
                          });
}

bool QuilletController::acceptNavigationRequest(const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame)
{
    // Runs before the delegate is asked, so plug-ins hear willLoad even for a request that the
    // delegate then refuses.
    prepareForNavigation(url, isMainFrame);
    return m_delegate ? m_delegate->acceptNavigationRequest(url, type, isMainFrame) : true;
}

void QuilletController::prepareForNavigation(const QUrl& url, bool isMainFrame)
{
    // Requests of subframes change nothing here, since the bridge scripts run in the main frame
    // only.
    if (isMainFrame) {
        // A plug-in may end the page from willLoad: keep the list and the page for the loop.
        const Plugins plugins = m_plugins;
        QPointer<QuilletWebPage> page = m_page;
        for (const std::shared_ptr<WebPlugin>& plugin : plugins) {
            if (plugin)
                plugin->willLoad(url, *this, page);
        }
        // The first navigation after setup finds the scripts installed a moment ago, and waits
        // for no second reading of their files.
        if (!std::exchange(m_scriptsFreshFromSetup, false))
            installScripts();
    }
}

void QuilletController::javaScriptAlert(const QUrl& securityOrigin, const QString& message)
{
    if (m_delegate)
        m_delegate->javaScriptAlert(securityOrigin, message);
}

bool QuilletController::javaScriptConfirm(const QUrl& securityOrigin, const QString& message)
{
    // Without a delegate the question counts as confirmed, while an alert is simply dropped.
    return m_delegate ? m_delegate->javaScriptConfirm(securityOrigin, message) : true;
}

QStringList QuilletController::chooseFiles(QWebEnginePage::FileSelectionMode mode, const QStringList& oldFiles,
                                           const QStringList& acceptedMimeTypes)
{
    consoleLine(QStringLiteral("open"));
    QWebEngineView* view = m_page ? QWebEngineView::forPage(m_page) : nullptr;
    QWidget* window = view ? view->window() : nullptr;
    // A page shown in no view has no window to carry the panel, so the file input gets an empty
    // selection.
    if (!window)
        return {};
    const FilePanelRequest request{mode, oldFiles, acceptedMimeTypes};
    // One arg() call with all three texts fills the places in a single pass, so a file name
    // containing %3 is not itself replaced.
    consoleLine(QStringLiteral("run open panel {mode: %1, oldFiles: [%2], acceptedMimeTypes: [%3]}")
                    .arg(describeModes(mode), oldFiles.join(QStringLiteral(", ")),
                         acceptedMimeTypes.join(QStringLiteral(", "))));
    // setFilePanel() may have stored an empty function; the page then gets no files.
    return m_filePanel ? m_filePanel(window, request) : QStringList();
}

QWebEnginePage* QuilletController::createWindow(QWebEnginePage::WebWindowType type)
{
    return m_delegate ? m_delegate->createWindow(type) : nullptr;
}

} // namespace quillet

#include "QuilletController.moc"
