/*
 * Turns requested URLs into navigations and hands them to the window's handler. A file URL first
 * goes to a serial queue for the disk check and returns through the main queue; other URLs go
 * straight to requestResolved(), which picks the kind of navigation. What is not dropped on the
 * way ends in the overload taking a Navigation, which counts, stores and delivers it.
 */
#include "LumivastStreamingAppKit/core/NavigationService.h"

#include "LumivastStreamingAppKit/core/AppProperties.h"
#include "LumivastStreamingAppKit/core/LocalFilesService.h"
#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/platform/events/MainQueue.h"

#include <QFileInfo>

namespace lumivast {

BaseNavigationService::BaseNavigationService(std::shared_ptr<di::Resolver> resolver, FileCheck fileExists)
    : m_resolver(resolver ? std::move(resolver) : sharedMainContainer()),
      m_fileExists(fileExists ? std::move(fileExists) : FileCheck([](const QString& path) { return QFileInfo::exists(path); })),
      m_self(std::make_shared<BaseNavigationService*>(this))
{
}

BaseNavigationService::~BaseNavigationService() = default;

void BaseNavigationService::requestNavigation(const Navigation& navigation)
{
    // Counted and stored before the handler runs, so a handler that makes a request of its own
    // gets the later number, and its navigation stays the stored one.
    ++m_requests;
    m_requestedNavigation = navigation;
    // A copy: the handler may set another handler, or make another request, while it runs.
    if (const NavigationHandler handler = m_handler)
        handler(navigation);
}

void BaseNavigationService::requestNavigation(const platform::Url& url, bool shouldTranslateItunesURL)
{
    if (!url.isFileUrl()) {
        requestResolved(url, shouldTranslateItunesURL, false);
        return;
    }
    // A path on a slow or hung mount must not freeze the window.
    const quint64 request = ++m_requests;
    // The task takes copies and a weak pointer, so it reads no member of the service off the main
    // thread and does not keep it alive.
    m_fileChecks.async([self = std::weak_ptr<BaseNavigationService*>(m_self), check = m_fileExists, url,
                        shouldTranslateItunesURL, request] {
        const bool exists = check(url.localPath());
        platform::MainQueue::async([self, url, shouldTranslateItunesURL, request, exists] {
            const std::shared_ptr<BaseNavigationService*> service = self.lock();
            // If a file check got number 5 and a site was requested meanwhile, the count is 6 and
            // the answer is dropped. Once the service is destroyed, m_self is released and the
            // lock gives nothing.
            if (service && (*service)->m_requests == request)
                (*service)->requestResolved(url, shouldTranslateItunesURL, exists);
        });
    });
}

void BaseNavigationService::requestResolved(const platform::Url& url, bool shouldTranslateItunesURL, bool fileExists)
{
    if (fileExists) {
        if (playableMediaExtensions().contains(url.pathExtension().toLower())) {
            const auto localFiles = m_resolver->require<LocalFilesService>();
            if (!localFiles)
                return;
            requestNavigation(Navigation::localFile(localFiles->makeFileAccessor(url, std::nullopt)));
            return;
        }
        requestNavigation(Navigation::local(url));
        return;
    }
    // An "about" address stands for the home page; without AppProperties the request is dropped.
    if (url.scheme() == QLatin1String("about")) {
        if (const auto appProperties = m_resolver->require<AppProperties>())
            requestNavigation(Navigation::defaultSite(*appProperties, *m_resolver));
        return;
    }
    // A file URL whose file was not found also arrives here and is requested as a site.
    requestNavigation(Navigation::site(url, shouldTranslateItunesURL));
}

void BaseNavigationService::requestNavigationKeepingHistory(const platform::Url& url, bool shouldTranslateItunesURL)
{
    if (!url.isWebAddress()) {
        requestNavigation(url, shouldTranslateItunesURL);
        return;
    }
    requestNavigation(Navigation::siteKeepingHistory(url, shouldTranslateItunesURL));
}

} // namespace lumivast
