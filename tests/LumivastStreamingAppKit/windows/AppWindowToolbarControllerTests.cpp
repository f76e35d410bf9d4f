/*
 * Drives the toolbar controller on a real QMainWindow and checks which items it installs, how they
 * look and what they report. The fixture gives the controller a recording delegate, which also
 * supplies the site service and the navigation handler, and a container holding a switchable flag
 * service. A test sets flags or button options, calls update() with a mode, then finds items by
 * identifier to inspect or click them. Because a change can remove items or the entire toolbar,
 * tests look items up again or hold them in a QPointer. Several tests also save a picture of the
 * window, of which just the saving is checked.
 */
#include "LumivastStreamingAppKit/windows/AppWindowToolbarController.h"

#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/core/feature-flags/FeatureFlagsService.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowController.h"
#include "LumivastStreamingAppKit/playback/WebNavigationHandler.h"
#include "LumivastStreamingAppKit/widgets/AddressFieldButton.h"
#include "LumivastStreamingAppKit/widgets/ProgressIndicatorView.h"
#include "LumivastStreamingAppKit/widgets/WindowOverlayView.h"
#include "LumivastStreamingAppKit/widgets/WindowToolbarButton.h"
#include "LumivastStreamingAppKit/widgets/style/ControlStyles.h"

#include "../widgets/ControlEvents.h"
#include "support/Accessibility.h"
#include "support/EventLoop.h"
#include "support/TestArtifacts.h"

#include <QDir>
#include <QLayout>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace lumivast;
using platform::Url;
using test::colorNear;
using Kind = AppWindowToolbarAction::Kind;

namespace {

// Answers from a single bool. Its observers are told of a change through switchProduction() and
// not when the bool is written directly.
class SwitchableFlags : public FeatureFlagsService {
public:
    bool specifiesFeatureFlagValue(const QString&) override { return true; }
    // Any other identifier is off, even while inProduction is true and although the method above
    // says that it has a value.
    bool isEnabled(const QString& identifier) override { return identifier == "inProductionMode" && inProduction; }
    void force(const QString&, bool) override {}

    // Changes the flag and announces it as the flag services do.
    void switchProduction(bool on)
    {
        // The value changes before the notification goes out, so an observer that asks isEnabled()
        // from its handler gets the new answer. The other way round it would read the old one.
        inProduction = on;
        m_center.notify(QStringList{"inProductionMode"}, this);
    }

    // Writing this directly changes the flag silently. Tests do so when update() is to pick it up,
    // and use switchProduction() when the notification itself is under test.
    bool inProduction = true;

protected:
    FeatureFlagsObservationCenter& onChangeObservationCenter() override { return m_center; }

private:
    // Handed out by reference, so observers register with the very object that switchProduction()
    // notifies.
    FeatureFlagsObservationCenter m_center;
};

class StubNavigationHandler : public WebNavigationHandler {
public:
    void handleNavigation(WebNavigationAction) override {}
    bool canHandleNavigation(WebNavigationAction action) const override
    {
        // Every action other than back gets the forward answer.
        return action == WebNavigationAction::back ? canGoBack : canGoForward;
    }
    // The two defaults differ, so a controller that mixed up back and forward would fail as soon
    // as it builds its buttons.
    bool canGoBack = false;
    bool canGoForward = true;
};

// Plays both roles of the delegate: it receives selections, and it is asked for the services that
// the toolbar reads its state from.
class RecordingDelegate : public AppWindowToolbarControllerDelegate {
public:
    void toolbarControllerDidSelect(AppWindowToolbarController&, const AppWindowToolbarAction& action) override
    {
        // Stores the kind and the sender instead of the action object, so a test can read them
        // long after the call has ended.
        actions.push_back({action.kind(), action.sender()});
    }
    SiteService* toolbarSiteService() const override { return siteService; }
    WebNavigationHandler* toolbarNavigationHandler() const override { return navigationHandler; }

    // The button is null for actions that carry no sender. It is not owned and serves to compare
    // identity.
    std::vector<std::pair<Kind, QAbstractButton*>> actions;
    // Neither this nor the handler below is owned. Both are null until SetUp() fills them, and a
    // test may set one back to null to try a missing link.
    SiteService* siteService = nullptr;
    WebNavigationHandler* navigationHandler = nullptr;
};

// A dark stand-in for the page, so that the grabs show the toolbar as it sits on a window.
QWidget* pageStandIn()
{
    // Created without a parent; setCentralWidget() makes the window its owner.
    auto* page = new QWidget;
    // Without this a plain child widget does not paint its palette's Window colour, and the dark
    // page would not appear.
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, QColor(0x14, 0x14, 0x14));
    page->setPalette(palette);
    return page;
}

