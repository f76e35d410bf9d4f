/*
 * Assembles the JavaScript that a page runs at document creation and installs it in the page's
 * script collection. configure() asks pageScripts(), which wraps the sources that userScripts()
 * joins from resource files and from a registration text for each plug-in. The order of joining is
 * the order of running: boot files, plug-in runtime, registrations, main script, with the style
 * injector as a second script. A resource that can't be loaded does not stop the assembly; most
 * gaps are reported on the page's console or through consoleLine().
 */
#include "Quillet/JSBridgeConfigurator.h"

#include "Quillet/Console.h"
#include "Quillet/JavaScriptLiteral.h"
#include "Quillet/ResourceDirectory.h"
#include "Quillet/WebPlugin.h"

#include <nlohmann/json.hpp>

#include <QStringDecoder>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace quillet {

namespace {

// When the list can't be used, both members stay empty: no boot file is loaded, and companion
// scripts are looked up without a subdirectory.
struct QuilletAssets {
    std::optional<QString> directory;
    QStringList boot;
};

// Both members are required; a list that lacks either, or is no JSON, has no boot files.
QuilletAssets decodeAssets(const std::optional<QString>& text)
{
    if (!text)
        return {};
    const QByteArray bytes = text->toUtf8();
    const nlohmann::json json = nlohmann::json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return {};
    const auto directory = json.find("directory");
    const auto boot = json.find("boot");
    if (directory == json.end() || !directory->is_string() || boot == json.end() || !boot->is_array())
        return {};
    QuilletAssets assets;
    for (const nlohmann::json& entry : *boot) {
        // One entry that is no string discards the whole list, including the entries already
        // gathered.
        if (!entry.is_string())
            return {};
        assets.boot << QString::fromStdString(entry.get<std::string>());
    }
    assets.directory = QString::fromStdString(directory->get<std::string>());
    return assets;
}

// A file name inside a block comment must not close it.
QString commentSafe(QString text)
{
    return text.replace(QLatin1String("*/"), QLatin1String("* /"));
}

// For text placed between single quotes in the generated code; the quote passed here has to match
// the one written around it.
QString quotedContent(const QString& text)
{
    return javaScriptStringContent(text, u'\'');
}

} // namespace

JSBridgeConfigurator::JSBridgeConfigurator(std::shared_ptr<ResourceDirectory> resourceDirectory, QString appShortVersion)
    : m_resourceDirectory(std::move(resourceDirectory))
    , m_appShortVersion(appShortVersion.isEmpty() ? QStringLiteral("-") : std::move(appShortVersion))
{
}

// A resource that isn't found gives none without a message, leaving the report to the caller. Only
// one that is found but can't be read or is no valid UTF-8 is logged here.
std::optional<QString> JSBridgeConfigurator::content(const QString& name, const std::optional<QString>& extension,
                                                     const std::optional<QString>& subdirectory) const
{
    if (!m_resourceDirectory)
        return std::nullopt;
    const std::optional<QUrl> url = m_resourceDirectory->url(name, extension, subdirectory);
    if (!url)
        return std::nullopt;
    const std::optional<QByteArray> data = readResourceData(*url);
    if (data) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // decode() converts only when its result is stored as a QString, so the type must be
        // spelled out and hasError() asked afterwards.
        QString text = decoder.decode(*data);
        if (!decoder.hasError())
            return text;
    }
    consoleLine(QStringLiteral("Could not load content for resource named ") + name + QLatin1Char('.')
                + extension.value_or(QString()));
    return std::nullopt;
}

QString JSBridgeConfigurator::registrationScript(const WebPlugin& plugin, const std::optional<QString>& assetDirectory) const
{
    const QString name = plugin.name();
    QString entries;
    for (const QString& selector : plugin.methodNames()) {
        if (selector.startsWith(QLatin1Char('.')))
            continue;
        entries += javaScriptPropertyKey(pageMethodName(selector)) + QStringLiteral(": {},");
    }
    // The closing _:null entry follows the comma that each method leaves behind, and stands alone
    // when there are no methods. A method a gives { a: {},_:null}.
    QString script = QStringLiteral("\n__lumivastPlugins__.add({name: ") + javaScriptStringLiteral(name)
                     + QStringLiteral(",methods: { ") + entries + QStringLiteral("_:null}});");

    // The companion's text is followed directly by the plug-in's entry in parentheses. A file that
    // ends in a function expression is thus called with that entry; with no file, the parentheses
    // merely evaluate it.
    if (const std::optional<QString> scriptName = plugin.scriptName()) {
        const std::optional<QString> companion = content(QStringLiteral("_plugins/") + *scriptName, QStringLiteral("js"), assetDirectory);
        script += QStringLiteral("\nconsole.debug(")
                  + javaScriptStringLiteral(QStringLiteral("[PLUGINS] ") + name + QStringLiteral(" - running associated script"))
                  + QLatin1Char(',') + javaScriptStringLiteral(*scriptName) + QStringLiteral(");\n")
                  + companion.value_or(QString()) + QStringLiteral("(__lumivastPlugins__")
                  + javaScriptMemberAccess(name) + QStringLiteral(");");
    }
    return script;
}

