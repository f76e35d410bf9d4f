#pragma once

#include "Quillet/WebPlugin.h"

#include <QPointer>
#include <QWebEnginePage>

#include <memory>

namespace quillet {
class JavascriptEngine;
}

namespace lumivast {

class ChromeService;
class PIPService;

// Lets the page open the window's channel selector and paint its own background, and keeps
// the page told whether the selector is visible: every chrome change with the site-selector
// bit evaluates "__ChromeWebPlugin__.siteSelectorVisible = true|false;" in the page, once the
// first main-frame navigation has given the plug-in its engine (earlier changes reach no page
// and are not replayed). Page methods:
//   showSiteSelector     "[ChromeWebPlugin] show site selector"; outside picture-in-picture
//                        the selector becomes visible and the change is announced (again
//                        when it already was)
//   onDocumentInteractive the page stops drawing transparently (its own background shows)
//   applyMediaType:      [string]: kept as the page's "mediaType" property; the engine offers
//                        no way to emulate a CSS media type, so nothing else reads it
class ChromeWebPlugin : public quillet::WebPlugin {
public:
    ChromeWebPlugin(std::shared_ptr<ChromeService> chromeService, std::shared_ptr<PIPService> pipService);
    ~ChromeWebPlugin() override;

    std::optional<QString> scriptName() const override { return name(); }
    // Keeps the engine and the page, neither of them owned.
    void willLoad(const QUrl& url, quillet::JavascriptEngine& javascriptEngine, QWebEnginePage* page) override;

private:
    void chromeStateDidChange(int change);

    std::shared_ptr<ChromeService> m_chromeService;
    std::shared_ptr<PIPService> m_pipService;
    std::weak_ptr<quillet::JavascriptEngine* const> m_javascriptEngine;
    QPointer<QWebEnginePage> m_page;
    // The chrome service holds its observer weakly: the registration ends with the plug-in.
    std::shared_ptr<ChromeWebPlugin*> m_observer;
};

} // namespace lumivast
