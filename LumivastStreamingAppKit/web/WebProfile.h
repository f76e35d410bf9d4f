#pragma once

#include "LumivastStreamingAppKit/web/BrowserWebPage.h"

#include <memory>

class QWebEngineProfile;

namespace lumivast {

class WebsiteDataStore;

// The web profile of every page the application shows: cookies, site storage and the HTTP
// cache of all streaming sites. Its data lives under "$XDG_DATA_HOME/Lumivast/WebsiteData",
// its cache under "$XDG_CACHE_HOME/Lumivast/WebCache", both kept from one run to the next. It
// lives as long as the engine; main thread only, once a QApplication exists.
QWebEngineProfile* applicationWebProfile();

// The website data store of applicationWebProfile(), which the cache cleaner clears; made on
// first use, and kept as long as the program.
std::shared_ptr<WebsiteDataStore> applicationWebsiteDataStore();

// Sets what the engine would add to the environment as it starts. The engine adds it on the main
// thread while the program's other threads may read the environment (the first window's warm-up
// reads the fonts' settings); adding a variable can move the environment's table from under such a
// reader, which then crashes. Called before the program starts its first thread, it leaves the
// engine a value to replace, which moves nothing.
void setWebEngineEnvironment();

// Starts the engine with that profile, and the website data store that hears of every cookie
// pages set, so that the first window's page finds both running. The engine's start is most of
// the time before the first request; made at the program's start, its processes come up while
// the services and the window are built. The first window's page is made then too: its
// renderer process, which the page's first load waits for, starts while the window is built.
void startWebEngine();

// The page made at the engine's start, for the first web view of `profile` to show; nothing
// once taken, for another profile, or once the first screen is up without it.
BrowserWebPage* takePageMadeAtStart(QWebEngineProfile* profile);

} // namespace lumivast
