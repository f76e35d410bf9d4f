/*
 * Follows sharing from the list of offered services, through the filtered and preferred menu
 * entries, to the service or clipboard an entry ends at. Recording doubles stand in for the
 * services and the URL opener, so a test can read back what was performed or opened. The fixtures
 * then put BaseSharingService on top of a site service that holds the page shown, and
 * AppStoreSharing on top of a container that may or may not know the AppProperties. The clipboard
 * is shared by the whole process, so tests that expect no copy first put a marker in it.
 */
#include "LumivastStreamingAppKit/core/AppProperties.h"
#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/core/SharingService.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/lifecycle/AppStoreSharing.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"

#include "support/RecordingSharingServices.h"
#include "support/RecordingUrlOpener.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPointer>
#include <QTemporaryDir>

using namespace lumivast;
using platform::Url;

namespace {

Url url(const QString& text)
{
    // Dereferenced unchecked: the text has to form a URL.
    return *Url::fromString(text);
}

QStringList titles(const platform::MenuItems& items)
{
    // Separators carry no useful text, so they are written as "---" to make their place in the
    // menu comparable.
    QStringList texts;
    for (const std::unique_ptr<QAction>& item : items)
        texts << (item->isSeparator() ? QStringLiteral("---") : item->text());
    return texts;
}

QStringList titles(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* item : menu.actions())
        texts << (item->isSeparator() ? QStringLiteral("---") : item->text());
    return texts;
}

// Fills the clipboard with a marker, so that "unchanged" can be seen.
void markClipboard()
{
    QApplication::clipboard()->setText(QStringLiteral("marker"));
}

// The desktop's two names and every kind of description a provider may give.
test::RecordingSharingServices everyKindOfService()
{
    test::RecordingSharingServices services;
    services.add(platform::kSharingServiceNameComposeEmail, "Email");
    services.add("com.apple.reminders.RemindersShareExtension", "Reminders");
    services.add("notes", "Notes");
    services.add(platform::kSharingServiceNameComposeMessage, "Messages");
    // This description and the next one yield no service name, so the menus must leave both
    // entries out although the services have names and titles of their own.
    services.add("bracketless", "Bracketless", QString("<ShareService: Bracketless>"));
    services.add("reversed", "Reversed", QString("<ShareService: ]reversed[>"));
    services.add(platform::kSharingServiceNameAddToReadingList, "Reading List");
    services.add(platform::kSharingServiceNameUseAsDesktopPicture, "Desktop Picture");
    services.add("com.apple.iphonesimulator.ShareExtension", "Simulator");
    return services;
}

TEST(SharingMenus, readTheServiceNameBetweenTheFirstBrackets)
{
    // The name lies between the first "[" and the first "]" of the text. In "x]y[z]" the first "]"
    // comes before the first "[", so there is no name, even though "[z]" alone would give one.
    // "[]" gives an empty name, which differs from none.
    const struct {
        QString description;
        std::optional<QString> name;
    } cases[] = {
        {"<ShareService: Email [compose-email]>", QString("compose-email")},
        {"[a] and [b]", QString("a")},
        {"[]", QString("")},
        {"[a]]", QString("a")},
        {"no brackets", std::nullopt},
        {"[only opening", std::nullopt},
        {"only closing]", std::nullopt},
        {"]reversed[", std::nullopt},
        {"x]y[z]", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description.toStdString());
        EXPECT_EQ(sharingServiceNameFromDescription(c.description), c.name);
    }
}

TEST(SharingMenus, mainMenuLeavesOutItsExclusionsAndServicesWithoutName)
{
    const test::RecordingSharingServices services = everyKindOfService();
    const platform::MenuItems items = filteredSharingItemsForMainMenu(services, {url("https://a.tv/")}, {});
    // Of the nine services, two fall out for their descriptions and five for the main menu's
    // exclusions: Email, Reminders, Messages, Desktop Picture and Simulator. The rest keep the
    // order in which they were offered.
    EXPECT_EQ(titles(items), QStringList({"Notes", "Reading List"}));
}

