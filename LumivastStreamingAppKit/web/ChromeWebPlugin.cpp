/*
 * Carries requests from a page's script to the window's shared chrome state, and changes of that
 * state back to the page. The constructor declares the page's actions and subscribes to the chrome
 * service; willLoad later supplies the engine and the page, which are held weakly and checked at
 * each use. A page that asks for the selector is answered through the same notification that other
 * listeners hear.
 */
#include "LumivastStreamingAppKit/web/ChromeWebPlugin.h"

#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/playback/PIPService.h"
#include "LumivastStreamingAppKit/web/ChromeService.h"
#include "LumivastStreamingAppKit/widgets/style/Palette.h"

#include "Quillet/JavascriptEngine.h"

#include <QColor>

namespace lumivast {

ChromeWebPlugin::ChromeWebPlugin(std::shared_ptr<ChromeService> chromeService, std::shared_ptr<PIPService> pipService)
    : m_chromeService(std::move(chromeService))
    , m_pipService(std::move(pipService))
    , m_observer(std::make_shared<ChromeWebPlugin*>(this))
{
    declareAction(QStringLiteral("showSiteSelector"), [this](const Arguments&) {
        platform::standardOutput(QStringLiteral("[ChromeWebPlugin] show site selector"));
        if (!m_pipService->pipState().isOff())
            return;
        // The flag must be set before the notification: chromeStateDidChange reads it from the
        // service while notify runs, so the other order would send the page the old value.
        m_chromeService->state().siteSelectorVisible = true;
        m_chromeService->onChangeObservationCenter().notify(ChromeStateChange::siteSelectorVisibility(),
                                                           m_chromeService.get());
    });
    declareAction(QStringLiteral("onDocumentInteractive"), [this](const Arguments&) {
        if (m_page)
            m_page->setBackgroundColor(style::palette::lightBackground());
    });
    declareAction(QStringLiteral("applyMediaType:"), [this](const Arguments& arguments) {
        // Missing arguments, a value that is no array, an empty array or a first element that is
        // no string leave the property as it was.
        const quillet::PlainArray* array = arguments ? quillet::arrayValue(arguments->value()) : nullptr;
        const std::optional<QString> mediaType = array && !array->empty() ? quillet::stringValue(array->front()) : std::nullopt;
        if (mediaType && m_page)
            m_page->setProperty("mediaType", *mediaType);
    });

    // The handler captures nothing and reaches the plug-in through the observer it is given, so it
    // needs no lifetime check of its own.
    m_chromeService->onChange(m_observer, [](ChromeWebPlugin* const& plugin, ChromeService* const&, const ChromeStateChange& change) {
        plugin->chromeStateDidChange(change.rawValue);
    });
}

ChromeWebPlugin::~ChromeWebPlugin() = default;

void ChromeWebPlugin::willLoad(const QUrl&, quillet::JavascriptEngine& javascriptEngine, QWebEnginePage* page)
{
    m_javascriptEngine = javascriptEngine.weakReference();
    m_page = page;
}

void ChromeWebPlugin::chromeStateDidChange(int change)
{
    // A mask test, not equality: a change of 3 passes because 3 & 1 is 1, while 2 is ignored.
    if (!ChromeStateChange{change}.contains(ChromeStateChange::siteSelectorVisibility()))
        return;
    const auto engine = m_javascriptEngine.lock();
    if (!engine)
        return;
    const bool visible = m_chromeService->state().siteSelectorVisible;
    (*engine)->evaluateJavascript(QStringLiteral("__ChromeWebPlugin__.siteSelectorVisible = ")
                                  + (visible ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char(';'));
}

} // namespace lumivast