// The colour of the most opaque pixel of a button's icon: what the tint made of it.
QColor iconColor(QAbstractButton* button)
{
    // Rendered at the button's own icon size. The edges of a smooth icon are partly transparent,
    // so the most opaque pixel is the one that shows the tint best.
    const QImage image = button->icon().pixmap(button->iconSize()).toImage();
    // Starts fully transparent, and the comparison below is strict: among equal alphas the first
    // pixel wins, and an icon with nothing drawn comes out black. With alphas 0, 120 and 255 the
    // third pixel is taken.
    QColor best(0, 0, 0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor color = image.pixelColor(x, y);
            if (color.alpha() > best.alpha())
                best = color;
        }
    }
    // Callers compare with opaque colours, so an icon whose strongest pixel has alpha 200 must not
    // differ on that account.
    best.setAlpha(255);
    return best;
}

// The controller is the last member, so it is destroyed before the window controller, the
// delegate, the flags and the container that it was given.
struct ToolbarFixture : ::testing::Test {
    QTemporaryDir folder;
    platform::UserDefaults defaults{folder.filePath("defaults.plist")};
    std::shared_ptr<di::Container> container = std::make_shared<di::Container>([](const std::string&) {});
    std::shared_ptr<SwitchableFlags> flags = std::make_shared<SwitchableFlags>();
    std::shared_ptr<BaseContentViewService> contentViewer = std::make_shared<BaseContentViewService>();
    BaseSiteService siteService{contentViewer, &defaults, container};
    StubNavigationHandler navigationHandler;
    RecordingDelegate delegate;
    QMainWindow* window = new QMainWindow;
    platform::WindowController windowController{window};
    std::unique_ptr<AppWindowToolbarController> toolbar;

    void SetUp() override
    {
        // Done before the controller is created, so the service is there to be resolved. The
        // lambda keeps its own shared pointer and returns that same object, which means a change
        // made through flags is what the controller sees.
        container->containerScope()->define<FeatureFlagsService>([flags = flags](di::Resolver&) { return flags; });
        delegate.siteService = &siteService;
        delegate.navigationHandler = &navigationHandler;
        window->setCentralWidget(pageStandIn());
        window->resize(1000, 160);
        window->show();
        // Built here and not in an initialiser, because the container, the delegate's links and
        // the visible window have to be ready first. The delegate is passed as a weak reference,
        // so the fixture stays its owner.
        toolbar = std::make_unique<AppWindowToolbarController>(windowController, delegate.weakReference(), container);
    }

    // Searches the window itself instead of asking the controller, so a toolbar left behind by an
    // earlier mode would be found too.
    QList<QToolBar*> installedToolbars() const { return window->findChildren<QToolBar*>(); }

    void saveGrab(const QString& name)
    {
        // Applies pending geometry now, and the queue then handles what was posted, so the picture
        // shows the finished layout and not a half-updated one.
        window->layout()->activate();
        test::runMainQueue();
        const QString path = QDir(test::testArtifactsFolder("toolbar")).filePath(name + ".png");
        EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
    }
};

const QString flex = AppWindowToolbarController::flexibleSpaceIdentifier;

