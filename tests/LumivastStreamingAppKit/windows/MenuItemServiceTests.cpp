/*
 * Checks what a menu item service puts into its menus and what happens when an entry is chosen.
 * The fixture runs the service on real navigation, site, sharing and picture-in-picture services
 * over a temporary folder, and records coordinator calls, published actions, mails and shares. A
 * test usually stores channels, history or saved media, asks for the entries of one identifier or
 * a whole menu, then triggers entries and reads the recorded effects. Stored data and
 * picture-in-picture state are set before the menu is asked for, and choosing a file needs the
 * main queue to run before the request shows.
 */
#include "LumivastStreamingAppKit/core/AppProperties.h"
#include "LumivastStreamingAppKit/core/AppTraceService.h"
#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/core/LocalFilesService.h"
#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/core/SharingService.h"
#include "LumivastStreamingAppKit/core/persistence/RealmPersistenceService.h"
#include "LumivastStreamingAppKit/core/persistence/SqliteDatabase.h"
#include "LumivastStreamingAppKit/platform/storage/PropertyList.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"
#include "LumivastStreamingAppKit/playback/PIPService.h"
#include "LumivastStreamingAppKit/widgets/style/Palette.h"
#include "LumivastStreamingAppKit/windows/GlobalPreferenceTab.h"
#include "LumivastStreamingAppKit/windows/MenuItemService.h"

#include "support/EventLoop.h"
#include "support/ImageFixtures.h"
#include "support/RecordingAppCoordinator.h"
#include "support/RecordingSharingServices.h"
#include "support/StubLocalFilesService.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

using namespace lumivast;
using platform::Url;

namespace {

using Kind = LumivastMenuItemAction::Kind;
using Id = LumivastMenuItemIdentifier;

// The text has to be a valid address: the parse result is dereferenced without a check, so this
// helper is meant for literals written in the tests.
Url url(const QString& text)
{
    return *Url::fromString(text);
}

// A separator has no text of its own, so it is written as "---". That way one list of strings can
// check both the titles and the places of the separators.
QString text(const QAction& item)
{
    return item.isSeparator() ? QStringLiteral("---") : item.text();
}

QStringList titles(const QList<QAction*>& items)
{
    QStringList texts;
    for (const QAction* item : items)
        texts << text(*item);
    return texts;
}

// The one entry an identifier gives.
std::unique_ptr<QAction> single(platform::MenuItems items)
{
    // An EXPECT is used because ASSERT macros only compile in functions returning void. A wrong
    // count is recorded and the caller still gets the first entry, or null for an empty list, so
    // callers that dereference at once rely on there being one.
    EXPECT_EQ(items.size(), 1u);
    return items.empty() ? nullptr : std::move(items.front());
}

// An item without a submenu gives an empty list, so a missing menu shows up as a wrong count or
// wrong titles. The pointers belong to the menu and are only good while it lives.
QList<QAction*> submenuEntries(const QAction& item)
{
    return item.menu() ? item.menu()->actions() : QList<QAction*>();
}

// The entry's 18-point picture is white letters on the menu's dark grey square.
bool showsLettermark(const QAction& entry)
{
    // QIcon may give a smaller picture than the size asked for, so the loops and the threshold
    // below use the picture's own width and height.
    const QImage picture = entry.icon().pixmap(QSize(36, 36)).toImage();
    int white = 0;
    int grey = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            // The colours are compared exactly, so blended pixels on the edges of a letter count
            // as neither white nor grey.
            white += pixel == QColor(Qt::white) ? 1 : 0;
            grey += pixel == style::palette::hoverFill() ? 1 : 0;
        }
    }
    // Both halves are needed: the white count rules out an empty picture or a plain grey square,
    // the grey count rules out a picture of another kind. At 36 × 36, which is 1296 pixels, more
    // than 648 have to be grey.
    return white > 10 && grey > picture.width() * picture.height() / 2;
}

