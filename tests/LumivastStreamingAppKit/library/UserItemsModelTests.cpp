/*
 * Tests the model of the page that shows recent visits in section 0 and saved titles in section 1.
 * The real services feed the model, and the fixture records what comes out: section reloads,
 * batches of row changes, and calls to the delegate. A section with nothing to show holds a
 * message instead of rows, so passing between message and rows is a section reload, while changes
 * among saved titles arrive as batches. Recent visits are always rebuilt as a whole section.
 */
#include "LumivastStreamingAppKit/library/UserItemsViewControllerViewModel.h"

#include "UserItemsFixture.h"

#include <gtest/gtest.h>

using namespace lumivast;
using platform::IndexPath;

namespace {

// Writes each call down as a line of text, so that one comparison checks which calls came, with
// what, and in which order.
class RecordingDelegate : public UserItemsViewControllerViewModelDelegate {
public:
    void showMediaDetail(const SavedMediaItem& item) override { calls << "detail " + item.title; }
    void showAllRecentHistory() override { calls << "all history"; }
    void openHistoryEntry(const HistoryEntry& entry) override { calls << "open " + entry.navigation.url()->absoluteString(); }
    QStringList calls;
};

// What a section shows, as one line per row.
QStringList rowsOf(const UserItemsSection& section)
{
    QStringList rows;
    // The content is one of three kinds, and the accessor of a kind it does not hold returns null;
    // when the first two do, the message is left.
    if (const QList<RecentsItem>* recents = section.content.recents()) {
        // The action row is told apart first because it stands for no visit, and its entry must
        // not be followed.
        for (const RecentsItem& item : *recents)
            rows << (item.isAction() ? QStringLiteral("See all...") : item.entry->navigation.url()->absoluteString());
    } else if (const QList<SavedMediaItem>* saved = section.content.savedMedia()) {
        for (const SavedMediaItem& item : *saved)
            rows << item.title;
    } else {
        rows << "message: " + section.content.message()->text;
    }
    return rows;
}

// Applies a batch to the list it was made from.
QStringList applied(QStringList list, const platform::ListDifference& difference, const QStringList& finalList)
{
    // Deletions and move sources leave by old index; insertions and move targets land by new
    // index, as a grid applies them.
    QList<std::optional<QString>> result(finalList.size());
    // With Film 1 shown and Film 2 saved, the batch inserts index 0: slot 0 gets Film 2 from the
    // final list, and Film 1, which stays, fills slot 1.
    QList<int> leaving = difference.deletions;
    for (const auto& [from, to] : difference.moves) {
        leaving << from;
        result[to] = list[from];
    }
    // A batch carries only indexes, so the text of a new row has to be looked up in the final
    // list.
    for (int index : difference.insertions)
        result[index] = finalList[index];
    QStringList staying;
    for (int i = 0; i < list.size(); ++i) {
        if (!leaving.contains(i))
            staying << list[i];
    }
    QStringList out;
    // Slots still empty take the staying rows in their old order. This needs as many staying rows
    // as empty slots, and a row that changed places without being reported as a move shows up as a
    // wrong result.
    for (const std::optional<QString>& slot : result)
        out << (slot ? *slot : staying.takeFirst());
    return out;
}

class UserItemsModelTest : public test::UserItemsFixture {
protected:
    // The observers are attached once the model exists. Tests that count changes clear the lists
    // first, so that nothing from the setup is counted.
    std::shared_ptr<UserItemsViewControllerViewModel> makeModel()
    {
        auto model = std::make_shared<UserItemsViewControllerViewModel>(persistence, site, container);
        model->setDelegate(delegate.weakReference());
        disposeBag.add(model->sectionDidChange().observe([this](const QList<int>& sections) { reloads << sections; }));
        disposeBag.add(model->batchUpdates().observe([this](const UserItemsBatchUpdate& batch) { batches << batch; }));
        return model;
    }

    RecordingDelegate delegate;
    QList<QList<int>> reloads;
    QList<UserItemsBatchUpdate> batches;
    // Declared last and so destroyed first, which ends the subscriptions before the lists their
    // callbacks write to are gone.
    platform::DisposeBag disposeBag;
};

} // namespace

