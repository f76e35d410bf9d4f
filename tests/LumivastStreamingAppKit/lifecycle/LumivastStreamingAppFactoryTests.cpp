/*
 * Checks what the fixture's factory builds: window factories with their service sets,
 * picture-in-picture coordinators and the preferences coordinator, and then the workspace that a
 * window's feedback entry goes through. Wiring is tested by pointer identity: two objects work
 * together when they hand out the same service instance, and two windows are separate when they do
 * not. Each test calls makeApp first, because it supplies the app passed to the factory or the
 * coordinator the windows open on. A table of getters lets one loop compare the per-window
 * services of two sets.
 */
#include "AppCoordinatorFixture.h"

#include "LumivastStreamingAppKit/core/SharingService.h"
#include "LumivastStreamingAppKit/core/WorkspaceService.h"
#include "LumivastStreamingAppKit/windows/LVAppWindowControllerServiceFactory.h"
#include "LumivastStreamingAppKit/windows/preferences/GlobalPreferencesWindowControllerFactory.h"

using namespace lumivast;
using namespace lumivast::test;

namespace {

using AppFactoryTest = AppCoordinatorFixture;

// One per-window service of a set, by name.
struct SetMember {
    // Goes into the scoped trace, so that a failure inside the loop says which service it was
    // about.
    const char* name;
    // Gives the service's bare address, so that services of unrelated types fit in one table; it
    // is only compared, not dereferenced.
    std::function<const void*(const AppWindowControllerServiceFactory&)> get;
};

// The preferences service is left out because both sets share one object, which would fail the
// loop's inequality; the first test checks it separately.
const SetMember windowServices[] = {
    {"chrome", [](const auto& set) -> const void* { return set.chromeService().get(); }},
    {"picture-in-picture", [](const auto& set) -> const void* { return set.pipService().get(); }},
    {"navigation", [](const auto& set) -> const void* { return set.navigationService().get(); }},
    {"site", [](const auto& set) -> const void* { return set.siteService().get(); }},
    {"content viewer", [](const auto& set) -> const void* { return set.contentViewerService().get(); }},
    {"content setting", [](const auto& set) -> const void* { return set.contentSettingService().get(); }},
    {"sharing", [](const auto& set) -> const void* { return set.sharingService().get(); }},
    {"menu items", [](const auto& set) -> const void* { return set.menuItemService().get(); }},
};

} // namespace

TEST_F(AppFactoryTest, newContentGetsANewServiceSetAndRestoredContentKeepsTheOneItCameWith)
{
    makeApp();
    // A cast to the wrong type gives null, and the assertion on both pointers stops the test
    // before either is dereferenced.
    const auto first = std::dynamic_pointer_cast<LVAppWindowControllerFactory>(
        factory->makeAppWindowControllerFactory(app, AppWindowControllerContentContext::newWindow(), WindowMode::newWindow));
    const auto second = std::dynamic_pointer_cast<LVAppWindowControllerFactory>(
        factory->makeAppWindowControllerFactory(app, AppWindowControllerContentContext::newWindow(), WindowMode::tab));
    ASSERT_TRUE(first && second);
    // The references do not keep the sets alive; they rely on first and second being held to the
    // end of the test.
    const AppWindowControllerServiceFactory& firstSet = *first->appWindowControllerServiceFactory();
    const AppWindowControllerServiceFactory& secondSet = *second->appWindowControllerServiceFactory();
    ASSERT_TRUE(dynamic_cast<const LVAppWindowControllerServiceFactory*>(&firstSet));

    for (const SetMember& member : windowServices) {
        SCOPED_TRACE(member.name);
        // A null in the first set next to a real service in the second would pass the inequality
        // below, so null is ruled out here.
        EXPECT_NE(member.get(firstSet), nullptr);
        EXPECT_NE(member.get(firstSet), member.get(secondSet));
    }
    // Preferences are common to the windows: both sets must return the fixture's own object, not a
    // copy for each.
    EXPECT_EQ(firstSet.preferencesService(), preferences);
    EXPECT_EQ(secondSet.preferencesService(), preferences);
    EXPECT_EQ(first->windowMode(), WindowMode::newWindow);
    EXPECT_EQ(second->windowMode(), WindowMode::tab);

    // A new set opens its channel selector on the grid and starts on the home page.
    EXPECT_TRUE(firstSet.channelSelectorContext().asChannelSelector());
    EXPECT_FALSE(firstSet.channelSelectorContext().asChannelSelector()->editorContext);
    EXPECT_EQ(firstSet.siteService()->activeTab(), SiteServiceTab::homePage);
    EXPECT_FALSE(firstSet.siteService()->selectedNavigation());

    // The window factory, its view model and its workspace work on the set's very services.
    EXPECT_EQ(first->chromeService(), firstSet.chromeService());
    EXPECT_EQ(first->pipService(), firstSet.pipService());
    EXPECT_EQ(first->menuItemService(), firstSet.menuItemService());
    EXPECT_EQ(first->siteService(), firstSet.siteService());
    EXPECT_EQ(first->navigationService(), firstSet.navigationService());
    const AppWindowControllerViewModel& viewModel = *first->windowController()->viewModel();
    EXPECT_EQ(viewModel.pipService(), firstSet.pipService());
    EXPECT_EQ(viewModel.contentViewerService(), firstSet.contentViewerService());
    EXPECT_EQ(viewModel.siteService(), firstSet.siteService());
    EXPECT_EQ(viewModel.navigationService(), firstSet.navigationService());
    EXPECT_EQ(viewModel.contentSettingService(), firstSet.contentSettingService());
    EXPECT_EQ(viewModel.preferencesService(), preferences);
    // The root window controller is read through the concrete workspace type, so the cast is
    // asserted first. It ties the workspace to the window that this same factory made.
    const auto workspace = std::dynamic_pointer_cast<BaseWorkSpaceService>(first->workspaceService());
    ASSERT_TRUE(workspace);
    EXPECT_EQ(workspace->rootWindowController(), first->windowController());
    EXPECT_NE(first->windowController(), second->windowController());

    // Content taken back from picture-in-picture keeps its window's set: same instances.
    const auto content = first->makeContentCoordinator();
    // The restore context carries the coordinator made by the first factory. The new factory must
    // take its services from that content, even though it is asked for a tab this time.
    const auto restored = factory->makeAppWindowControllerFactory(app, AppWindowControllerContentContext::restore(content),
                                                                  WindowMode::tab);
    EXPECT_EQ(restored->appWindowControllerServiceFactory(), first->appWindowControllerServiceFactory());
    EXPECT_EQ(restored->pipService(), firstSet.pipService());
    EXPECT_EQ(restored->siteService(), firstSet.siteService());
    EXPECT_EQ(restored->menuItemService(), firstSet.menuItemService());
    // Only the window is new. The content coordinator below is the one handed in, not a second one
    // built over the same services.
    EXPECT_NE(restored->windowController(), first->windowController());
    EXPECT_EQ(restored->makeContentCoordinator(), content);
}

