#include "LumivastStreamingAppKit/windows/AppWindowContentHomePage.h"

#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/windows/LVAppWindowContentFactory.h"

#include <QStackedWidget>

namespace lumivast {

AppWindowContentHomePage::AppWindowContentHomePage(QList<std::shared_ptr<ViewControllerCoordinator>>& children,
                                                   std::shared_ptr<AppWindowContentControllerFactory> factory,
                                                   AppWindowContentHomePageHost& host)
    : m_children(children), m_factory(std::move(factory)), m_host(host)
{
}

std::shared_ptr<ModernHomePageViewControllerCoordinator> AppWindowContentHomePage::coordinator() const
{
    return firstCoordinatorOfType<ModernHomePageViewControllerCoordinator>(m_children);
}

QWidget* AppWindowContentHomePage::pageTab() const
{
    const auto home = coordinator();
    QWidget* page = home ? home->viewController() : nullptr;
    QStackedWidget* tabs = m_host.homePageTabView();
    return page && tabs && tabs->indexOf(page) >= 0 ? page : nullptr;
}

void AppWindowContentHomePage::show()
{
    if (!coordinator()) {
        auto home = std::make_shared<ModernHomePageViewControllerCoordinator>(
            m_host.homePageTabView(), QList<std::shared_ptr<ViewControllerCoordinator>>{}, m_factory->persistenceService(),
            m_factory->navigationService(), nullptr, nullptr, nullptr, m_factory->resolver());
        home->setDelegate(ModernHomePageControllerCoordintaorDelegate::weakReference());
        m_children.append(home);
        home->start();
    }
    // The window's first toolbar is a browser's: it goes whether or not the tab changes.
    m_host.showHomePageTab(coordinator().get());
    m_host.homePageNeedsToolbarUpdate();
}

void AppWindowContentHomePage::homePageDidOpenTitle()
{
    m_keptForBack = true;
    // The browser comes to the front with the navigation of the title; the toolbar's Back then
    // reads that it can go back.
    m_host.homePageNeedsToolbarUpdate();
}

bool AppWindowContentHomePage::isBehindBrowser() const
{
    return m_keptForBack && pageTab() && m_host.isBrowserInFront();
}

void AppWindowContentHomePage::closeHomePage()
{
    m_keptForBack = false;
    if (QWidget* page = pageTab())
        m_host.removeHomePageTab(page);
    // The page goes once the event loop gets to it: this runs inside a click on one of its tiles.
    m_children.removeIf([](const std::shared_ptr<ViewControllerCoordinator>& child) {
        return dynamic_cast<ModernHomePageViewControllerCoordinator*>(child.get()) != nullptr;
    });
}

void AppWindowContentHomePage::showAddChannelSheet()
{
    showChannelSheet(std::nullopt);
}

void AppWindowContentHomePage::showEditChannelSheet(const Channel& channel)
{
    showChannelSheet(channel);
}

void AppWindowContentHomePage::showChannelSheet(const std::optional<Channel>& channelToEdit)
{
    QWidget* page = pageTab();
    if (!page)
        return;
    // A sheet already up (it is window-modal, so only a second request of the same kind can come)
    // keeps the window.
    std::shared_ptr<HomePageAddChannelCoordinator> sheet = firstCoordinatorOfType<HomePageAddChannelCoordinator>(m_children);
    if (!sheet) {
        sheet = std::make_shared<HomePageAddChannelCoordinator>(page, m_factory->persistenceService(),
                                                                platform::Property<EditMode>(EditMode::off), m_factory->resolver(),
                                                                channelToEdit);
        sheet->setDelegate(HomePageAddChannelCoordinatorDelegate::weakReference());
        m_children.append(sheet);
    }
    sheet->start();
}

void AppWindowContentHomePage::showMediasFilter()
{
    m_host.homePageNeedsMediasFilter();
}

void AppWindowContentHomePage::homePageAddChannelCoordinatorDidFinish(HomePageAddChannelCoordinator* coordinator)
{
    // Told from inside the sheet's own calls: it goes once they have returned.
    std::shared_ptr<ViewControllerCoordinator> finished;
    m_children.removeIf([&](const std::shared_ptr<ViewControllerCoordinator>& child) {
        if (child.get() != coordinator)
            return false;
        finished = child;
        return true;
    });
    platform::MainQueue::async([finished] {});
}

} // namespace lumivast
