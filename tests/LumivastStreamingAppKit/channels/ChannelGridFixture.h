/*
 * Runs the channels page for tests on a real channel store in a temporary folder. A test stores
 * channels first, then calls start(), which builds the page through its coordinator and, when
 * shown, waits until the host window is up and laid out. Tests then look up tiles by index, send
 * mouse events to the host window at points mapped from those tiles, and read back the tile names,
 * the stored names and the calls the container recorded. The helpers that reach the page go
 * through the coordinator, so they need start() to have run.
 */
#pragma once

#include "../core/persistence/PersistenceTestSupport.h"
#include "../widgets/ControlEvents.h"
#include "LumivastStreamingAppKit/channels/ChannelSelectorCollectionViewItem.h"
#include "LumivastStreamingAppKit/channels/ChannelSelectorViewController.h"
#include "LumivastStreamingAppKit/channels/ChannelSelectorViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/core/persistence/RealmPersistenceService.h"
#include "LumivastStreamingAppKit/platform/windowing/TabViewController.h"
#include "LumivastStreamingAppKit/widgets/CustomKeyEventColletionView.h"
#include "LumivastStreamingAppKit/widgets/ImageView.h"
#include "LumivastStreamingAppKit/widgets/Router.h"
#include "support/EventLoop.h"
#include "support/TestArtifacts.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

namespace channel_grid_test {

using namespace lumivast;

// The selector's page container, as the channels page's coordinator sees it.
class RecordingContainer : public ChannelSelectorControllerCoordinatorDelegate {
public:
    // Holds the calls in the order they came, so one comparison checks both what was asked for and
    // that nothing else was.
    QStringList calls;
    // Counted apart from calls, so that size reports cannot upset a test that compares the whole
    // list.
    int sizeChanges = 0;

    void dismissChannelSelector() override { calls << "close"; }
    void showEmptyChannelEditor() override { calls << "empty editor"; }
    void showChannelEditor(const Channel& channel) override { calls << "editor " + channel.name; }
    void contentSizeDidChange() override { ++sizeChanges; }
};

// Stands in for the selector's window until it exists: the page container (a plain tab
// controller) and the keys that reach the window.
class SelectorHost : public QWidget {
public:
    SelectorHost()
    {
        // The tab controller exists by now although it is declared further down: default member
        // initialisers run before the constructor body.
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(tabs);
        QPalette dark = palette();
        dark.setColor(QPalette::Window, QColor(38, 38, 38));
        setPalette(dark);
        setAutoFillBackground(true);
    }

    // Parented to the host, which therefore deletes it; nothing else may.
    platform::TabViewController* tabs = new platform::TabViewController(this);
    QList<int> keys;

protected:
    // Qt passes a key event up to the parent when the focused child ignores it, so a key the grid
    // handles does not show up here.
    void keyPressEvent(QKeyEvent* event) override { keys << event->key(); }
};

// The channels page over a real channel store, installed in a plain tab controller by its
// coordinator, which reports to a recording page container.
class ChannelGridTest : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running. The store object has already been
    // constructed with its path by then, since members are initialised before SetUp.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    void store(const QList<Channel>& channels)
    {
        for (const Channel& channel : channels)
            persistence->save(channel);
    }

    void storeNamed(int count)
    {
        // A count of 3 stores c0, c1 and c2, which become tiles 0 to 2 when the store was empty.
        for (int i = 0; i < count; ++i)
            persistence->save(persistence_test::customChannel(QString("c%1").arg(i), i, QString("https://site%1.example/").arg(i)));
    }

    // Builds and starts the page; shows its host when asked.
    void start(bool shown = true)
    {
        // A fixed size keeps the tile layout, and with it fixed window points such as (5, 5), the
        // same from run to run.
        host->resize(700, 520);
        auto factory = std::make_shared<LVChannelSelectorControllerFactory>(
            ViewControllerDisplayContext::tabViewController(host->tabs), persistence, navigation, router, editMode);
        coordinator = std::make_shared<ChannelSelectorViewControllerCoordinator>(factory);
        // Set before start(), so that calls made while the page starts are recorded too.
        coordinator->setDelegate(container.weakReference());
        coordinator->start();
        if (shown) {
            host->show();
            // A failed ASSERT returns from start() and not from the test that called it; the test
            // goes on with its next line.
            ASSERT_TRUE(test::runMainQueueUntil([&] { return host->windowHandle() && host->isVisible() && page()->isVisible(); }));
            // The window system's own pointer enters the new window where it happens to be:
            // that enter comes first, not after the test's pointer moves.
            QCoreApplication::processEvents();
            // Tile positions must be final before a test maps a tile's centre into the window.
            grid()->layoutIfNeeded();
        }
    }