// The whole text must match, including the space that channel entries start with, as in " Show
// All". When a title occurs twice the first entry wins. Without a match the test is marked failed
// and null comes back, which callers have to check before using it where they want to go on.
QAction* entryTitled(const QList<QAction*>& entries, const QString& title)
{
    for (QAction* entry : entries) {
        if (entry->text() == title)
            return entry;
    }
    ADD_FAILURE() << "no entry " << title.toStdString() << " in " << titles(entries).join(", ").toStdString();
    return nullptr;
}

HistoryEntry visit(const QString& title, Navigation navigation)
{
    // Every visit gets the same fixed time and a new id, so an expected order of recents can only
    // come from the order of the saved list, not from the dates.
    return {std::move(navigation), QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC), QUuid::createUuid(), title};
}

// One main window's services on a real channel database and settings file in a temporary
// folder, with the app coordinator and the desktop's sharing services recorded.
class MenuItemServiceTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // These two values come back in the feedback mails: 2.3 and 41 are the "V2.3-41" in the
        // expected subjects.
        const std::optional<QByteArray> info =
            platform::PropertyList::toXml(QVariantMap{{"CFBundleShortVersionString", "2.3"}, {"CFBundleVersion", "41"}});
        // QFile creates a file but not the folder it lies in, so the bundle folder has to be there
        // before the open below.
        QDir().mkpath(folder.filePath("bundle"));
        QFile infoFile(folder.filePath("bundle/Info.plist"));
        ASSERT_TRUE(infoFile.open(QIODevice::WriteOnly));
        infoFile.write(*info);
        // Closing writes out what is still buffered, so the property list is complete before
        // anything reads the bundle.
        infoFile.close();

        // The factory reads the member when it runs, so what is resolved is the same database
        // object the tests fill. The lambda holds a plain pointer to the fixture and must not run
        // after the fixture is gone.
        container->containerScope()->define<PersistenceService>([this](di::Resolver&) { return persistence; });
        container->containerScope()->define<AppTraceService>([this](di::Resolver&) { return trace; });
        container->containerScope()->define<LocalFilesService>([](di::Resolver&) { return std::make_shared<test::StubLocalFilesService>(); });
        // The mail address, subject, system and region are fixed here, so the expected mail texts
        // do not depend on the machine the tests run on.
        container->containerScope()->define<AppProperties>([this](di::Resolver&) {
            const QVariantMap dictionary{{"feedback", QVariantMap{{"email", "feedback@lumivast.com"}, {"subject", "Feedback"}}}};
            return std::make_shared<BaseAppProperties>(
                dictionary, AppPropertiesEnvironment{platform::Bundle(folder.filePath("bundle")),
                                                     [] { return RunningSystem{"Debian", "12"}; }, [] { return QString("US"); }});
        });

        // Email and Messages are offered as entries of their own, Notes only inside the "Share"
        // submenu. Email is added first here while the menu is expected to list Messages first, so
        // the order of adding does not decide the order in the menu.
        sharingServices->add(platform::kSharingServiceNameComposeEmail, "Email");
        sharingServices->add(platform::kSharingServiceNameComposeMessage, "Messages");
        sharingServices->add("notes", "Notes");

        // Made last, when the bundle, the container's definitions and the sharing services it may
        // ask for are in place.
        service = makeService();
    }

    std::shared_ptr<BaseMenuItemService> makeService()
    {
        MenuItemServiceEnvironment environment;
        environment.resolver = container;
        // History is read from the fixture's settings at each call, so a test fills the Recents
        // submenu just by saving entries to the same settings object.
        environment.loadHistoryEntries = [this] { return BaseSiteService::loadHistoryEntries(defaults, *container); };
        // The answer is looked up when the panel would open, so a test can change it after the
        // entry was made. Without a value it stands for a panel closed with no file chosen.
        environment.openFilePanel = [this] { return panelAnswer; };
        environment.sharingServices = sharingServices;
        auto made = std::make_shared<BaseMenuItemService>(navigation, siteService, pip, sharing, coordinator, environment);
        subscription = made->menuItemActionSubject().observe([this](const LumivastMenuItemAction& action) { actions << action; });
        mails = made->openURLSubject().observe([this](const Url& mail) { openedMails << mail.absoluteString(); });
        return made;
    }

    // Names, addresses and numbers run from 1 to the count, and a count of zero stores nothing.
    // Channels are added to those already stored, so a test that calls this repeatedly has to
    // delete the old ones itself.
    void storeChannels(int count)
    {
        for (int number = 1; number <= count; ++number)
            persistence->add({QStringLiteral("Channel %1").arg(number), url(QStringLiteral("https://c%1.tv/").arg(number)), std::nullopt});
    }

    void turnPIPOn() { pip->setPIPState(PIPState::on(PIPMode::theater)); }

    QList<Kind> actionKinds() const
    {
        QList<Kind> kinds;
        for (const LumivastMenuItemAction& action : actions)
            kinds << action.kind();
        return kinds;
    }

    std::optional<QString> requestedAddress() const
    {
        // No request and a request without an address both give no value, so a comparison with an
        // expected address fails cleanly in either case.
        const std::optional<Navigation>& requested = navigation->requestedNavigation();
        if (!requested || !requested->url())
            return std::nullopt;
        return requested->url()->absoluteString();
    }

    // The order of these members matters. The folder comes first because the settings and the
    // database take their paths from it, and as members are destroyed in reverse it is removed
    // last. The container has to stand above the navigation and site services that receive it.
    QTemporaryDir folder;
    platform::UserDefaults defaults{folder.filePath("defaults.plist")};
    std::shared_ptr<di::Container> container = std::make_shared<di::Container>([](const std::string&) {});
    std::shared_ptr<RealmPersistenceService> persistence =
        std::make_shared<RealmPersistenceService>(folder.filePath("default.realm"));
    std::shared_ptr<BaseAppTraceService> trace = std::make_shared<BaseAppTraceService>(defaults);
    std::shared_ptr<BaseNavigationService> navigation = std::make_shared<BaseNavigationService>(container);
    std::shared_ptr<BaseSiteService> siteService =
        std::make_shared<BaseSiteService>(std::make_shared<BaseContentViewService>(), &defaults, container);
    std::shared_ptr<BasePIPService> pip = std::make_shared<BasePIPService>();
    std::shared_ptr<test::RecordingSharingServices> sharingServices = std::make_shared<test::RecordingSharingServices>();
    // It gets the same recorder as the menu's environment, so the services listed in the menu and
    // the shares performed through them are seen in one object.
    std::shared_ptr<BaseSharingService> sharing = std::make_shared<BaseSharingService>(siteService, sharingServices);
    std::shared_ptr<test::RecordingAppCoordinator> coordinator = std::make_shared<test::RecordingAppCoordinator>();
    std::optional<Url> panelAnswer;

    QList<LumivastMenuItemAction> actions;
    QStringList openedMails;
    platform::Disposable subscription;
    platform::Disposable mails;
    std::shared_ptr<BaseMenuItemService> service;
};

