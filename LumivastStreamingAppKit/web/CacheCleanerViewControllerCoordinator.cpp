/*
 * Connects the clear-data sheet with the cache cleaner and the site service. start() builds the
 * sheet if there is none, becomes its delegate and presents it; the sheet then calls back to
 * clear, cancel or finish. Dismissing also forgets the sheet, so the next start() builds a new one
 * that begins at the prompt.
 */
#include "LumivastStreamingAppKit/web/CacheCleanerViewControllerCoordinator.h"

#include "LumivastStreamingAppKit/core/SiteIdentifier.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/platform/windowing/SheetPresentation.h"
#include "LumivastStreamingAppKit/web/WebCacheCleaner.h"

namespace lumivast {

// Members are initialised in the order of their declaration, not of this list. The root view
// controller has to be read before `factory` is moved from, and the last two after m_factory is
// set.
CacheCleanerViewControllerCoordinator::CacheCleanerViewControllerCoordinator(std::shared_ptr<CacheCleanerControllerFactory> factory)
    : m_rootViewController(factory->rootViewController()),
      m_factory(std::move(factory)),
      m_webCacheCleaner(m_factory->webCacheCleaner()),
      m_siteService(m_factory->siteService())
{
}

void CacheCleanerViewControllerCoordinator::start()
{
    if (!viewController()) {
        std::unique_ptr<CacheCleanerContainerViewController> container =
            CacheCleanerContainerViewController::instantiate(QStringLiteral("CacheCleanerViewController"));
        // The sheet may grow to show the site's name whole, no wider than the window it hangs on.
        QWidget* window = m_rootViewController ? m_rootViewController->window() : nullptr;
        container->setSiteService(m_siteService, window ? window->width() : QWIDGETSIZE_MAX);
        container->setDelegate(CacheCleanerContainerDelegate::weakReference());
        setViewController(container.release());
    }
    if (!m_rootViewController)
        return;
    // A second start() while the sheet is up changes nothing.
    if (platform::presentedSheets(m_rootViewController).contains(viewController()))
        return;
    platform::presentAsSheet(viewController(), m_rootViewController);
}

void CacheCleanerViewControllerCoordinator::clearAllSites(Completion completion)
{
    m_webCacheCleaner->clearAllWebsiteData(std::move(completion));
}

void CacheCleanerViewControllerCoordinator::clearCurrentSite(Completion completion)
{
    const std::optional<Navigation> navigation = m_siteService->selectedNavigation();
    std::optional<platform::Url> url;
    if (navigation && navigation->asSite())
        url = navigation->asSite()->url;
    else if (navigation && navigation->asLocal())
        url = navigation->asLocal()->url;
    // Having nothing to clear is reported as a failure, before this method returns, so the sheet
    // shows the reason under "Data Not Cleared".
    if (!url) {
        if (completion)
            completion(navigation ? QStringLiteral("A file on this computer keeps no site data to clear.")
                                  : QStringLiteral("No site is shown in this window: there is no site data to clear."));
        return;
    }
    m_webCacheCleaner->clearWebsiteData(SiteIdentifier::fromUrl(*url), std::move(completion));
}

void CacheCleanerViewControllerCoordinator::dismiss()
{
    QWidget* sheet = viewController();
    // The cast also fails for null, so dismissing twice is harmless.
    if (!qobject_cast<CacheCleanerContainerViewController*>(sheet))
        return;
    platform::dismissSheet(sheet);
    setViewController(nullptr);
}

void CacheCleanerViewControllerCoordinator::cancel()
{
    dismiss();
}

void CacheCleanerViewControllerCoordinator::done()
{
    // The sheet is dismissed before the delegate hears of it. Cancelling does not notify the
    // delegate.
    dismiss();
    if (CacheCleanerViewControllerCoordinatorDelegate* delegate = m_delegate.get())
        delegate->cacheCleanerDidFinish();
}

} // namespace lumivast
