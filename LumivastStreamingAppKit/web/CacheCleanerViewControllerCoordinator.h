#pragma once

#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/core/ViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/web/CacheCleanerContainerViewController.h"
#include "LumivastStreamingAppKit/web/WebCacheCleaner.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace lumivast {

class SiteService;
class WebCacheCleaner;

// What the clear-data sheet is made from.
class CacheCleanerControllerFactory {
public:
    virtual ~CacheCleanerControllerFactory() = default;

    // The window content's view controller, which presents the sheet; none once Qt has
    // deleted it.
    virtual QWidget* rootViewController() const = 0;
    // The window's own site service: its selection is the "current site".
    virtual std::shared_ptr<SiteService> siteService() const = 0;
    // A new cleaner at every call; the process stops when none is registered.
    virtual std::shared_ptr<WebCacheCleaner> webCacheCleaner() const = 0;
};

class LVCacheCleanerControllerFactory : public CacheCleanerControllerFactory {
public:
    LVCacheCleanerControllerFactory(QWidget* rootViewController, std::shared_ptr<SiteService> siteService,
                                    std::shared_ptr<di::Resolver> resolver = sharedMainContainer())
        : m_rootViewController(rootViewController), m_siteService(std::move(siteService)), m_webCacheCleaner(std::move(resolver))
    {
    }

    QWidget* rootViewController() const override { return m_rootViewController; }
    std::shared_ptr<SiteService> siteService() const override { return m_siteService; }
    std::shared_ptr<WebCacheCleaner> webCacheCleaner() const override { return m_webCacheCleaner.get(); }

private:
    QPointer<QWidget> m_rootViewController;
    std::shared_ptr<SiteService> m_siteService;
    Requirement<WebCacheCleaner> m_webCacheCleaner;
};

// The window content coordinator, as the clear-data sheet reaches it.
class CacheCleanerViewControllerCoordinatorDelegate
    : public platform::WeaklyReferenced<CacheCleanerViewControllerCoordinatorDelegate> {
public:
    virtual ~CacheCleanerViewControllerCoordinatorDelegate() = default;
    // Done was chosen after the data was cleared: the window reloads its page.
    virtual void cacheCleanerDidFinish() = 0;
};

// Presents the clear-data sheet over the window content and clears what the sheet asks for:
// all sites, or the site of the window's selected navigation. Each start presents the sheet
// unless it is presented already; after a dismissal the next start makes a new one. The
// coordinator lives as long as the window content coordinator keeps it. Main thread only.
class CacheCleanerViewControllerCoordinator : public ViewControllerCoordinator, public CacheCleanerContainerDelegate {
public:
    // Takes the root, the site service and a cleaner from the factory.
    explicit CacheCleanerViewControllerCoordinator(std::shared_ptr<CacheCleanerControllerFactory> factory);

    const std::shared_ptr<CacheCleanerControllerFactory>& factory() const { return m_factory; }
    const std::shared_ptr<WebCacheCleaner>& webCacheCleaner() const { return m_webCacheCleaner; }
    CacheCleanerContainerViewController* containerViewController() const
    {
        return qobject_cast<CacheCleanerContainerViewController*>(viewController());
    }

    CacheCleanerViewControllerCoordinatorDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(platform::WeakReference<CacheCleanerViewControllerCoordinatorDelegate> delegate)
    {
        m_delegate = std::move(delegate);
    }

    void start() override;

    // ---- CacheCleanerContainerDelegate
    void clearAllSites(Completion completion) override;
    // With no selected navigation, or a local file, there is no site to clear: the completion
    // runs at once and says so, so the sheet does not wait forever nor claim a clearing.
    void clearCurrentSite(Completion completion) override;
    // Both dismiss the sheet; done() then tells the delegate.
    void cancel() override;
    void done() override;

private:
    void dismiss();

    QPointer<QWidget> m_rootViewController;
    std::shared_ptr<CacheCleanerControllerFactory> m_factory;
    std::shared_ptr<WebCacheCleaner> m_webCacheCleaner;
    std::shared_ptr<SiteService> m_siteService;
    platform::WeakReference<CacheCleanerViewControllerCoordinatorDelegate> m_delegate;
};

} // namespace lumivast