TEST_F(MenuItemServiceTest, channelsSubmenuListsNineChannelsAndShowAllOnlyBeyondTenWithoutPictureInPicture)
{
    // Nine channels at most get an entry. Ten stored channels still give nine entries and no "Show
    // All"; eleven give nine plus "Show All". The same eleven with picture-in-picture on give only
    // the nine.
    const struct {
        int stored;
        bool pipOn;
        int channelEntries;
        bool showAll;
    } cases[] = {
        {0, false, 0, false}, {5, false, 5, false}, {9, false, 9, false}, {10, false, 9, false},
        {11, false, 9, true}, {11, true, 9, false}, {14, false, 9, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " channels, picture-in-picture " << (c.pipOn ? "on" : "off"));
        // The cases share one database, so the channels of the case before are removed first.
        // Otherwise the third case would find 5 + 9 = 14 channels instead of 9.
        for (const Channel& channel : persistence->getChannels())
            persistence->deleteChannel(channel);
        storeChannels(c.stored);
        // Set in both directions, because the state stays from one case to the next: the case with
        // picture-in-picture on is followed by one that needs it off.
        pip->setPIPState(c.pipOn ? PIPState::on(PIPMode::browser) : PIPState::off());

        const std::unique_ptr<QAction> item = single(service->menuItems(Id::channels));
        ASSERT_TRUE(item);
        EXPECT_EQ(item->text(), "Channels");
        ASSERT_TRUE(item->menu());
        EXPECT_EQ(item->menu()->objectName(), "Channels");
        const QList<QAction*> entries = submenuEntries(*item);
        // The count is asserted because the loop below indexes the entries by position and would
        // run past the end of a shorter list.
        ASSERT_EQ(entries.size(), c.channelEntries + (c.showAll ? 1 : 0));
        for (int position = 0; position < c.channelEntries; ++position) {
            // An entry carries its channel as an object, and the shortcut is checked against that
            // channel's stored index, which starts at zero: index 0 gives Ctrl+1 and index 8 gives
            // Ctrl+9.
            const Channel* channel = platform::representedObject<Channel>(entries[position]);
            ASSERT_TRUE(channel);
            EXPECT_EQ(entries[position]->text(), " " + channel->name);
            EXPECT_EQ(entries[position]->shortcut(), QKeySequence(QStringLiteral("Ctrl+%1").arg(channel->index + 1)));
        }
        if (c.showAll) {
            EXPECT_EQ(entries.last()->text(), " Show All");
            EXPECT_TRUE(entries.last()->shortcut().isEmpty());
            EXPECT_EQ(platform::imageAssetName(*entries.last()), "site_selector_icon");
        }
    }
}