    ChannelSelectorViewController* page() const { return coordinator->channelSelectorViewController(); }
    CustomKeyEventColletionView* grid() const { return page()->channelSelectorCollectionView(); }
    ChannelSelectorCollectionViewItem* tile(int item) const
    {
        // Null when the grid has no tile at that index or the item there is of another class.
        return qobject_cast<ChannelSelectorCollectionViewItem*>(grid()->itemAtIndexPath({0, item}));
    }
    // The add tile is counted: three stored channels give 4, with the add tile at index 3.
    int tileCount() const { return grid()->numberOfItemsInSection(0); }
    QStringList tileNames() const
    {
        QStringList names;
        // A missing tile gives "?", so the list keeps its length and a failed comparison shows
        // where the gap is.
        for (int item = 0; item < tileCount(); ++item)
            names << (tile(item) ? tile(item)->nameLabel()->text() : QString("?"));
        return names;
    }
    QStringList storedNames() const { return persistence_test::namesOf(persistence->getChannels()); }

    // Where a tile's point is in the host window.
    QPoint inHost(int item, QPoint inTile) const { return tile(item)->mapTo(host.get(), inTile); }
    QPoint centreInHost(int item) const { return inHost(item, tile(item)->rect().center()); }

    void pointAt(int item) { test::mouseInWindow(host.get(), QEvent::MouseMove, centreInHost(item)); }
    void pointAt(QPoint inWindow) { test::mouseInWindow(host.get(), QEvent::MouseMove, inWindow); }
    // Hover, press and release over a tile, as a user's click.
    void click(int item)
    {
        // Taken once, so that the press and the release land on the same point even if the hover
        // changes the tile.
        const QPoint at = centreInHost(item);
        test::mouseInWindow(host.get(), QEvent::MouseMove, at);
        test::mouseInWindow(host.get(), QEvent::MouseButtonPress, at, Qt::LeftButton);
        test::mouseInWindow(host.get(), QEvent::MouseButtonRelease, at, Qt::LeftButton);
    }
    bool waitForActionButton(int item, int timeoutMs = 3000)
    {
        // The tile is looked up again on each pass, because the grid may have replaced it since
        // the last one.
        return test::runMainQueueUntil([&] { return tile(item) && tile(item)->channelActionButton()->isVisible(); }, timeoutMs);
    }
    bool waitForIcons()
    {
        return test::runMainQueueUntil([&] {
            // Stops before the last tile, the add tile: with 6 tiles it looks at 0 to 4. Tiles
            // that are missing or whose channel has no icon bytes do not hold up the wait, so a
            // test that needs a certain tile must check for it.
            for (int item = 0; item + 1 < tileCount(); ++item) {
                if (tile(item) && tile(item)->viewModel() && tile(item)->viewModel()->channel().asChannel()->iconImage
                    && !tile(item)->iconImageView()->image())
                    return false;
            }
            return true;
        });
    }
    void savepicture(const QString& name)
    {
        // Pending layout is applied first, so the picture shows the grid as it now stands. A
        // failed save fails the test but lets it continue.
        grid()->layoutIfNeeded();
        EXPECT_TRUE(host->grab().save(QDir(test::testArtifactsFolder("channels")).filePath(name)));
    }

    // Member order matters from here on. The store needs the folder's path and the router needs
    // the host's tabs, so each is declared after what it uses. Destruction runs backwards: the
    // test's hold on the coordinator goes first, and the folder is removed last.
    QTemporaryDir folder;
    std::shared_ptr<RealmPersistenceService> persistence =
        std::make_shared<RealmPersistenceService>(folder.filePath("Lumivast Streaming/default.realm"));
    std::shared_ptr<BaseNavigationService> navigation = std::make_shared<BaseNavigationService>();
    platform::Property<EditMode> editMode{EditMode::off};
    std::unique_ptr<SelectorHost> host = std::make_unique<SelectorHost>();
    std::shared_ptr<Router> router = std::make_shared<Router>(host->tabs);
    RecordingContainer container;
    std::shared_ptr<ChannelSelectorViewControllerCoordinator> coordinator;
};

} // namespace channel_grid_test