// One controller goes through the cases in turn, so each case after the first also tests the
// change from the mode before it. The lists are compared with their order: plain browser mode has
// 3 navigation items, a space, 3 centre items, a space and 2 on the right, 10 in total. Without
// the address bar the centre and one space go, leaving 6.
TEST_F(ToolbarFixture, eachModeAndFlagSetGivesItsItems)
{
    struct Case {
        const char* name;
        ToolbarMode mode;
        bool production;
        bool mediaButton;
        bool contentModeButton;
        QStringList items;
    };
    const QStringList navigation{"backButton", "forwardButton", "reloadButton"};
    const QStringList right{"contentSettingsButton", "pipButton"};
    const QStringList centre{"siteSelectorButton", "addressField", "moreActionsButton"};
    const Case cases[] = {
        {"browser", ToolbarMode::browser(true), true, false, false, navigation + QStringList{flex} + centre + QStringList{flex} + right},
        {"browser-without-address-bar", ToolbarMode::browser(false), true, false, false, navigation + QStringList{flex} + right},
        // The player's Back returns to the page it came in front of.
        {"video-player", ToolbarMode::videoPlayer(true), true, false, false, QStringList{"backButton", flex} + centre + QStringList{flex} + right},
        {"video-player-without-address-bar", ToolbarMode::videoPlayer(false), true, false, false, QStringList{"backButton", flex} + right},
        {"browser-with-media", ToolbarMode::browser(true), true, true, false,
         navigation + QStringList{flex} + centre + QStringList{"chromeMediaButton", flex} + right},
        {"browser-with-media-and-zoom", ToolbarMode::browser(true), true, true, true,
         navigation + QStringList{flex} + centre + QStringList{"chromeMediaButton", "browserContentModeButton", flex} + right},
        // The zoom button needs the media button.
        {"browser-with-zoom-only", ToolbarMode::browser(true), true, false, true, navigation + QStringList{flex} + centre + QStringList{flex} + right},
        {"browser-outside-production", ToolbarMode::browser(true), false, false, false,
         navigation + QStringList{flex, "addressField", "moreActionsButton", flex} + right},
        {"home-page", ToolbarMode::homePage(), true, false, false, {}},
        {"chromeless", ToolbarMode::chromeless(), true, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No notification is sent for this, so the controller has to pick up the new value during
        // the calls below.
        flags->inProduction = c.production;
        // Both options are set while the previous case's mode is still in force; what counts is
        // the list after update().
        toolbar->setShouldShowChromeMediaButton(c.mediaButton);
        toolbar->setShouldShowContentModeButton(c.contentModeButton);
        toolbar->update(c.mode);

        EXPECT_EQ(toolbar->itemIdentifiers(), c.items);
        EXPECT_EQ(toolbar->inProductionMode(), c.production);
        // A second toolbar here would mean that the one from the previous case was not reused or
        // removed.
        EXPECT_EQ(installedToolbars().size(), c.mode.hasToolbar() ? 1 : 0);
        if (c.mode.hasToolbar()) {
            EXPECT_EQ(toolbar->toolbar()->parentWidget(), window);
            // The site selector stays in the list; only its item is missing outside production.
            EXPECT_TRUE(toolbar->toolbarDefaultItemIdentifiers().contains("siteSelectorButton") == c.mode.showingAddressBar());
        }
        saveGrab(c.name);
    }
}

TEST_F(ToolbarFixture, everyChangeUpdatesTheOneToolbarInPlace)
{
    toolbar->update(ToolbarMode::browser(true));
    // A QPointer turns null when its widget is deleted. A raw pointer could not show that, and a
    // new toolbar might even be allocated at the same address.
    const QPointer<QToolBar> first = toolbar->toolbar();
    ASSERT_TRUE(first);

    toolbar->update(ToolbarMode::homePage());
    EXPECT_EQ(toolbar->toolbar(), nullptr);
    EXPECT_TRUE(installedToolbars().isEmpty());
    // The event loop has not run since the mode changed, so the old toolbar must be deleted right
    // away and not left for later.
    EXPECT_TRUE(first.isNull());

    toolbar->update(ToolbarMode::browser(true));
    const QPointer<QToolBar> second = toolbar->toolbar();
    ASSERT_TRUE(second);
    // Kept to show that later changes leave these very widgets in place instead of making equal
    // new ones.
    const QPointer<QWidget> back = toolbar->item("backButton");
    const QPointer<QWidget> field = toolbar->item("addressField");
    toolbar->setShouldShowChromeMediaButton(true);
    EXPECT_EQ(toolbar->toolbar(), second.data());
    // Adding the media button must not recreate its neighbours, which would lose whatever state
    // they hold.
    EXPECT_EQ(toolbar->item("addressField"), field.data());
    EXPECT_NE(toolbar->item("chromeMediaButton"), nullptr);

    // The channel selector's mode takes the centre group away and brings it back.
    toolbar->update(ToolbarMode::browser(false));
    EXPECT_EQ(toolbar->toolbar(), second.data());
    EXPECT_EQ(toolbar->item("addressField"), nullptr);
    toolbar->update(ToolbarMode::browser(true));
    EXPECT_EQ(toolbar->toolbar(), second.data());
    // The back button was part of both modes, so it has to be the same widget. The address field
    // was removed in between and is therefore not compared with the old one.
    EXPECT_EQ(toolbar->item("backButton"), back.data());
    EXPECT_EQ(installedToolbars().size(), 1);
    // In production the installed items match the controller's default list; outside it they would
    // differ by the site selector.
    EXPECT_EQ(toolbar->itemIdentifiers(), toolbar->toolbarDefaultItemIdentifiers());

    toolbar->update(ToolbarMode::videoPlayer(true));
    EXPECT_EQ(toolbar->toolbar(), second.data());
    EXPECT_EQ(toolbar->item("backButton"), back.data()) << "the player's Back is the page's, kept";
    EXPECT_EQ(toolbar->item("forwardButton"), nullptr);
    EXPECT_EQ(toolbar->itemIdentifiers(), toolbar->toolbarDefaultItemIdentifiers());
}

TEST_F(ToolbarFixture, theSameModeAgainKeepsTheToolbarAndItsState)
{
    toolbar->update(ToolbarMode::browser(true));
    const QPointer<QToolBar> first = toolbar->toolbar();
    ASSERT_TRUE(first);
    toolbar->setShouldShowChromeMediaButton(true);
    const QPointer<QToolBar> withMedia = toolbar->toolbar();
    const QPointer<QWidget> media = toolbar->item("chromeMediaButton");

    // The mode says nothing about the media button, so an update that rebuilt from the mode alone
    // would drop it.
    toolbar->update(ToolbarMode::browser(true));
    EXPECT_EQ(toolbar->toolbar(), withMedia.data());
    EXPECT_EQ(toolbar->item("chromeMediaButton"), media.data());
    EXPECT_EQ(installedToolbars().size(), 1);
    EXPECT_TRUE(toolbar->itemIdentifiers().contains(QStringLiteral("chromeMediaButton")));
}

// As the channel selector does: a press anywhere on the window closes it, and the toolbar gets
// its address bar back on the way, before Qt picks the widget under the pointer.
TEST_F(ToolbarFixture, aPressThatChangesTheModeStillReachesTheItemUnderThePointer)
{
    // A disabled button ignores presses, and the stub starts with back unavailable.
    navigationHandler.canGoBack = true;
    toolbar->update(ToolbarMode::browser(true));
    window->layout()->activate();
    test::runMainQueue();
    // Gives the item's centre in window coordinates, or a null point if the item is missing.
    const auto centreOf = [&](const QString& identifier) {
        QWidget* item = toolbar->item(identifier);
        return item ? item->mapTo(window, item->rect().center()) : QPoint();
    };
    // The positions are measured while the full toolbar is laid out, because in the reduced mode
    // used below the address field does not exist and has no position.
    const struct {
        const char* identifier;
        QPoint at;
        Kind kind;
    } cases[] = {
        {"backButton", centreOf("backButton"), Kind::back},
        {"addressField", centreOf("addressField"), Kind::addressField},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        // Takes the centre group away again, so each pass starts from the reduced toolbar and the
        // press itself has to bring the field back.
        toolbar->update(ToolbarMode::browser(false));
        window->layout()->activate();
        test::runMainQueue();
        // The overlay covers the page and not the toolbar, so a press on a toolbar item reaches it
        // through the click handling installed below and not by landing on it.
        auto* overlay = new WindowOverlayView(window->centralWidget()->rect(), WindowOverlayType::regular, window->centralWidget());
        overlay->onClick = [&](WindowOverlayView& self) {
            // Taken off first, so later presses do not run this callback again.
            self.removeMouseDownMonitor();
            toolbar->update(ToolbarMode::browser(true));
        };
        overlay->installClickHandling();
        delegate.actions.clear();

        // The callback restores the full mode during this press. The item has to be in place at
        // that point by the time Qt looks for a target, or press and release would not add up to a
        // click.
        test::mouseInWindow(window, QEvent::MouseButtonPress, c.at, Qt::LeftButton);
        test::mouseInWindow(window, QEvent::MouseButtonRelease, c.at, Qt::LeftButton);

        EXPECT_EQ(toolbar->mode(), ToolbarMode::browser(true));
        ASSERT_EQ(delegate.actions.size(), 1u);
        EXPECT_EQ(delegate.actions[0].first, c.kind);
        // Removed at the end of the pass so that the next one starts with a single overlay of its
        // own.
        delete overlay;
    }
}

TEST_F(ToolbarFixture, mediaStatesShowAndTintTheMediaButton)
{
    toolbar->update(ToolbarMode::browser(true));

    // Nothing has asked for the media button yet; the paused state alone must bring it into the
    // toolbar.
    toolbar->updateMediaState(ContentViewerVideoState::paused(1.0f));
    auto* media = qobject_cast<QAbstractButton*>(toolbar->item("chromeMediaButton"));
    ASSERT_NE(media, nullptr);
    EXPECT_TRUE(colorNear(iconColor(media), QColor("#F5C159"), 3));
    EXPECT_FALSE(toolbar->isMediaPlaying());
    saveGrab("browser-media-paused");

    toolbar->updateMediaState(ContentViewerVideoState::playing());
    // Fetched again after the change, since the test does not rely on the button being the same
    // widget.
    media = qobject_cast<QAbstractButton*>(toolbar->item("chromeMediaButton"));
    ASSERT_NE(media, nullptr);
    EXPECT_TRUE(colorNear(iconColor(media), QColor("#65D36E"), 3));
    EXPECT_TRUE(toolbar->isMediaPlaying());

    // The zoom button takes the media tint and shows the zoom state.
    toolbar->setShouldShowContentModeButton(true);
    toolbar->setBrowserVideoState(BrowserVideoState::zoomed);
    auto* zoom = qobject_cast<WindowToolbarButton*>(toolbar->item("browserContentModeButton"));
    ASSERT_NE(zoom, nullptr);
    EXPECT_TRUE(colorNear(iconColor(zoom), QColor("#65D36E"), 3));
    EXPECT_EQ(zoom->toolTip(), "Exit Zoom Video");
    // The button combines two independent states: toggled comes from the zoom, playing from the
    // media. Together they select the playing fill as background.
    EXPECT_EQ(zoom->buttonState(), WindowToolbarButtonState::toggled);
    EXPECT_EQ(zoom->mediaState(), WindowToolbarButtonMediaState::playing);
    EXPECT_TRUE(colorNear(zoom->look().background, style::toolbarButton::standard().playingFill));
    saveGrab("browser-media-playing-zoomed");

    toolbar->setBrowserVideoState(BrowserVideoState::normal);
    zoom = qobject_cast<WindowToolbarButton*>(toolbar->item("browserContentModeButton"));
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->toolTip(), "Zoom Video");
    EXPECT_EQ(zoom->buttonState(), WindowToolbarButtonState::normal);

    // The zoom button was switched on separately, yet it goes as well, in line with the rule that
    // it needs the media button.
    toolbar->updateMediaState(ContentViewerVideoState::noVideo());
    EXPECT_EQ(toolbar->item("chromeMediaButton"), nullptr);
    EXPECT_EQ(toolbar->item("browserContentModeButton"), nullptr);
}

