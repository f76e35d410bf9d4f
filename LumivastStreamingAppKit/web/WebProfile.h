#pragma once

class QWebEngineProfile;

namespace lumivast {

// The web profile of every page the application shows: cookies, site storage and the HTTP
// cache of all streaming sites. Its data lives under "$XDG_DATA_HOME/Lumivast/WebsiteData",
// its cache under "$XDG_CACHE_HOME/Lumivast/WebCache". It is the engine's default profile,
// which lives as long as the engine; main thread only, once a QApplication exists.
QWebEngineProfile* applicationWebProfile();

} // namespace lumivast