TEST_F(MenuItemServiceTest, channelEntriesFollowTheStoredOrderAndShowTheirIcons)
{
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    // "Second" is stored before "First", and the move then puts "First" at position 0. The
    // expected titles are therefore the reverse of the order of adding, and the shortcuts have to
    // follow the new order too.
    persistence->add({"Second", url("https://second.tv/"), std::nullopt});
    persistence->add({"First", url("https://first.tv/"), icon});
    persistence->move(persistence->getChannels().at(1), 0);

    const std::unique_ptr<QAction> item = single(service->menuItems(Id::channels));
    const QList<QAction*> entries = submenuEntries(*item);
    EXPECT_EQ(titles(entries), QStringList({" First", " Second"}));
    EXPECT_EQ(entries[0]->shortcut(), QKeySequence("Ctrl+1"));
    EXPECT_EQ(entries[1]->shortcut(), QKeySequence("Ctrl+2"));
    EXPECT_FALSE(entries[0]->icon().isNull());
    EXPECT_TRUE(showsLettermark(*entries[1])) << "no icon: the name's lettermark";

    // The entry in second place has to open its own channel, although that channel was the first
    // one stored.
    entries[1]->trigger();
    EXPECT_EQ(requestedAddress(), "https://second.tv/");
}

TEST_F(MenuItemServiceTest, aStoredIconThatDrawsAFileOfThisMachineShowsNoIcon)
{
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    persistence->add({"Plain", url("https://plain.tv/"), icon});
    // What an icon from the network could be, stored by a version that kept the bytes as given.
    const test::LocalPicture local;
    // add takes a decoded image, so these raw bytes go in as a ready-made record through save. Its
    // index of 1 places it after "Plain" at 0.
    persistence->save({1, local.svgDrawingIt(64), QUuid::createUuid(), "Hostile", ChannelURL::custom(url("https://hostile.tv/"))});

    const std::unique_ptr<QAction> item = single(service->menuItems(Id::channels));
    const QList<QAction*> entries = submenuEntries(*item);
    ASSERT_EQ(titles(entries), QStringList({" Plain", " Hostile"}));
    EXPECT_FALSE(entries[0]->icon().isNull());
    EXPECT_TRUE(showsLettermark(*entries[1]));
    // The lettermark check would still pass with some pixels of another colour in the picture, so
    // the colour of the local file is looked for separately.
    EXPECT_FALSE(test::showsColour(entries[1]->icon().pixmap(QSize(36, 36)).toImage(), test::LocalPicture::colour()));
}

