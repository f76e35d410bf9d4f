/*
 * Checks two pieces of grid logic without a widget: what a click asks to select and deselect, and
 * where each item lands after inserts, deletes and moves. Most tests run tables whose rows set up
 * a state, ask one question and compare the answer. For clicks the answer is a request with two
 * lists. A batch first has to be resolved against the old and new counts, and then gives the new
 * place of an old item.
 */
#include "LumivastStreamingAppKit/platform/grid/CollectionViewBatchUpdate.h"
#include "LumivastStreamingAppKit/platform/grid/CollectionViewSelection.h"

#include <gtest/gtest.h>

using lumivast::platform::CollectionViewBatchUpdate;
using lumivast::platform::CollectionViewSelection;
using lumivast::platform::IndexPath;

namespace {

// Gives "0.1 1.0 " for two paths, so a failed comparison prints readable places. The order counts:
// the same paths in another order are unequal.
std::string text(const QList<IndexPath>& paths)
{
    std::string out;
    for (const IndexPath& path : paths)
        out += std::to_string(path.section) + "." + std::to_string(path.item) + " ";
    return out;
}

} // namespace

TEST(CollectionViewSelection, aClickAsksForWhatTheGridsRulesAllow)
{
    struct Case {
        const char* name;
        bool multiple;
        bool empty;
        QList<IndexPath> selected;
        IndexPath clicked;
        Qt::KeyboardModifiers modifiers;
        bool refused; // the delegate lets nothing be selected
        // No value means that the click leads to no request at all. An empty list is a request
        // that selects nothing new but may still deselect.
        std::optional<QList<IndexPath>> select;
        QList<IndexPath> deselect;
    };
    const QList<int> counts{3, 3};
    // The select list holds only what is new. A plain click on 0.2 while 0.1 and 0.2 are selected
    // gives an empty select list and deselects 0.1.
    const Case cases[] = {
        {"a plain click selects the item alone", true, true, {{0, 1}, {1, 0}}, {0, 2}, Qt::NoModifier, false,
         QList<IndexPath>{{0, 2}}, {{0, 1}, {1, 0}}},
        {"Ctrl adds where several may be selected", true, true, {{0, 1}}, {0, 2}, Qt::ControlModifier, false,
         QList<IndexPath>{{0, 2}}, {}},
        {"Ctrl takes a selected item out", true, true, {{0, 1}, {0, 2}}, {0, 2}, Qt::ControlModifier, false,
         QList<IndexPath>{}, {{0, 2}}},
        {"Ctrl never takes the last item where the selection may not be empty", true, false, {{0, 2}}, {0, 2},
         Qt::ControlModifier, false, std::nullopt, {}},
        {"Ctrl is a plain click where only one may be selected", false, true, {{0, 1}}, {0, 2}, Qt::ControlModifier,
         false, QList<IndexPath>{{0, 2}}, {{0, 1}}},
        {"a click on the selected item keeps it and drops the others", true, true, {{0, 1}, {0, 2}}, {0, 2},
         Qt::NoModifier, false, QList<IndexPath>{}, {{0, 1}}},
        {"a refused item changes nothing", true, true, {{0, 1}}, {0, 2}, Qt::NoModifier, true, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CollectionViewSelection selection;
        selection.setSelectable(true);
        selection.setAllowsMultipleSelection(c.multiple);
        selection.setAllowsEmptySelection(c.empty);
        // Seeds the starting selection. Counts of {3, 3} mean two sections of three items, which
        // keeps the table's paths in range.
        selection.change(c.selected, {}, counts);
        // Plays the delegate: it receives the paths about to be selected and returns those it lets
        // through, so an empty list is a refusal.
        const auto request = selection.requestForClick(c.clicked, c.modifiers, [&](const QList<IndexPath>& asked) {
            return c.refused ? QList<IndexPath>{} : asked;
        });
        // An ASSERT, because the lines below dereference both optionals.
        ASSERT_EQ(request.has_value(), c.select.has_value());
        if (!request)
            continue;
        EXPECT_EQ(text(request->select), text(*c.select));
        EXPECT_EQ(text(request->deselect), text(c.deselect));
    }
}

TEST(CollectionViewSelection, aGridThatIsNotSelectableAsksForNothing)
{
    CollectionViewSelection selection;
    // The delegate's callback is left empty, since a selection that is not selectable settles the
    // answer before asking it.
    EXPECT_FALSE(selection.requestForClick({0, 0}, Qt::NoModifier, {}));
    EXPECT_FALSE(selection.requestForBackgroundClick());
}

TEST(CollectionViewSelection, itemsBeyondTheCountsAreNeverSelected)
{
    CollectionViewSelection selection;
    // One section of three items allows items 0 to 2. Item 3, section 1 and item -1 drop out,
    // which leaves 0.2.
    const auto change = selection.change({{0, 2}, {0, 3}, {1, 0}, {0, -1}}, {}, {3});
    EXPECT_EQ(text(change.selected), text({{0, 2}}));
    EXPECT_EQ(text(selection.indexPaths()), text({{0, 2}}));
}

TEST(CollectionViewBatchUpdate, eachOldItemFindsItsPlaceAmongTheChanges)
{
    struct Case {
        const char* name;
        QList<int> oldCounts;
        QList<int> newCounts;
        std::function<void(CollectionViewBatchUpdate&)> changes;
        // Pairs of an old place and the expected new one; no value marks an item that was deleted.
        QList<std::pair<IndexPath, std::optional<IndexPath>>> places;
    };
    // In the first row an insert at 0.1 leaves 0.0 alone and sends 0.1 to 0.2 and 0.2 to 0.3. In
    // the move row 0.0 goes to 0.2, so the other two close up to 0.0 and 0.1.
    const Case cases[] = {
        {"an insert pushes the later items on", {3}, {4}, [](auto& b) { b.insertItems({{0, 1}}); },
         {{{0, 0}, IndexPath{0, 0}}, {{0, 1}, IndexPath{0, 2}}, {{0, 2}, IndexPath{0, 3}}}},
        {"a delete pulls the later items back", {3}, {2}, [](auto& b) { b.deleteItems({{0, 0}}); },
         {{{0, 0}, std::nullopt}, {{0, 1}, IndexPath{0, 0}}, {{0, 2}, IndexPath{0, 1}}}},
        {"a move takes its item along and the others close up", {3}, {3}, [](auto& b) { b.moveItem({0, 0}, {0, 2}); },
         {{{0, 0}, IndexPath{0, 2}}, {{0, 1}, IndexPath{0, 0}}, {{0, 2}, IndexPath{0, 1}}}},
        {"changes in one section leave the other alone", {2, 2}, {2, 3}, [](auto& b) { b.insertItems({{1, 0}}); },
         {{{0, 1}, IndexPath{0, 1}}, {{1, 0}, IndexPath{1, 1}}, {{1, 1}, IndexPath{1, 2}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CollectionViewBatchUpdate batch;
        c.changes(batch);
        ASSERT_TRUE(batch.resolve(c.oldCounts, c.newCounts));
        for (const auto& [old, place] : c.places) {
            SCOPED_TRACE(text({old}));
            EXPECT_EQ(batch.newPlace(old), place);
        }
    }
}

TEST(CollectionViewBatchUpdate, changesThatDoNotAddUpToTheNewCountsAreRefused)
{
    CollectionViewBatchUpdate inserted;
    inserted.insertItems({{0, 0}});
    // One insert turns 3 items into 4, but the new count still says 3.
    EXPECT_FALSE(inserted.resolve({3}, {3}));

    CollectionViewBatchUpdate pastTheEnd;
    pastTheEnd.insertItems({{0, 5}});
    // The sum is right, 3 + 1 = 4, but place 5 lies outside the new items 0 to 3.
    EXPECT_FALSE(pastTheEnd.resolve({3}, {4}));

    CollectionViewBatchUpdate newSection;
    // A change in the number of sections is refused too; the batch holds item changes alone.
    EXPECT_FALSE(newSection.resolve({3}, {3, 1}));
}