TEST_F(UserItemsModelTest, buildsRecentAndSavedWithTheirMessagesWhenEmpty)
{
    const QDateTime now = QDateTime::currentDateTime();
    QList<test::Visit> ten;
    // Each visit is a second older than the one before, so site0 is the newest and the expected
    // rows run upwards from it.
    for (int i = 0; i < 10; ++i)
        ten << test::Visit{QStringLiteral("https://site%1.example/").arg(i), now.addSecs(-i), {}};
    // The recent section holds at most four visits and then the action row, so ten visits give
    // five rows. A single visit already brings the action row, but an empty history shows only the
    // message.
    const struct {
        const char* name;
        QList<test::Visit> history;
        QStringList recent;
    } cases[] = {
        {"no history", {}, {"message: Recently played movies will show up here."}},
        {"one visit", {ten[0]}, {"https://site0.example/", "See all..."}},
        {"ten visits: the four newest", ten,
         {"https://site0.example/", "https://site1.example/", "https://site2.example/", "https://site3.example/", "See all..."}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        storeHistory(row.history);
        // A new model for each case, since the history is written directly to the settings and not
        // through the service the model listens to.
        auto model = makeModel();
        ASSERT_EQ(model->sections().size(), 2);
        EXPECT_EQ(model->sections()[0].title, "RECENT");
        EXPECT_EQ(model->sections()[0].iconImageName, "site_selector_recents_icon");
        EXPECT_EQ(model->sections()[1].title, "SAVED");
        EXPECT_EQ(model->sections()[1].iconImageName, "site_selector_saved_media");
        EXPECT_EQ(rowsOf(model->sections()[0]), row.recent);
        EXPECT_EQ(rowsOf(model->sections()[1]), QStringList{"message: Saved movies will show up here."});
    }
}

// Walks the saved section from its message to four titles and back, checking at each step whether
// a reload or a batch is sent.
TEST_F(UserItemsModelTest, savedTitlesNewestFirstAndEveryChangeAsReloadOrOneBatch)
{
    auto model = makeModel();
    reloads.clear();

    save(1);
    EXPECT_EQ(rowsOf(model->sections()[1]), QStringList{"Film 1"});
    EXPECT_EQ(reloads, QList<QList<int>>{{1}}) << "the first title replaces the message: a section reload";
    EXPECT_TRUE(batches.isEmpty());

    QStringList shown = rowsOf(model->sections()[1]);
    for (int number : {2, 3, 4}) {
        save(number);
        SCOPED_TRACE(number);
        // Exactly one batch per save: a grid that applied a second one for the same change would
        // end up with the wrong number of rows.
        ASSERT_EQ(batches.size(), 1);
        EXPECT_EQ(batches[0].section, 1);
        const QStringList now = rowsOf(model->sections()[1]);
        EXPECT_EQ(applied(shown, batches[0].difference, now), now) << "the batch turns the old list into the new";
        shown = now;
        batches.clear();
    }
    EXPECT_EQ(shown, (QStringList{"Film 4", "Film 3", "Film 2", "Film 1"}));

    // The list reads Film 4, 3, 2, 1 at this point, so Film 3 leaves from index 1.
    persistence->deleteSavedMediaItem(test::savedTitle(3));
    ASSERT_EQ(batches.size(), 1);
    EXPECT_EQ(batches[0].difference.deletions, QList<int>{1});
    EXPECT_TRUE(batches[0].difference.insertions.isEmpty());
    batches.clear();

    // Deleting a title that is not saved sends nothing.
    persistence->deleteSavedMediaItem(test::savedTitle(99));
    EXPECT_TRUE(batches.isEmpty());

    reloads.clear();
    // The first two deletions leave titles behind; only the third empties the section, so the last
    // reload is the one that matters.
    for (int number : {4, 2, 1})
        persistence->deleteSavedMediaItem(test::savedTitle(number));
    EXPECT_EQ(rowsOf(model->sections()[1]), QStringList{"message: Saved movies will show up here."});
    EXPECT_EQ(reloads.last(), QList<int>{1}) << "the last title gives way to the message: a section reload";
}

// A title under a known id changes here by being taken out and saved again, and the model reports
// the second step as a plain insertion at the top.
TEST_F(UserItemsModelTest, aChangedTitleOrPosterOfTheSameIdIsNoUpdate)
{
    save(1);
    save(2);
    auto model = makeModel();
    // The same id saved again with another title: removed and saved anew, newest first.
    SavedMediaItem renamed = test::savedTitle(1);
    renamed.title = "Renamed";
    renamed.posterURL = platform::Url::fromString("https://images.example/new.jpg");
    // The list starts as Film 2, Film 1. This toggle removes Film 1, and its batch is dropped, so
    // the one checked below comes from saving the renamed title alone.
    persistence->toggleSaved(test::savedTitle(1));
    batches.clear();
    persistence->toggleSaved(renamed);
    ASSERT_EQ(batches.size(), 1);
    EXPECT_TRUE(batches[0].difference.deletions.isEmpty());
    EXPECT_EQ(batches[0].difference.insertions, QList<int>{0});
    EXPECT_EQ(rowsOf(model->sections()[1]), (QStringList{"Renamed", "Film 2"}));
}

// The model listens to the site service it was given, not to the settings file. A change made
// through that service reloads section 0 at once, and one made elsewhere stays unseen until
// reloadRecents().
TEST_F(UserItemsModelTest, historyChangesOfThePagesOwnSiteServiceRebuildRecentWhole)
{
    const QDateTime now = QDateTime::currentDateTime();
    // Five visits are one more than the section shows, so e.example starts out hidden and moves up
    // into the fourth place when a.example is deleted.
    storeHistory({{"https://a.example/", now, ""}, {"https://b.example/", now.addSecs(-1), ""}, {"https://c.example/", now.addSecs(-2), ""},
                  {"https://d.example/", now.addSecs(-3), ""}, {"https://e.example/", now.addSecs(-4), ""}});
    auto model = makeModel();
    reloads.clear();

    // The row deletes through the page's own service: the page hears it at once.
    std::optional<UserItemsRecentsCollectionViewItemViewModel> first = model->recentsItemViewModel({0, 0});
    ASSERT_TRUE(first);
    first->deleteHistoryEntry();
    EXPECT_EQ(reloads, QList<QList<int>>{{0}});
    EXPECT_EQ(rowsOf(model->sections()[0]),
              (QStringList{"https://b.example/", "https://c.example/", "https://d.example/", "https://e.example/", "See all..."}));

    // Another service instance on the same store: seen at the next rebuild only.
    BaseSiteService other(std::make_shared<BaseContentViewService>(), &defaults, container);
    other.clearHistory();
    // Still four visits and the action row, although the store is already empty.
    EXPECT_EQ(rowsOf(model->sections()[0]).size(), 5);
    model->reloadRecents();
    EXPECT_EQ(rowsOf(model->sections()[0]), QStringList{"message: Recently played movies will show up here."});
}

// A visit's second line is its title or, without one, the full address. The action row has no
// second line and stands for no visit, so deleting through it must change nothing.
TEST_F(UserItemsModelTest, rowsTellTheirTextsAndOnlyVisitsDelete)
{
    storeHistory({{"https://a.example/page", QDateTime::currentDateTime(), "Page A"}, {"https://b.example/x", QDateTime::currentDateTime(), ""}});
    auto model = makeModel();
    const struct {
        const char* name;
        IndexPath path;
        QString primary;
        std::optional<QString> secondary;
    } cases[] = {
        {"titled visit", {0, 0}, "a.example", QString("Page A")},
        {"untitled visit", {0, 1}, "b.example", QString("https://b.example/x")},
        {"see all", {0, 2}, "See all...", std::nullopt},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        std::optional<UserItemsRecentsCollectionViewItemViewModel> cell = model->recentsItemViewModel(row.path);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->secondaryText(), row.secondary);
        EXPECT_FALSE(cell->primaryText().isEmpty());
        bool iconCalled = false;
        QImage icon;
        cell->loadIcon([&](const QImage& image) {
            iconCalled = true;
            icon = image;
        });
        // The action row has nothing to fetch, so its callback has to run before loadIcon()
        // returns, with a null image.
        if (!cell->isHistory()) {
            EXPECT_TRUE(iconCalled);
            EXPECT_TRUE(icon.isNull()) << "the action row has no icon";
        }
    }
    EXPECT_EQ(model->recentsItemViewModel({0, 2})->primaryText(), "See all...");
    model->recentsItemViewModel({0, 2})->deleteHistoryEntry();
    EXPECT_EQ(storedAddresses().size(), 2) << "the action row deletes nothing";
    // Two visits and the action row take indexes 0 to 2, so 3 is the first one past the end and
    // yields no row model.
    EXPECT_FALSE(model->recentsItemViewModel({0, 3}));
    EXPECT_FALSE(model->savedMediaItemViewModel({1, 0})) << "a message row has no tile";
}

// The kind of row decides the delegate call: a visit opens itself, the action row opens the whole
// history, and a saved title opens its detail.
TEST_F(UserItemsModelTest, aClickOpensAVisitTheWholeHistoryOrATitleAndAMessageDoesNothing)
{
    storeHistory({{"https://a.example/", QDateTime::currentDateTime(), ""}});
    save(7);
    auto model = makeModel();
    model->didSelectItem({0, 0});
    model->didSelectItem({0, 1});
    model->didSelectItem({1, 0});
    EXPECT_EQ(delegate.calls, (QStringList{"open https://a.example/", "all history", "detail Film 7"}));

    // Both changes go through the services the model listens to, so the same model now shows
    // messages in the two sections.
    site->clearHistory();
    persistence->deleteSavedMediaItem(test::savedTitle(7));
    delegate.calls.clear();
    model->didSelectItem({0, 0});
    model->didSelectItem({1, 0});
    // There are only sections 0 and 1, so this path must be turned away before any row is looked
    // up.
    model->didSelectItem({5, 0});
    EXPECT_TRUE(delegate.calls.isEmpty()) << "message rows and paths beyond the sections open nothing";
}