TEST_F(MenuItemServiceTest, recentsShowFiveEntriesWithCutTitlesAndTheirPlace)
{
    // The last letter differs from the rest, so the expected title of forty letters proves that
    // exactly one character was cut.
    const QString fortyOne = QString(40, 'a') + "b";
    auto accessor = std::make_shared<SecuredLocalFileAccessor>(Url::fileUrl("/films/Holiday.mkv"), std::nullopt);
    // Six visits are saved and the sixth must not appear. The others cover the text after the
    // dash: a known site gives its name, a mail address has no host and gives "---", and a local
    // file gives its file name. An empty title leaves just the dash and the place.
    BaseSiteService::saveHistoryEntries(
        {
            visit(fortyOne, Navigation::site(url("https://www.netflix.com/browse"))),
            visit("No host", Navigation::site(url("mailto:someone@example.com"))),
            visit("", Navigation::site(url("https://www.netflix.com/title/1"))),
            visit("Film", Navigation::localFile(accessor)),
            visit("Elsewhere", Navigation::site(url("https://unknown.example/"))),
            visit("Sixth", Navigation::site(url("https://www.hulu.com/"))),
        },
        defaults);
    const QString netflix = SiteIdentifier(SiteIdentifier::netflix).displayName();

    const std::unique_ptr<QAction> item = single(service->menuItems(Id::recents));
    EXPECT_EQ(item->menu()->objectName(), "Recents Menu");
    EXPECT_EQ(titles(submenuEntries(*item)),
              QStringList({QString(40, 'a') + " - " + netflix, "No host - ---", " - " + netflix, "Film - Holiday.mkv",
                           "Elsewhere - " + SiteIdentifier::displayNameFor(url("https://unknown.example/")), "See all..."}));

    submenuEntries(*item).at(3)->trigger();
    // A file is looked at off the main thread before it is requested.
    test::runMainQueueUntil([&] { return requestedAddress().has_value(); });
    // Nothing in the test creates this file, and the request is still expected to arrive with its
    // address.
    EXPECT_EQ(requestedAddress(), "file:///films/Holiday.mkv");

    turnPIPOn();
    // During picture-in-picture "See all..." is left out, so six entries become five. The item is
    // a temporary that ends with this statement, which is fine as only the count is read from it.
    EXPECT_EQ(submenuEntries(*single(service->menuItems(Id::recents))).size(), 5);
}

