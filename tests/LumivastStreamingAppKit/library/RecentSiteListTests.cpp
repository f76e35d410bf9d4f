/*
 * Checks the widgets and view models that list recently visited sites, and the tile that stands
 * for a site. The fixture plays the part of the page: its rebuild() turns the stored history into
 * rows, and it is also the list model's refresh callback. A deletion therefore travels from a
 * cell's menu through its view model to the list and the store, and comes back as a fresh set of
 * rows. Cell pointers taken before such a refresh are dead afterwards.
 */
#include "LumivastStreamingAppKit/library/RecentSiteList.h"

#include "UserItemsFixture.h"

#include "../widgets/ControlEvents.h"
#include "LumivastStreamingAppKit/widgets/LayerView.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"
#include "support/EventLoop.h"
#include "support/TestArtifacts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using namespace lumivast;

namespace {

// Without an address the entry gets a local navigation to a blank page instead of a site one,
// which is how the tests make a visit that has no address to show. An address that is given must
// parse, because the parsed value is taken unchecked.
HistoryEntry entryFor(const std::optional<QString>& address)
{
    return HistoryEntry{address ? Navigation::site(platform::Url::fromString(*address).value())
                                : Navigation::local(platform::Url::fromString("about:blank").value()),
                        QDateTime::currentDateTime(), QUuid::createUuid(), QString()};
}

// A small host list, as a page of the selector would make one: a row and a cell per visit.
class RecentSiteListTest : public test::UserItemsFixture {
protected:
    // The base SetUp goes first because it registers the services in the container that rebuild()
    // hands to the cells.
    void SetUp() override
    {
        UserItemsFixture::SetUp();
        list->refresh = [this] { rebuild(); };
        QPalette palette = host->palette();
        palette.setColor(QPalette::Window, QColor(0x26, 0x26, 0x26));
        host->setPalette(palette);
        host->setAutoFillBackground(true);
        new QVBoxLayout(host.get());
        host->layout()->setContentsMargins(0, 0, 0, 0);
        host->layout()->setSpacing(0);
        host->resize(260, 120);
        host->show();
        // The tests ask for isVisible() and grab pixels, so SetUp waits until the window system
        // has really exposed the host; show() alone only requests it.
        ASSERT_TRUE(test::runMainQueueUntil([&] { return host->windowHandle() && host->windowHandle()->isExposed(); }));
    }

