#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QWebEnginePage;
class QWebEngineScript;

namespace quillet {

class ResourceDirectory;
class WebPlugin;

// Builds and installs the scripts that a page must have before any of its own code runs.
// Every call reads all files again (no cache). The resources it reads:
//   "quilletAssets.json"   {"directory": D, "boot": [file names in run order]}
//   D/<boot file>          each boot entry, as named (no extension added)
//   "quilletPlugin.js"     the page-side plug-in runtime
//   D/_plugins/<S>.js      the companion script S of a plug-in (an expression whose value is
//                          called with the registered plug-in object)
//   "quillet.js"           the bridge's main page script
//   "injectcss.js"         the style injector, run after "window.__lmv_appVersion__='V';"
// Whatever is missing is said in the page (a console.error line in the script) or on the
// console, and never stops the installation. Every name and version pasted into script text
// is written as a string literal (or a plain identifier where it stands as a member name).
class JSBridgeConfigurator {
public:
    struct UserScript {
        QString name;
        QString source;
        bool operator==(const UserScript&) const = default;
    };
    using Plugins = std::vector<std::shared_ptr<WebPlugin>>;

    // `appShortVersion` is published to the page; "-" when empty.
    explicit JSBridgeConfigurator(std::shared_ptr<ResourceDirectory> resourceDirectory, QString appShortVersion = {});

    const std::shared_ptr<ResourceDirectory>& resourceDirectory() const { return m_resourceDirectory; }

    // The scripts for these plug-ins, in order: boot files + plug-in runtime, registrations
    // and main script; then, when the style injector exists, the version and the injector.
    std::vector<UserScript> userScripts(const Plugins& plugins) const;

    // A script as the page runs the bridge's: at document creation, in the main frame only, in
    // the application's isolated world.
    static QWebEngineScript pageScript(const UserScript& userScript);
    // userScripts(plugins), each as pageScript() makes it.
    QList<QWebEngineScript> pageScripts(const Plugins& plugins) const;

    // Replaces all scripts of the page with pageScripts(plugins).
    void configure(QWebEnginePage& page, const Plugins& plugins) const;

    // The registration snippet of one plug-in (with its companion script, when it has one).
    QString registrationScript(const WebPlugin& plugin, const std::optional<QString>& assetDirectory) const;

private:
    std::optional<QString> content(const QString& name, const std::optional<QString>& extension,
                                   const std::optional<QString>& subdirectory) const;

    std::shared_ptr<ResourceDirectory> m_resourceDirectory;
    QString m_appShortVersion;
};

} // namespace quillet