TEST(RecentsPlaceText, namesTheSiteOrTheFile)
{
    // A file address gives its file name even when it comes as a site navigation. Percent codes
    // are decoded, so "Day%20Trip.avi" reads "Day Trip.avi". An address with neither host nor file
    // gives "---".
    const struct {
        Navigation navigation;
        QString place;
    } cases[] = {
        {Navigation::site(*Url::fromString("https://www.youtube.com/watch?v=1")), SiteIdentifier(SiteIdentifier::youtube).displayName()},
        {Navigation::site(*Url::fromString("file:///films/Night.mp4")), "Night.mp4"},
        {Navigation::site(*Url::fromString("about:blank")), "---"},
        {Navigation::local(*Url::fromString("file:///films/Day%20Trip.avi")), "Day Trip.avi"},
        {Navigation::localFile(std::make_shared<SecuredLocalFileAccessor>(Url::fileUrl("/a/b/Clip.webm"), std::nullopt)), "Clip.webm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place.toStdString());
        EXPECT_EQ(recentsPlaceText(c.navigation), c.place);
    }
}

TEST(LeadingCharacters, countsCharactersAsTheUserSeesThem)
{
    // One visible character, but five UTF-16 units in a QString: two for each person and one for
    // the joiner. Cutting by units would split it, so two of them have to come back as all ten
    // units.
    const QString family = QString::fromUtf8("\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"); // woman, joiner, girl
    // A plain letter followed by a combining accent is two units and one visible character, so a
    // count of 2 keeps four units.
    const QString accented = QString("e") + QChar(0x0301);
    const struct {
        QString text;
        int count;
        QString expected;
    } cases[] = {
        {"", 40, ""},
        {"short", 40, "short"},
        {"abcdef", 3, "abc"},
        {family + family + "x", 2, family + family},
        {accented + accented + accented, 2, accented + accented},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(leadingCharacters(c.text, c.count), c.expected);
    }
}

TEST_F(MenuItemServiceTest, savedSubmenuListsFiveTitlesAndAlwaysSeeAll)
{
    // The titles are expected newest first, so the sixth film leads and the first one, being over
    // the limit of five, is left out.
    for (int number = 1; number <= 6; ++number) {
        persistence->toggleSaved({QStringLiteral("justwatch:///?identifier=%1&mediatype=movie").arg(number),
                                  QStringLiteral("Film %1").arg(number), std::nullopt});
    }
    // Turned on to show the difference from Recents: "See all..." stays here during
    // picture-in-picture.
    turnPIPOn();
    const std::unique_ptr<QAction> item = single(service->menuItems(Id::saved));
    EXPECT_EQ(item->objectName(), "savedMedia");
    EXPECT_EQ(item->menu()->objectName(), "Saved Media Menu");
    EXPECT_EQ(titles(submenuEntries(*item)), QStringList({"Film 6", "Film 5", "Film 4", "Film 3", "Film 2", "See all..."}));

    submenuEntries(*item).at(1)->trigger();
    ASSERT_EQ(actions.size(), 1);
    // The stored list and the submenu have the same order, so position 1 is "Film 5" in both.
    EXPECT_EQ(actions[0], LumivastMenuItemAction::savedMedia(persistence->getSavedMediaItems().at(1)));
    EXPECT_EQ(actions[0].savedMediaItem()->title, "Film 5");
}

TEST_F(MenuItemServiceTest, menuLeavesOutLocationSavedAndDiscoverDuringPictureInPicture)
{
    // The location entry and the separator are each asked for twice, which shows whether leaving
    // out an identifier affects all its uses or just one. Eight identifiers give eight entries
    // normally and five during picture-in-picture.
    const QList<Id> identifiers{Id::openLocation, Id::seperator, Id::saved,    Id::discover,
                                Id::openLocation, Id::preferences, Id::seperator, Id::newTab};
    const std::unique_ptr<QMenu> normal = service->menu(identifiers);
    EXPECT_EQ(normal->title(), "Menu");
    EXPECT_EQ(titles(normal->actions()), QStringList({"Open Location...", "---", "Saved", "Discover", "Open Location...",
                                                      "Preferences...", "---", "New Tab"}));

    turnPIPOn();
    // Only the first "Open Location..." goes; separators stay.
    EXPECT_EQ(titles(service->menu(identifiers)->actions()),
              QStringList({"---", "Open Location...", "Preferences...", "---", "New Tab"}));
}

TEST_F(MenuItemServiceTest, eachIdentifierGivesItsEntries)
{
    // A page has to be selected before the menu is built, because the sharing entries are about
    // that page.
    siteService->setSelectedNavigation(Navigation::site(url("https://a.tv/")), url("https://a.tv/"), SiteServiceTab::homePage);
    // Fourteen identifiers give fifteen entries, as filteredSharing alone yields both "Messages"
    // and "Email".
    const std::unique_ptr<QMenu> menu =
        service->menu({Id::copyURL, Id::filteredSharing, Id::moreSharing, Id::openFile, Id::openLocation, Id::channels,
                       Id::recents, Id::saved, Id::discover, Id::preferences, Id::help, Id::newTab, Id::newWindow, Id::seperator});
    EXPECT_EQ(titles(menu->actions()),
              QStringList({"Copy URL", "Messages", "Email", "Share", "Open File...", "Open Location...", "Channels", "Recents",
                           "Saved", "Discover", "Preferences...", "Help", "New Tab", "New Window", "---"}));

    QAction* share = entryTitled(menu->actions(), "Share");
    ASSERT_TRUE(share && share->menu());
    EXPECT_EQ(share->menu()->objectName(), "More Sharing");
    EXPECT_EQ(titles(share->menu()->actions()), QStringList({"Notes"}));
    QAction* help = entryTitled(menu->actions(), "Help");
    ASSERT_TRUE(help);
    EXPECT_EQ(titles(submenuEntries(*help)),
              QStringList({"Fix Error / Clear Data...", "---", "Report an Issue", "Request a new feature", "Ask A Question"}));
    EXPECT_EQ(entryTitled(menu->actions(), "Discover")->objectName(), "discoverableMediaItem");
    EXPECT_EQ(entryTitled(menu->actions(), "Open Location...")->objectName(), "openLocation");
    EXPECT_EQ(platform::imageAssetName(*entryTitled(menu->actions(), "Open File...")), "folder_icon_menu_item");

    // A preferred sharing entry shares the page through the window's sharing service.
    entryTitled(menu->actions(), "Email")->trigger();
    EXPECT_EQ(sharingServices->performed(), QStringList({"compose-email: https://a.tv/"}));

    // Without a page the "More Sharing" submenu is empty.
    siteService->reset();
    EXPECT_TRUE(submenuEntries(*single(service->menuItems(Id::moreSharing))).isEmpty());

    // Separators are new entries each time.
    const std::unique_ptr<QAction> first = single(service->menuItems(Id::seperator));
    const std::unique_ptr<QAction> second = single(service->menuItems(Id::seperator));
    EXPECT_TRUE(first->isSeparator() && second->isSeparator());
    // The caller owns each entry it is given, so handing out one separator twice would give it two
    // owners.
    EXPECT_NE(first.get(), second.get());
}

TEST_F(MenuItemServiceTest, entriesPublishTheirActions)
{
    // Eleven channels are the fewest that bring up "Show All", which one of the cases chooses.
    storeChannels(11);
    persistence->toggleSaved({"justwatch:///?identifier=1&mediatype=movie", "Film", std::nullopt});
    const struct {
        Id identifier;
        QString submenuEntry; // empty: the entry itself
        Kind kind;
    } cases[] = {
        {Id::openLocation, "", Kind::openLocation},
        {Id::discover, "", Kind::discovery},
        {Id::preferences, "", Kind::preferences},
        {Id::help, "Fix Error / Clear Data...", Kind::clearData},
        {Id::recents, "See all...", Kind::allRecents},
        {Id::saved, "See all...", Kind::allMedia},
        {Id::channels, " Show All", Kind::openLocation},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.identifier) << " " << c.submenuEntry.toStdString());
        // The recorded actions pile up over the whole test, so they are cleared to compare each
        // click on its own.
        actions.clear();
        const std::unique_ptr<QAction> item = single(service->menuItems(c.identifier));
        QAction* chosen = c.submenuEntry.isEmpty() ? item.get() : entryTitled(submenuEntries(*item), c.submenuEntry);
        ASSERT_TRUE(chosen);
        chosen->trigger();
        EXPECT_EQ(actionKinds(), QList<Kind>({c.kind}));
    }
    // These entries only publish an action and leave acting on it to whoever listens: no
    // navigation is requested and no coordinator is called.
    EXPECT_FALSE(navigation->requestedNavigation());
    EXPECT_TRUE(coordinator->calls.isEmpty());
}