TEST_F(ToolbarFixture, aHiddenToolbarIgnoresModes)
{
    toolbar->update(ToolbarMode::browser(true));
    const QPointer<QToolBar> shown = toolbar->toolbar();
    toolbar->setToolbarStatus(ToolbarStatus::hidden);

    toolbar->update(ToolbarMode::videoPlayer(true));
    toolbar->update(ToolbarMode::homePage());

    // Two updates later the mode is unchanged, so requests made while hidden are dropped and not
    // just left undrawn. A caller has to send the mode again after showing the toolbar, as happens
    // below.
    EXPECT_EQ(toolbar->mode(), ToolbarMode::browser(true));
    EXPECT_EQ(toolbar->toolbar(), shown.data());
    // Home page mode would have deleted this toolbar, so the pointer being set shows that the
    // request had no effect.
    EXPECT_TRUE(shown);

    toolbar->setToolbarStatus(ToolbarStatus::shown);
    toolbar->update(ToolbarMode::videoPlayer(true));
    EXPECT_EQ(toolbar->mode(), ToolbarMode::videoPlayer(true));
    EXPECT_FALSE(toolbar->itemIdentifiers().contains("forwardButton"));
    EXPECT_FALSE(toolbar->itemIdentifiers().contains("reloadButton"));
}