    // Rows are deleted at once rather than later, so the layout and the host hold only current
    // rows when this returns.
    void rebuild()
    {
        ++refreshes;
        // takeAt() hands over the layout item but not its widget, so both are deleted here; it
        // returns null once the layout is empty, which ends the loop.
        while (QLayoutItem* item = host->layout()->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        cells.clear();
        for (const HistoryEntry& entry : BaseSiteService::loadHistoryEntries(defaults, *container)) {
            auto* row = new RecentSiteCellTableRowView(host.get());
            row->setFixedHeight(26);
            auto* cell = new RecentSiteCellView(row);
            auto* rowLayout = new QVBoxLayout(row);
            rowLayout->setContentsMargins(0, 0, 0, 0);
            rowLayout->addWidget(cell);
            // The cell's view model receives only a weak reference to the list, so rows on screen
            // do not keep a discarded list alive.
            cell->setObjectValue(std::make_shared<RecentSiteCellViewModel>(entry, list->weakReference(), container));
            host->layout()->addWidget(row);
            row->show();
            cells << cell;
        }
        host->layout()->activate();
    }

    // Works because rebuild() creates each cell as a direct child of its row; a widget put between
    // them would make the cast return null.
    RecentSiteCellTableRowView* rowOf(RecentSiteCellView* cell) const { return qobject_cast<RecentSiteCellTableRowView*>(cell->parentWidget()); }

    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
    std::unique_ptr<RecentSiteSelectorViewModel> list = std::make_unique<RecentSiteSelectorViewModel>();
    QList<RecentSiteCellView*> cells;
    int refreshes = 0;
};

} // namespace

// A web address is cut down to its host, so the first case loses its path and query. A file
// address has no host and is shown whole, and an entry without a site address falls back to
// dashes.
TEST(RecentSiteCellViewModel, showsTheHostElseTheAddressElseDashes)
{
    const struct {
        std::optional<QString> address;
        QString text;
    } cases[] = {
        {QString("https://www.site.example/watch?v=1"), "www.site.example"},
        {QString("file:///home/me/film.mkv"), "file:///home/me/film.mkv"},
        {std::nullopt, "----"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.text.toStdString());
        // The text depends on the entry alone, so neither a list nor a container is passed.
        EXPECT_EQ(RecentSiteCellViewModel(entryFor(row.address), {}).urlText(), row.text);
    }
}

// Selection by itself paints nothing: it only changes the colour of a row that is hovered or has
// its menu open. Among unselected rows the menu colour beats the hover colour.
TEST(RecentSiteCellTableRowView, paintsTheMenuOrHoverHighlightSelectedOrNot)
{
    const style::RecentSitesStyle& look = style::recentSites();
    ASSERT_LT(look.rowHover.alphaF(), look.rowSelected.alphaF()) << "a hovered row is painted fainter than a selected one";
    const struct {
        const char* name;
        bool menu, hover, selected;
        std::optional<QColor> colour;
    } cases[] = {
        {"plain", false, false, false, std::nullopt},
        {"plain selected", false, false, true, std::nullopt},
        {"hovered", false, true, false, look.rowHover},
        {"hovered selected", false, true, true, look.rowSelected},
        {"menu open wins over hover", true, true, false, look.rowMenu},
        {"menu open selected", true, false, true, look.rowSelected},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        RecentSiteCellTableRowView view;
        view.setShowingMenu(row.menu);
        view.setHiglighted(row.hover);
        view.setSelected(row.selected);
        EXPECT_EQ(view.highlightColor(), row.colour);
    }
}

// Follows one cell through hover, right click, menu close and leave. Delete is never triggered, so
// no refresh runs and the cell pointer stays valid to the end.
TEST_F(RecentSiteListTest, hoverShowsTheDeleteButtonAndTheMenuPaintsItsRowUntilItCloses)
{
    storeHistory({{"https://one.example/", QDateTime::currentDateTime(), ""}, {"https://two.example/", QDateTime::currentDateTime(), ""}});
    rebuild();
    ASSERT_EQ(cells.size(), 2);
    RecentSiteCellView* cell = cells[0];
    EXPECT_EQ(cell->urlLabel()->text(), "one.example");
    EXPECT_TRUE(cell->deleteButton()->isHidden());

    test::enter(cell);
    EXPECT_TRUE(cell->deleteButton()->isVisible());
    EXPECT_TRUE(rowOf(cell)->isHiglighted());
    EXPECT_TRUE(host->grab().save(QDir(test::testArtifactsFolder("library")).filePath("recent-site-cell-hovered.png")));

    // A cell given its value again still opens one menu per right click.
    cell->setObjectValue(cell->viewModel());
    cell->handleRightClick();
    cell->handleRightClick();
    ASSERT_TRUE(cell->shownMenu());
    int shownMenus = 0;
    // Only visible menus count, since a menu that was replaced may still be a child of the cell.
    for (QMenu* menu : cell->findChildren<QMenu*>())
        shownMenus += menu->isVisible() ? 1 : 0;
    EXPECT_EQ(shownMenus, 1);
    EXPECT_EQ(cell->shownMenu()->title(), "RightClickMenu");
    ASSERT_EQ(cell->shownMenu()->actions().size(), 1);
    EXPECT_EQ(cell->shownMenu()->actions()[0]->text(), "Delete");
    EXPECT_TRUE(rowOf(cell)->isShowingMenu());
    const QImage withMenu = host->grab().toImage();
    EXPECT_TRUE(withMenu.save(QDir(test::testArtifactsFolder("library")).filePath("recent-site-cell-menu.png")));
    // The row under its open menu is its own blue (0.11, 0.396, 0.812), drawn to its left edge.
    const QPoint rowEdge = rowOf(cell)->mapTo(host.get(), QPoint(1, rowOf(cell)->height() / 2));
    EXPECT_TRUE(test::colorNear(withMenu.pixelColor(rowEdge), QColor(28, 101, 207)));

    // The row must drop its menu state during close() itself, as no event loop runs before the
    // next check.
    cell->shownMenu()->close();
    EXPECT_FALSE(rowOf(cell)->isShowingMenu());
    test::leave(cell);
    EXPECT_TRUE(cell->deleteButton()->isHidden());
    EXPECT_FALSE(rowOf(cell)->isHiglighted());
}

TEST_F(RecentSiteListTest, deletingRemovesTheVisitAndRefreshesTheListButNotOnceTheListIsGone)
{
    storeHistory({{"https://one.example/", QDateTime::currentDateTime(), ""}, {"https://two.example/", QDateTime::currentDateTime(), ""}});
    rebuild();
    // The direct rebuild() above already counted as one refresh.
    refreshes = 0;
    cells[0]->handleRightClick();
    // Triggering the action runs the whole chain synchronously: the visit leaves the store,
    // refresh calls rebuild(), and cells is filled again. From here cells[0] is the row of
    // two.example.
    cells[0]->shownMenu()->actions()[0]->trigger();
    EXPECT_EQ(storedAddresses(), QStringList{"https://two.example/"});
    EXPECT_EQ(refreshes, 1);
    ASSERT_EQ(cells.size(), 1);

    // The shared pointer keeps the view model usable while the list goes away, leaving its weak
    // reference empty. deleteEntry() then has no list to go through and must leave the store as it
    // is.
    const std::shared_ptr<RecentSiteCellViewModel> orphan = cells[0]->viewModel();
    list.reset();
    orphan->deleteEntry();
    EXPECT_EQ(storedAddresses(), QStringList{"https://two.example/"}) << "a cell of a list that is gone deletes nothing";
}

TEST(SiteSelectorCollectionViewItem, startsDarkGreyAndForgetsItsNameOnReuse)
{
    const QColor darkGray = style::recentSites().siteTile.resting;
    SiteSelectorCollectionViewItem tile;
    tile.resize(100, 100);
    tile.nameLabel()->setText("Site");
    EXPECT_TRUE(test::colorNear(tile.backgroundView()->backgroundColor(), darkGray));
    // A recycled tile would otherwise show the previous site's name until a new one is set.
    tile.prepareForReuse();
    EXPECT_TRUE(tile.nameLabel()->text().isEmpty());
}
