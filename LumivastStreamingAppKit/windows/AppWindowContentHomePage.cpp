#include "LumivastStreamingAppKit/windows/AppWindowContentHomePage.h"

#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/platform/MainQueue.h"
#include "LumivastStreamingAppKit/windows/AppWindowContentViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/windows/LVAppWindowContentFactory.h"

#include <QStackedWidget>

namespace lumivast {

std::shared_ptr<ModernHomePageViewControllerCoordinator> AppWindowContentHomePage::coordinator() const
{
    return m_content.childCoordinator<ModernHomePageViewControllerCoordinator>();
}

void AppWindowContentHomePage::show()
{
    if (!coordinator()) {
        const std::shared_ptr<AppWindowContentControllerFactory>& factory = m_content.appWindowContentControllerFactory();
        auto home = std::make_shared<ModernHomePageViewControllerCoordinator>(
            m_content.contentTabView(), QList<std::shared_ptr<ViewControllerCoordinator>>{}, factory->persistenceService(),
            m_content.navigationService(), nullptr, nullptr, nullptr, factory->resolver());
        home->setDelegate(ModernHomePageControllerCoordintaorDelegate::weakReference());
        m_content.childCoordinators.append(home);
        home->start();
    }
    // The window's first toolbar is a browser's: it goes whether or not the tab changes.
    m_content.showScreen(coordinator().get(), SiteServiceTab::homePage);
    m_content.updateToolbar();
}

void AppWindowContentHomePage::homePageDidOpenTitle()
{
    m_keptForBack = true;
    // The browser comes to the front with the navigation of the title; the toolbar's Back then
    // reads that it can go back.
    m_content.updateToolbar();
}

bool AppWindowContentHomePage::isBehindBrowser() const
{
    QStackedWidget* tabs = m_content.contentTabView();
    const auto browser = m_content.browserCoordinator();
    return m_keptForBack && m_content.tabViewController(coordinator().get()) && tabs && browser
           && tabs->currentWidget() == m_content.tabViewController(browser.get());
}

void AppWindowContentHomePage::closeHomePage()
{
    m_keptForBack = false;
    if (const auto home = coordinator()) {
        if (QWidget* page = m_content.tabViewController(home.get()))
            m_content.removeScreen(page);
    }
    // The page goes once the event loop gets to it: this runs inside a click on one of its tiles.
    m_content.childCoordinators.removeIf([](const std::shared_ptr<ViewControllerCoordinator>& child) {
        return dynamic_cast<ModernHomePageViewControllerCoordinator*>(child.get()) != nullptr;
    });
}

void AppWindowContentHomePage::showAddChannelSheet()
{
    const auto home = coordinator();
    QWidget* page = home ? m_content.tabViewController(home.get()) : nullptr;
    if (!page)
        return;
    std::shared_ptr<HomePageAddChannelCoordinator> sheet = m_content.childCoordinator<HomePageAddChannelCoordinator>();
    if (!sheet) {
        const std::shared_ptr<AppWindowContentControllerFactory>& factory = m_content.appWindowContentControllerFactory();
        sheet = std::make_shared<HomePageAddChannelCoordinator>(page, factory->persistenceService(),
                                                                platform::Property<EditMode>(EditMode::off), factory->resolver());
        sheet->setDelegate(HomePageAddChannelCoordinatorDelegate::weakReference());
        m_content.childCoordinators.append(sheet);
    }
    sheet->start();
}

void AppWindowContentHomePage::showMediasFilter()
{
    if (AppWindowContentViewControllerCoordinatorDelegate* delegate = m_content.delegate())
        delegate->contentNeedsMediasFilter();
}

void AppWindowContentHomePage::homePageAddChannelCoordinatorDidFinish(HomePageAddChannelCoordinator* coordinator)
{
    // Told from inside the sheet's own calls: it goes once they have returned.
    std::shared_ptr<ViewControllerCoordinator> finished;
    m_content.childCoordinators.removeIf([&](const std::shared_ptr<ViewControllerCoordinator>& child) {
        if (child.get() != coordinator)
            return false;
        finished = child;
        return true;
    });
    platform::MainQueue::async([finished] {});
}

} // namespace lumivast