TEST_F(ToolbarFixture, itemsCarryTheirLookAndTheirActions)
{
    // click() does nothing on a disabled button. Forward is already available in the stub, back is
    // not.
    navigationHandler.canGoBack = true;
    toolbar->setShouldShowChromeMediaButton(true);
    toolbar->update(ToolbarMode::browser(true));

    struct Case {
        QString identifier;
        QSize size;
        QString toolTip;
        Kind kind;
        // Whether the action hands the clicked button on to the delegate. Back, forward and reload
        // pass null.
        bool carriesSender;
    };
    const Case cases[] = {
        {"backButton", {20, 24}, "Show Previous Page", Kind::back, false},
        {"forwardButton", {20, 24}, "Show Next Page", Kind::forward, false},
        {"reloadButton", {24, 24}, "Reload this Page", Kind::reload, false},
        {"siteSelectorButton", {24, 24}, "Channel Selector", Kind::siteSelector, true},
        {"moreActionsButton", {24, 24}, "Additional Actions", Kind::moreActions, true},
        {"chromeMediaButton", {32, 24}, "Media Controls", Kind::chromeMedia, true},
        {"contentSettingsButton", {34, 24}, "Filters", Kind::contentSettings, true},
        {"pipButton", {34, 24}, "Enter PiP", Kind::pip, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier.toStdString());
        auto* button = qobject_cast<QAbstractButton*>(toolbar->item(c.identifier));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->size(), c.size);
        EXPECT_EQ(button->toolTip(), c.toolTip);
        EXPECT_FALSE(button->icon().isNull());
        // The tag is what itemSelected() goes by, so it has to equal the numeric value of the
        // kind.
        EXPECT_EQ(button->property("tag").toInt(), int(c.kind));
        // The media button is left out because its tint follows the media state.
        if (c.identifier != "chromeMediaButton") {
            EXPECT_TRUE(colorNear(iconColor(button), AppWindowToolbarController::defaultTintColor(), 3));
        }
        delegate.actions.clear();
        // The delegate is called before click() returns, so the record can be read without running
        // the queue.
        button->click();
        ASSERT_EQ(delegate.actions.size(), 1u);
        EXPECT_EQ(delegate.actions[0].first, c.kind);
        EXPECT_EQ(delegate.actions[0].second, c.carriesSender ? button : nullptr);
    }

    auto* field = qobject_cast<AddressFieldButton*>(toolbar->item("addressField"));
    ASSERT_NE(field, nullptr);
    delegate.actions.clear();
    field->click();
    ASSERT_EQ(delegate.actions.size(), 1u);
    EXPECT_EQ(delegate.actions[0].first, Kind::addressField);
    EXPECT_EQ(delegate.actions[0].second, field);

    // A tag outside the table is nobody's.
    delegate.actions.clear();
    // Calls itemSelected() directly with a real button whose tag was overwritten. The delegate
    // must not be called, instead of getting an action of some default kind.
    for (int tag : {8, 13, -1}) {
        auto* stray = qobject_cast<QAbstractButton*>(toolbar->item("pipButton"));
        stray->setProperty("tag", tag);
        toolbar->itemSelected(stray);
    }
    EXPECT_TRUE(delegate.actions.empty());
}