TEST(SharingMenus, inAppBrowserMenuLeavesOutItsOwnExclusions)
{
    const test::RecordingSharingServices services = everyKindOfService();
    const std::unique_ptr<QMenu> menu = filteredSharingMenuForInAppBrowser(services, {url("https://a.tv/")}, {});
    EXPECT_EQ(menu->title(), "SharingMenu");
    // This list excludes Reminders, Reading List and Simulator, so Email, Messages and Desktop
    // Picture appear here but not in the main menu, and Reading List the other way round.
    EXPECT_EQ(titles(*menu), QStringList({"Email", "Notes", "Messages", "Desktop Picture"}));
}

TEST(SharingMenus, preferredEntriesAreMessageThenEmailWhenOffered)
{
    test::RecordingSharingServices both;
    both.add(platform::kSharingServiceNameComposeEmail, "Email");
    both.add("notes", "Notes");
    both.add(platform::kSharingServiceNameComposeMessage, "Messages");
    // Email was added before Messages, so the order comes from the preference and not from the
    // services. "Notes" is no preferred service and stays out.
    EXPECT_EQ(titles(preferredSharingMenuItems(both, {})), QStringList({"Messages", "Email"}));

    // This desktop has no message service.
    const platform::DesktopSharingServices desktop(std::make_shared<test::RecordingUrlOpener>());
    EXPECT_EQ(titles(preferredSharingMenuItems(desktop, {})), QStringList({"Email"}));
}

TEST(SharingMenus, anEntryCarriesItsServiceAndRunsItsHandlerWithItself)
{
    test::RecordingSharingServices services;
    services.add("notes", "Notes");
    QList<QAction*> chosen;
    platform::MenuItems items =
        filteredSharingItemsForMainMenu(services, {url("https://a.tv/")}, [&](QAction* item) { chosen << item; });
    // The entries are indexed below, so a wrong count must stop the test.
    ASSERT_EQ(items.size(), 1u);

    items[0]->trigger();
    // The handler gets the very action that was triggered, compared here by pointer. It needs that
    // to find the service the action carries.
    EXPECT_EQ(chosen, QList<QAction*>({items[0].get()}));
    // The service travels on the action as its represented object; asking for the wrong type or an
    // empty action must be told apart from a real one, hence the check before use.
    const platform::ShareService* service = platform::representedObject<platform::ShareService>(items[0].get());
    ASSERT_TRUE(service);
    EXPECT_EQ(service->name(), "notes");
    EXPECT_TRUE(items[0]->shortcut().isEmpty());
}

TEST(DesktopSharingServices, mailsAnyAddressAndBrowsesWebAddressesOnly)
{
    auto opener = std::make_shared<test::RecordingUrlOpener>();
    const platform::DesktopSharingServices desktop(opener);

    QStringList names;
    // The address decides what is offered: an https address gets mail and browser, a file address
    // gets mail alone, and an empty list of items gets nothing.
    for (const platform::ShareService& service : desktop.sharingServicesForItems({url("https://a.tv/x?y=1&z=2")}))
        names << service.name();
    EXPECT_EQ(names, QStringList({"compose-email", "open-in-browser"}));
    names.clear();
    for (const platform::ShareService& service : desktop.sharingServicesForItems({url("file:///home/me/film.mkv")}))
        names << service.name();
    EXPECT_EQ(names, QStringList({"compose-email"}));
    EXPECT_TRUE(desktop.sharingServicesForItems({}).isEmpty());

    // The address cannot add recipients or headers to the mail.
    EXPECT_TRUE(desktop.email().perform({url("https://a.tv/x?y=1&cc=b@c.d")}));
    EXPECT_EQ(opener->opened, QStringList({"mailto:?body=https://a.tv/x?y%3D1%26cc%3Db@c.d"}));

    // Emptied first, so that the check after the refused file address sees only what that call
    // opened.
    opener->opened.clear();
    // The service checks the address again when it performs, and does not rely on having been left
    // out of the offered list.
    EXPECT_FALSE(desktop.openInBrowser().perform({url("file:///usr/bin/tool")}));
    EXPECT_TRUE(opener->opened.isEmpty());
    EXPECT_TRUE(desktop.openInBrowser().perform({url("https://a.tv/")}));
    EXPECT_EQ(opener->opened, QStringList({"https://a.tv/"}));
}