TEST_F(MenuItemServiceTest, feedbackEntriesStoreTheOpinionAndPublishTheMail)
{
    // A question is stored with the same opinion as a problem report, only the mail's subject
    // tells them apart. The subject is built from the kind of message, the configured "Feedback",
    // the app's version and the system, with spaces percent-encoded and brackets left as they are.
    const struct {
        QString entry;
        QString opinion;
        QString mail;
    } cases[] = {
        {"Report an Issue", "hasSomeProblem",
         "mailto:feedback@lumivast.com?subject=Issue%20-%20Feedback%20(V2.3-41)%20(Debian%2012)%20(M)"},
        {"Request a new feature", "hasSomeFeatureRequest",
         "mailto:feedback@lumivast.com?subject=Feature%20Request%20-%20Feedback%20(V2.3-41)%20(Debian%2012)%20(M)"},
        {"Ask A Question", "hasSomeProblem",
         "mailto:feedback@lumivast.com?subject=Question%20-%20Feedback%20(V2.3-41)%20(Debian%2012)%20(M)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry.toStdString());
        // Empties the stored opinion before each click, so the value found afterwards has to come
        // from that click.
        trace->setTraceValue({}, "opinionOnCurrentVersion");
        openedMails.clear();
        const std::unique_ptr<QAction> help = single(service->menuItems(Id::help));
        entryTitled(submenuEntries(*help), c.entry)->trigger();

        // Read from the settings and not from the trace service, which shows that the opinion was
        // really written there.
        EXPECT_EQ(defaults.dictionary("historyState").value_or(QVariantMap()).value("opinionOnCurrentVersion"), c.opinion);
        EXPECT_EQ(openedMails, QStringList({c.mail}));
    }
    EXPECT_TRUE(actions.isEmpty());
}

TEST_F(MenuItemServiceTest, newTabAndNewWindowAskTheAppCoordinator)
{
    // The temporary item lives until the end of the statement, so the click is handled while the
    // entry still exists.
    single(service->menuItems(Id::newTab))->trigger();
    single(service->menuItems(Id::newWindow))->trigger();
    EXPECT_EQ(coordinator->calls, QStringList({"openNewWindow(tab)", "openNewWindow(newWindow)"}));

    // The service does not keep the coordinator alive.
    coordinator.reset();
    // No expectation can follow, because the recorder and its list are gone. The check is that the
    // click returns without touching the missing coordinator.
    single(service->menuItems(Id::newTab))->trigger();
}

TEST_F(MenuItemServiceTest, openFileRequestsTheChosenFile)
{
    const QString film = folder.filePath("Holiday.mp4");
    QFile file(film);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    const std::unique_ptr<QAction> item = single(service->menuItems(Id::openFile));
    item->trigger();
    // No file was chosen yet, so the first click requests nothing, and the same entry must work
    // again once there is an answer.
    EXPECT_FALSE(navigation->requestedNavigation());

    panelAnswer = Url::fileUrl(film);
    item->trigger();
    // The request arrives through the main queue some time after the click, so the test waits for
    // it before reading it.
    test::runMainQueueUntil([&] { return navigation->requestedNavigation().has_value(); });
    const std::optional<Navigation>& requested = navigation->requestedNavigation();
    ASSERT_TRUE(requested && requested->asLocalFile());
    EXPECT_EQ(requested->asLocalFile()->accessor->url(), Url::fileUrl(film));
}

TEST_F(MenuItemServiceTest, handlersIgnoreEntriesCarryingSomethingElse)
{
    QAction plain("plain");
    platform::setRepresentedObject(plain, QString("not a value of ours"));
    // Covers an entry whose value has a wrong type and no entry at all. The casts give both
    // elements one type, which the loop's list needs.
    for (const QAction* sender : {static_cast<const QAction*>(&plain), static_cast<const QAction*>(nullptr)}) {
        service->handleChannelSelection(sender);
        service->handleRecentsSelection(sender);
        service->handleSavedMediaSelection(sender);
    }
    QAction local("local");
    // This entry does carry a history entry, but its local navigation has no file address, so
    // there is nothing to open.
    platform::setRepresentedObject(local, visit("Local", Navigation::local(url("lumivast:local"))));
    service->handleRecentsSelection(&local);

    EXPECT_FALSE(navigation->requestedNavigation());
    EXPECT_TRUE(actions.isEmpty());
}

TEST_F(MenuItemServiceTest, entriesChosenAfterTheServiceIsGoneDoNothing)
{
    storeChannels(1);
    const std::unique_ptr<QMenu> menu = service->menu({Id::openLocation, Id::channels, Id::newTab});
    // The menu belongs to the test and outlives the service, so its entries must not rely on the
    // service still being there when they are chosen.
    service.reset();

    menu->actions().at(0)->trigger();
    submenuEntries(*menu->actions().at(1)).at(0)->trigger();
    menu->actions().at(2)->trigger();
    EXPECT_TRUE(actions.isEmpty());
    EXPECT_FALSE(navigation->requestedNavigation());
    EXPECT_TRUE(coordinator->calls.isEmpty());
}

TEST(GlobalPreferenceTab, onlyZeroNamesATab)
{
    // Raw values on either side of zero give no value, so a stored number that is out of range has
    // to be handled by the caller.
    EXPECT_EQ(globalPreferenceTabFromRawValue(0), GlobalPreferenceTab::general);
    EXPECT_FALSE(globalPreferenceTabFromRawValue(1));
    EXPECT_FALSE(globalPreferenceTabFromRawValue(-1));
}

} // namespace