TEST_F(ToolbarFixture, theAddressFieldStretchesAroundItsPreferredWidth)
{
    const Navigation site = Navigation::site(*Url::fromString("https://www.netflix.com/browse"));
    // The site is chosen before the toolbar exists and no title is passed to it, so the field has
    // to get its text from the delegate's site service while it is built.
    siteService.setSelectedNavigation(site, std::nullopt, siteService.activeTab());
    toolbar->update(ToolbarMode::browser(true));
    auto* field = qobject_cast<AddressFieldButton*>(toolbar->item("addressField"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), site.displayName());
    EXPECT_EQ(field->sizeHint(), QSize(320, 24));
    EXPECT_EQ(field->minimumWidth(), 96);
    EXPECT_EQ(field->maximumWidth(), 400);
    EXPECT_TRUE(colorNear(field->look().background, QColor(255, 255, 255, 77)));
    EXPECT_EQ(field->look().cornerRadius, 4);

    // Wide windows leave it at its preferred width; narrow ones squeeze it, down to 96.
    for (int windowWidth : {1600, 1000, 560, 300}) {
        SCOPED_TRACE(windowWidth);
        window->resize(windowWidth, 160);
        // The order matters: the window's layout first gives the toolbar its new width, and the
        // toolbar's own layout then divides it among the items.
        window->layout()->activate();
        toolbar->toolbar()->layout()->activate();
        test::runMainQueue();
        if (windowWidth >= 1000) {
            EXPECT_EQ(field->width(), 320);
        }
        EXPECT_LE(field->width(), 320);
        EXPECT_GE(field->width(), 96);
    }

    toolbar->setAddressFieldTitle("Select Site");
    EXPECT_EQ(field->text(), "Select Site");
}