// A main window's site service in a temporary folder, with the window's sharing service.
class SharingServiceTest : public testing::Test {
protected:
    void showPage(const QString& address)
    {
        // The address serves both as the site and as the full URL of the page. No setActiveTab
        // call comes before it, so the tests count on the sharing service reading the selection of
        // the homePage tab.
        siteService->setSelectedNavigation(Navigation::site(url(address)), url(address), SiteServiceTab::homePage);
    }

    // The order of the members matters: defaults needs the folder's path, siteService gets a
    // pointer to defaults, and sharing is built from siteService and services. Destruction runs
    // backwards, so the folder is removed last.
    QTemporaryDir folder;
    platform::UserDefaults defaults{folder.filePath("defaults.plist")};
    std::shared_ptr<BaseSiteService> siteService =
        std::make_shared<BaseSiteService>(std::make_shared<BaseContentViewService>(), &defaults,
                                          std::make_shared<di::Container>([](const std::string&) {}));
    // Held here as well as by the sharing service, so performed() can still be read after the
    // sharing service is gone.
    std::shared_ptr<test::RecordingSharingServices> services =
        std::make_shared<test::RecordingSharingServices>(everyKindOfService());
    // A unique_ptr so that a test can end the service early with reset().
    std::unique_ptr<BaseSharingService> sharing = std::make_unique<BaseSharingService>(siteService, services);
};

TEST_F(SharingServiceTest, withoutAPageOnlyCopyURLIsOfferedAndItCopiesNothing)
{
    markClipboard();
    EXPECT_TRUE(sharing->shareMenuItems().empty());

    const std::unique_ptr<QAction> copy = sharing->copyURLMenuItem();
    EXPECT_EQ(copy->text(), "Copy URL");
    EXPECT_EQ(platform::imageAssetName(*copy), "copyLink");
    // The entry exists without a page, but choosing it must leave the marker where it is.
    copy->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "marker");

    // This entry does carry a service, so what stops the sharing is the missing page alone.
    sharing->handleShareWithItem(filteredSharingItemsForMainMenu(*services, {url("https://a.tv/")}, {})[0].get());
    EXPECT_TRUE(services->performed().isEmpty());
}

TEST_F(SharingServiceTest, copyURLLeavesTheAddressAsOneTextUnderBothTypes)
{
    // Mixed case and an encoded blank: the text is copied as the page has it.
    showPage("https://www.Netflix.com/title/8?q=a%20b");
    markClipboard();
    sharing->copyURLMenuItem()->trigger();

    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    // The uri-list data is the bare address with no line end after it, and is the same text as the
    // plain one.
    EXPECT_EQ(data->data("text/uri-list").toStdString(), "https://www.Netflix.com/title/8?q=a%20b");
    EXPECT_EQ(data->text(), "https://www.Netflix.com/title/8?q=a%20b");
}

TEST_F(SharingServiceTest, sharesThePageShownWhenTheEntryIsChosen)
{
    showPage("https://a.tv/first");
    // The entries are made while the first page is shown. Triggering one later must share
    // "second", so the address is looked up at the moment of choosing and not stored when the menu
    // is built.
    platform::MenuItems items = sharing->shareMenuItems();
    EXPECT_EQ(titles(items), QStringList({"Notes", "Reading List"}));

    showPage("https://a.tv/second");
    items[0]->trigger();
    EXPECT_EQ(services->performed(), QStringList({"notes: https://a.tv/second"}));

    // An entry that carries no sharing service does nothing.
    QAction plain("Notes");
    sharing->handleShareWithItem(&plain);
    // A null item is accepted and ignored; the count below is still 1 from the entry triggered
    // earlier.
    sharing->handleShareWithItem(nullptr);
    EXPECT_EQ(services->performed().size(), 1);
}

TEST_F(SharingServiceTest, entriesChosenAfterTheServiceIsGoneDoNothing)
{
    showPage("https://a.tv/");
    markClipboard();
    const std::unique_ptr<QAction> copy = sharing->copyURLMenuItem();
    platform::MenuItems items = sharing->shareMenuItems();
    // The entries are owned by the test and outlive the service, as an open menu can. Their
    // handlers must notice that the service is gone before they use it.
    sharing.reset();

    copy->trigger();
    items[0]->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "marker");
    EXPECT_TRUE(services->performed().isEmpty());
}

