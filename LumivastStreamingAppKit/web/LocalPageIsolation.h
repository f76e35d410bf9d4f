#pragma once

#include <QWebEngineUrlRequestInterceptor>

class QUrl;

namespace lumivast {

// A page loaded from a file (a path or file URL opened with the program, dropped text, the
// error page of a local file) is anyone's HTML: it shows, but reaches neither the files beside
// it nor the network. The engine's settings (LMVWKPreferences) keep it from other files and
// from loading remote addresses, but a WebSocket still connects anywhere, carrying whatever
// the page puts in its address. So every request made on behalf of a document from a file is
// refused as well, whatever road the engine leaves open, except the loading of the page itself.

// Whether a page may make this request: `firstPartyUrl` is the address of the page's top
// document. A top-level navigation is always allowed: it replaces the local document (and a
// page of the web cannot navigate to a file).
bool localPageMayLoad(const QUrl& firstPartyUrl, QWebEngineUrlRequestInfo::ResourceType type);

// Blocks, on the page it is given to, every request that localPageMayLoad() refuses. One per
// page, owned by it (QWebEnginePage::setUrlRequestInterceptor).
class LocalPageRequestInterceptor final : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
};

} // namespace lumivast