TEST_F(ToolbarFixture, theProgressBarLiesAlongTheFieldAndOutlivesRebuilds)
{
    siteService.setSelectedNavigation(Navigation::site(*Url::fromString("https://www.netflix.com/browse")), std::nullopt,
                                      siteService.activeTab());
    toolbar->update(ToolbarMode::browser(true));
    // The same pointer is used to the end of the test, so one bar has to survive the changes that
    // follow. It stays hidden until a progress value arrives.
    ProgressIndicatorView* progress = toolbar->progressIndicator();
    EXPECT_TRUE(progress->isHidden());

    toolbar->setProgress(40);
    EXPECT_FALSE(progress->isHidden());
    // The toolbar takes a percentage and the bar a fraction, so 40 becomes 0.4.
    EXPECT_DOUBLE_EQ(progress->progress(), 0.4);
    auto* field = toolbar->item("addressField");
    ASSERT_EQ(progress->parentWidget(), field);
    // Two pixels high along the bottom edge and as wide as the field. For a field 24 high it
    // starts at y = 22.
    EXPECT_EQ(progress->geometry(), QRect(0, field->height() - 2, field->width(), 2));
    // The bar grows over 0.3 s.
    EXPECT_TRUE(test::runMainQueueUntil([&] { return progress->progressRect().width() > 0; }));
    // Longer than the animation, so the picture shows the bar at its full length for this value.
    test::runMainQueueFor(400);
    saveGrab("browser-loading");

    toolbar->setShouldShowChromeMediaButton(true);
    EXPECT_EQ(toolbar->progressIndicator(), progress);
    // Whichever field the toolbar has after the change must be the bar's parent, and a visible bar
    // must still be visible.
    EXPECT_EQ(progress->parentWidget(), toolbar->item("addressField"));
    EXPECT_FALSE(progress->isHidden());

    // With no toolbar it is kept aside, never shown as a window of its own.
    toolbar->update(ToolbarMode::homePage());
    // Qt deletes children along with their parent, so the bar has to be moved out of the field
    // before the toolbar goes.
    EXPECT_EQ(toolbar->progressIndicator(), progress);
    // A new value normally shows the bar. Here there is no field to show it in, and a widget shown
    // without a parent would open as a separate window.
    toolbar->setProgress(60);
    EXPECT_FALSE(progress->isWindow());
    EXPECT_FALSE(progress->isVisible());
}

TEST_F(ToolbarFixture, navigationButtonsFollowTheContent)
{
    toolbar->update(ToolbarMode::browser(true));
    // No separate refresh was asked for: update() itself takes the enabled states from the
    // delegate's handler.
    EXPECT_FALSE(toolbar->item("backButton")->isEnabled());
    EXPECT_TRUE(toolbar->item("forwardButton")->isEnabled());

    navigationHandler.canGoBack = true;
    navigationHandler.canGoForward = false;
    // The handler sends no notice of its changes, so the buttons keep their old state until this
    // call reads both answers again.
    toolbar->updateNavigationButtons();
    EXPECT_TRUE(toolbar->item("backButton")->isEnabled());
    EXPECT_FALSE(toolbar->item("forwardButton")->isEnabled());

    // A missing link leaves them as they are.
    delegate.navigationHandler = nullptr;
    // The handler that was taken away now says no. If the controller still used it, the button
    // would turn off, so staying enabled shows that nothing was read.
    navigationHandler.canGoBack = false;
    toolbar->updateNavigationButtons();
    EXPECT_TRUE(toolbar->item("backButton")->isEnabled());
}

TEST_F(ToolbarFixture, thePictureInPictureImageCanBeReset)
{
    toolbar->update(ToolbarMode::browser(true));
    auto* pip = qobject_cast<QAbstractButton*>(toolbar->item("pipButton"));
    ASSERT_NE(pip, nullptr);
    // A copy of the pixels, taken now because the reset replaces the icon on this same button.
    const QImage before = pip->icon().pixmap(pip->iconSize()).toImage();

    toolbar->resetPIPButtonImage();

    const QImage after = pip->icon().pixmap(pip->iconSize()).toImage();
    EXPECT_FALSE(after.isNull());
    EXPECT_NE(before, after);
    // The new image has to pass through the same tinting as the one it replaces.
    EXPECT_TRUE(colorNear(iconColor(pip), AppWindowToolbarController::defaultTintColor(), 3));
}