TEST_F(AppFactoryTest, pictureInPictureCoordinatorsTakeTheContentWithItsServicesAndAreNotStarted)
{
    makeApp();
    const auto window = factory->makeAppWindowControllerFactory(app, AppWindowControllerContentContext::newWindow(), WindowMode::newWindow);
    const auto content = window->makeContentCoordinator();

    const auto pip = factory->makePIPWindowCoordinator(content);
    ASSERT_TRUE(pip);
    // Both accessors must give the very coordinator passed in, so moving content to
    // picture-in-picture neither copies nor rebuilds it.
    EXPECT_EQ(pip->windowContentControllerCoordinator(), content);
    EXPECT_EQ(pip->contentCoordinator(), content);
    EXPECT_EQ(pip->pipService(), content->pipService());
    EXPECT_EQ(pip->siteService(), content->siteService());
    EXPECT_EQ(pip->navigationService(), content->navigationService());
    // Making the coordinator creates no window and sets no delegate; both are still empty when the
    // caller gets it.
    EXPECT_FALSE(pip->windowController);
    EXPECT_FALSE(pip->delegate());
    EXPECT_TRUE(pip->setInitialPosition());
}

TEST_F(AppFactoryTest, thePreferencesCoordinatorSharesItsTabPropertyWithItsFactory)
{
    makeApp();
    const auto coordinator = factory->makeGlobalPreferencesWindowCoordinator(GlobalPreferenceTab::general);
    ASSERT_TRUE(coordinator);
    EXPECT_FALSE(coordinator->windowController);
    EXPECT_FALSE(coordinator->delegate());
    EXPECT_TRUE(std::dynamic_pointer_cast<LVGlobalPreferencesWindowControllerFactory>(coordinator->factory()));

    // The property is held by value, so the test also needs copies to share one state: a value set
    // on this copy has to reach an observer registered through the coordinator.
    platform::Property<GlobalPreferenceTab> fromFactory = coordinator->factory()->selectedTabObserver();
    EXPECT_EQ(fromFactory.value(), GlobalPreferenceTab::general);
    int seenByCoordinator = 0;
    const platform::Disposable watch =
        coordinator->selectedTabObserver().observe([&](const GlobalPreferenceTab&) { ++seenByCoordinator; });
    // Sets the value it already has. The count still goes from 1, the call made on observing, to
    // 2, so equal values are announced too.
    fromFactory.setValue(GlobalPreferenceTab::general);
    EXPECT_EQ(seenByCoordinator, 2) << "the current value, then the one set through the factory";
}

TEST_F(AppFactoryTest, aFeedbackEntryOfAWindowsMenuOpensItsMailThroughThatWindowsWorkspace)
{
    makeApp();
    const auto first = openLoadedWindow();
    const auto second = openLoadedWindow();

    // The menu is owned here and has to outlive the trigger below, since the entries are looked up
    // inside it.
    const std::unique_ptr<QMenu> menu = first->menuItemService()->menu({LumivastMenuItemIdentifier::help});
    // For an empty list value(0) gives null, which the assertion then catches.
    QAction* help = menu->actions().value(0);
    ASSERT_TRUE(help && help->menu());
    QAction* report = nullptr;
    // Looks through the whole submenu and keeps the match; report stays null when no entry has
    // exactly this text.
    for (QAction* entry : help->menu()->actions())
        report = entry->text() == "Report an Issue" ? entry : report;
    ASSERT_TRUE(report);
    report->trigger();

    // Exactly one mail is opened, which also makes the front() below valid.
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_TRUE(opener->opened.front().startsWith("mailto:feedback@lumivast.test")) << qPrintable(opener->opened.front());
    // Through the first window's own workspace service, on the first window.
    const auto workspace = std::dynamic_pointer_cast<BaseWorkSpaceService>(first->workspaceService());
    ASSERT_TRUE(workspace);
    EXPECT_EQ(workspace->rootWindowController(), first->windowController);
    // The second window is there for this comparison: with a single window, a workspace shared by
    // the whole app would pass as well.
    EXPECT_NE(first->workspaceService(), second->workspaceService());
}
