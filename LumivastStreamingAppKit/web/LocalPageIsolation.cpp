/*
 * Decides each request of a page by its type and the address of the top document, and blocks the
 * refused ones before they are sent.
 */
#include "LumivastStreamingAppKit/web/LocalPageIsolation.h"

#include "LumivastStreamingAppKit/platform/process/StartTrace.h"

#include <QUrl>

namespace lumivast {

bool localPageMayLoad(const QUrl& firstPartyUrl, QWebEngineUrlRequestInfo::ResourceType type)
{
    if (type == QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
        return true;
    return !firstPartyUrl.isLocalFile() && firstPartyUrl.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0;
}

void LocalPageRequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    platform::startTrace::markFirst(info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame
                                        ? "page: first request"
                                        : "page: first request of its content");
    if (!localPageMayLoad(info.firstPartyUrl(), info.resourceType()))
        info.block(true);
}

} // namespace lumivast