// The App Store page of an application with the store identifier "123456789".
class AppStoreSharingTest : public testing::Test {
protected:
    // A step of its own, because one test needs the container without AppProperties.
    void defineProperties()
    {
        container->containerScope()->define<AppProperties>([](di::Resolver&) {
            return std::make_shared<BaseAppProperties>(QVariantMap{{"itcID", "123456789"}});
        });
    }

    // AppStoreSharing takes the container and the desktop services, so it is declared after both.
    // It gets the container itself, which lets a test define the properties after the fixture is
    // built.
    std::shared_ptr<di::Container> container = std::make_shared<di::Container>([](const std::string&) {});
    std::shared_ptr<test::RecordingUrlOpener> opener = std::make_shared<test::RecordingUrlOpener>();
    std::shared_ptr<platform::DesktopSharingServices> desktop = std::make_shared<platform::DesktopSharingServices>(opener);
    AppStoreSharing sharing{container, desktop};
};

TEST_F(AppStoreSharingTest, shareMenuStartsWithCopyThenPreferredThenFilteredEntries)
{
    defineProperties();
    QAction shareItem("Share");
    sharing.updateShareMenu(shareItem);
    ASSERT_TRUE(shareItem.menu());
    EXPECT_EQ(shareItem.menu()->objectName(), "Menu");
    // The desktop offers Email and Open in Browser for this address. Email stands in the preferred
    // part before the separator and is not repeated after it.
    EXPECT_EQ(titles(*shareItem.menu()), QStringList({"Copy App Store Link", "Email", "---", "Open in Browser"}));

    // Built again from scratch; the old submenu is gone.
    const QPointer<QMenu> old = shareItem.menu();
    sharing.updateShareMenu(shareItem);
    // A QPointer turns null when its object is deleted, so this shows that the first menu was
    // destroyed and not just detached.
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(shareItem.menu()->actions().size(), 4);
}

TEST_F(AppStoreSharingTest, withoutAppPropertiesTheShareItemKeepsItsMenuAndNothingIsShared)
{
    QAction shareItem("Share");
    auto previous = std::make_unique<QMenu>("previous");
    // Taken before the menu is moved into the share item, to recognise it afterwards.
    const QPointer<QMenu> kept = previous.get();
    platform::setOwnedSubmenu(shareItem, std::move(previous));

    sharing.updateShareMenu(shareItem);
    // Without properties there is no address to share, so the update must return before it
    // replaces the menu that is there.
    EXPECT_EQ(shareItem.menu(), kept.data());

    markClipboard();
    sharing.copyAppStoreLink();
    EXPECT_EQ(QApplication::clipboard()->text(), "marker");
}

TEST_F(AppStoreSharingTest, actionsCopyAndShareTheAppStorePage)
{
    defineProperties();
    const std::unique_ptr<QMenu> menu = sharing.makeShareMenu();
    ASSERT_TRUE(menu);

    markClipboard();
    // The positions are those of "Copy App Store Link", "Email", the separator and "Open in
    // Browser". The separator counts as an action, which makes the browser entry number 3.
    menu->actions().at(0)->trigger();
    EXPECT_EQ(QApplication::clipboard()->mimeData()->data("text/uri-list").toStdString(), "https://store.example.com/app/id123456789?mt=12");
    EXPECT_EQ(QApplication::clipboard()->text(), "https://store.example.com/app/id123456789?mt=12");

    QStringList printed;
    // Collects the lines written to standard output. It must exist before the entry is triggered,
    // and it writes into printed, which is declared earlier so that it lives longer.
    const platform::ScopedLogSink sink(platform::ScopedLogSink::Channel::standardOutput,
                                       [&](const QString& line) { printed << line; });
    menu->actions().at(3)->trigger();
    EXPECT_EQ(opener->opened, QStringList({"https://store.example.com/app/id123456789?mt=12"}));
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed[0].contains("Open in Browser")) << printed[0].toStdString();
}

} // namespace