TEST_F(ToolbarFixture, followsTheProductionFlagAndSaysSo)
{
    // Set before the toolbar is first built, so it starts without the site selector.
    flags->inProduction = false;
    toolbar->update(ToolbarMode::browser(true));
    EXPECT_EQ(toolbar->item("siteSelectorButton"), nullptr);

    QStringList lines;
    {
        // The inner scope ends the capture right after the switch, so just the lines it caused are
        // collected.
        platform::ScopedLogSink sink(platform::ScopedLogSink::Channel::standardOutput,
                                     [&](const QString& line) { lines.append(line); });
        flags->switchProduction(true);
    }
    EXPECT_EQ(lines, QStringList{R"([FeatureFlagsService] changes: Optional(["inProductionMode"]) true)"});
    EXPECT_TRUE(toolbar->inProductionMode());
    // There was no update() after the switch, so the notification alone has to bring the missing
    // item in.
    EXPECT_NE(toolbar->item("siteSelectorButton"), nullptr);

    // A controller that is gone hears nothing more.
    toolbar.reset();
    lines.clear();
    platform::ScopedLogSink sink(platform::ScopedLogSink::Channel::standardOutput,
                                 [&](const QString& line) { lines.append(line); });
    flags->switchProduction(false);
    EXPECT_TRUE(lines.isEmpty());
}

TEST_F(ToolbarFixture, withoutAWindowNothingIsBuilt)
{
    // Taken away after the controller was built with it, so the controller has to look for the
    // window again at update time.
    windowController.setWindow(nullptr);
    toolbar->update(ToolbarMode::browser(true));
    // The mode is remembered even though there is no toolbar to apply it to.
    EXPECT_EQ(toolbar->mode(), ToolbarMode::browser(true));
    EXPECT_EQ(toolbar->toolbar(), nullptr);
    // These calls have no result to compare. The test passes if they cope with a missing toolbar
    // and return.
    toolbar->setAddressFieldTitle("x");
    toolbar->resetPIPButtonImage();
    toolbar->updateNavigationButtons();
}

} // namespace

// A screen reader's user hears each button by a word or two and presses it, the address field
// included, without the pointer.
TEST_F(ToolbarFixture, aScreenReaderHearsEachItemByNameAndPressesIt)
{
    // Makes the back button enabled, so that pressing it through accessibility can lead to an
    // action.
    navigationHandler.canGoBack = true;
    toolbar->setShouldShowChromeMediaButton(true);
    toolbar->update(ToolbarMode::browser(true));
    window->setWindowTitle(QStringLiteral("Home"));
    toolbar->setAddressFieldTitle(QStringLiteral("Example Site"));
    ASSERT_EQ(installedToolbars().size(), 1);
    // The toolbar has to be visible before its accessible tree is examined.
    ASSERT_TRUE(QTest::qWaitFor([&] { return installedToolbars()[0]->isVisible(); }));

    const test::AccessibilityFaults faults = test::accessibilityFaults(window);
    EXPECT_TRUE(faults.none()) << faults.report().toStdString();

    struct Case {
        QString name;
        Kind kind;
        // For the buttons this is the tool tip; for the address field it is the current title, so
        // the name stays "Address" whichever site is shown.
        QString description;
    };
    const Case cases[] = {
        {"Back", Kind::back, "Show Previous Page"},
        {"Forward", Kind::forward, "Show Next Page"},
        {"Reload", Kind::reload, "Reload this Page"},
        {"Channels", Kind::siteSelector, "Channel Selector"},
        {"Filters", Kind::contentSettings, "Filters"},
        {"Picture in Picture", Kind::pip, "Enter PiP"},
        {"More Actions", Kind::moreActions, "Additional Actions"},
        {"Media Controls", Kind::chromeMedia, "Media Controls"},
        {"Address", Kind::addressField, "Example Site"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // The role is part of the search, so the address field has to present itself as a push
        // button just like the others.
        const auto node = test::findAccessible(window, c.name, QAccessible::PushButton);
        ASSERT_TRUE(node);
        EXPECT_EQ(node->description, c.description);
        delegate.actions.clear();
        EXPECT_TRUE(test::pressAccessible(*node));
        // The press may take effect through the event loop, so the test waits for the action
        // instead of reading it at once.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !delegate.actions.empty(); }));
        EXPECT_EQ(delegate.actions[0].first, c.kind);
    }
}