std::vector<JSBridgeConfigurator::UserScript> JSBridgeConfigurator::userScripts(const Plugins& plugins) const
{
    const QuilletAssets assets = decodeAssets(content(QStringLiteral("quilletAssets"), QStringLiteral("json"), std::nullopt));

    QString boot;
    for (const QString& entry : assets.boot) {
        boot += QStringLiteral("\n/*----") + commentSafe(entry) + QStringLiteral("---*/\nconsole.debug('loading ")
                + quotedContent(entry) + QStringLiteral("');\n");
        // Boot entries carry their own file extension, hence none is passed. The boot text stands
        // outside the try block below, so an uncaught exception in it also keeps the plug-ins from
        // running.
        if (const std::optional<QString> file = content(entry, std::nullopt, assets.directory))
            boot += *file;
        else
            boot += QStringLiteral("\nconsole.error('Could not find content for ") + quotedContent(entry) + QStringLiteral("')\n");
    }

    QString pluginText;
    if (const std::optional<QString> runtime = content(QStringLiteral("quilletPlugin"), QStringLiteral("js"), std::nullopt)) {
        QString registrations;
        for (const std::shared_ptr<WebPlugin>& plugin : plugins) {
            if (plugin)
                registrations += registrationScript(*plugin, assets.directory);
        }
        const QString mainScript = content(QStringLiteral("quillet"), QStringLiteral("js"), std::nullopt)
                                       .value_or(QStringLiteral("console.error('[QUILLET] could not load quillet.js file');"));
        // Runtime, registrations and main script share one try block: the first exception skips
        // the rest and is logged. A syntax error is not caught this way, since it keeps the whole
        // joined script from running.
        pluginText = QStringLiteral("    try {\n        ") + *runtime + registrations + QStringLiteral("\n        ") + mainScript
                     + QStringLiteral("\n    } catch(ex){\n        console.error(\"[QUILLET] plugins\", ex);\n    }");
    } else {
        consoleLine(QStringLiteral("Could not find quilletPlugin.js file"));
        pluginText = QStringLiteral("console.error('[QUILLET] could not load quilletPlugin.js file');");
    }

    std::vector<UserScript> scripts{{QStringLiteral("quillet-plugins"), boot + pluginText}};

    // The version is assigned ahead of the injector's own text, so the injector can read it as
    // soon as it runs.
    if (const std::optional<QString> injector = content(QStringLiteral("injectcss"), QStringLiteral("js"), std::nullopt))
        scripts.push_back({QStringLiteral("quillet-injectcss"),
                           QStringLiteral("window.__lmv_appVersion__='") + quotedContent(m_appShortVersion)
                               + QStringLiteral("';") + *injector});
    else
        consoleLine(QStringLiteral("could not inject css"));
    return scripts;
}

// The script runs before the page's own scripts, when the document has hardly any content yet. In
// the application world it shares the DOM with the page but not its JavaScript variables.
QWebEngineScript JSBridgeConfigurator::pageScript(const UserScript& userScript)
{
    QWebEngineScript script;
    script.setName(userScript.name);
    script.setSourceCode(userScript.source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

QList<QWebEngineScript> JSBridgeConfigurator::pageScripts(const Plugins& plugins) const
{
    QList<QWebEngineScript> scripts;
    for (const UserScript& userScript : userScripts(plugins))
        scripts << pageScript(userScript);
    return scripts;
}

void JSBridgeConfigurator::configure(QWebEnginePage& page, const Plugins& plugins) const
{
    // Clearing first lets a repeated call replace the scripts instead of adding them twice. It
    // removes every script in the page's collection, so others must be inserted after this call. A
    // document that is already loaded is not affected until the next load.
    page.scripts().clear();
    page.scripts().insert(pageScripts(plugins));
}

} // namespace quillet
