/*
 * Tests an index of searchable items kept in a file: a call hands over items and a completion, and
 * once the completion has come the file is read back to see what was kept. The fixture gives each
 * test a temporary folder of its own and a clock fixed at kNow, which makes expiry exact.
 * Completions arrive through the main queue, so a test has to run that queue and keep its Outcome
 * alive until the done flag is set.
 */
#include "LumivastStreamingAppKit/platform/MainQueue.h"
#include "LumivastStreamingAppKit/platform/SearchableIndex.h"

#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace lumivast;
using platform::FileSearchableIndex;
using platform::SearchableItem;

namespace {

const QDateTime kNow = QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC);

SearchableItem item(const QString& identifier, const QString& title, const QDateTime& expiration)
{
    SearchableItem made;
    made.uniqueIdentifier = identifier;
    made.attributeSet.contentType = "application/x-desktop";
    made.attributeSet.title = title;
    made.attributeSet.contentDescription = "About " + title;
    made.attributeSet.metadataModificationDate = kNow;
    made.attributeSet.keywords = {title, "more"};
    made.expirationDate = expiration;
    return made;
}

QStringList titles(const QList<SearchableItem>& items)
{
    QStringList texts;
    for (const SearchableItem& stored : items)
        texts << stored.uniqueIdentifier + "=" + stored.attributeSet.title;
    return texts;
}

struct Outcome {
    bool done = false;
    bool onMainThread = false;
    std::optional<QString> error;

    // The callback holds the address of this Outcome, so the object must neither move nor be
    // destroyed before the callback has run.
    platform::SearchableIndex::Completion completion()
    {
        return [this](const std::optional<QString>& result) {
            done = true;
            onMainThread = platform::MainQueue::isCurrent();
            error = result;
        };
    }
};

struct FileSearchableIndexTest : testing::Test {
    QTemporaryDir folder;
    // The folders below the temporary one do not exist yet, so the first write has to create them
    // too.
    QString path = folder.filePath("data/Lumivast/SearchableItems.plist");
    // Declared after path because members are initialized in order and this one reads it.
    FileSearchableIndex index{path, [] { return kNow; }};

    void indexAndWait(const QList<SearchableItem>& items, Outcome& outcome)
    {
        index.indexSearchableItems(items, outcome.completion());
        ASSERT_TRUE(test::runMainQueueUntil([&] { return outcome.done; }));
    }
};

TEST_F(FileSearchableIndexTest, keepsEveryAttributeAndCompletesOnTheMainQueue)
{
    SearchableItem full = item("open_a", "A", kNow.addDays(365));
    full.domainIdentifier = "sites";
    Outcome outcome;
    indexAndWait({full, item("open_b", "B", kNow.addDays(1))}, outcome);

    EXPECT_TRUE(outcome.onMainThread);
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(FileSearchableIndex::readItems(path), QList<SearchableItem>({full, item("open_b", "B", kNow.addDays(1))}));
}

TEST_F(FileSearchableIndexTest, replacesItemsByIdentifierAndDropsExpiredOnes)
{
    Outcome first;
    indexAndWait({item("open_a", "A1", kNow.addDays(1)), item("open_old", "Old", kNow.addSecs(-1)),
                  item("open_kept", "Kept", kNow.addDays(2))},
                 first);
    Outcome second;
    indexAndWait({item("open_a", "A2", kNow.addDays(365)), item("open_c", "C", kNow.addDays(365)),
                  item("open_c", "C2", kNow.addDays(365))},
                 second);

    // open_old had expired one second before the fixed clock and is gone. The replaced open_a now
    // stands behind open_kept, and of the two open_c items in one call the later one wins.
    EXPECT_EQ(titles(FileSearchableIndex::readItems(path)), QStringList({"open_kept=Kept", "open_a=A2", "open_c=C2"}));
}

TEST_F(FileSearchableIndexTest, callsRunInTheOrderTheyWereMade)
{
    // Sized up front and never grown, since each callback points at one element of the list.
    QList<Outcome> outcomes(20);
    for (int call = 0; call < outcomes.size(); ++call)
        index.indexSearchableItems({item("open_a", QString::number(call), kNow.addDays(1))}, outcomes[call].completion());
    ASSERT_TRUE(test::runMainQueueUntil([&] { return outcomes.last().done; }));
    // The calls share one identifier and carry the titles 0 to 19, so 19 remains only if the last
    // call was applied last.
    EXPECT_EQ(titles(FileSearchableIndex::readItems(path)), QStringList({"open_a=19"}));
}

TEST_F(FileSearchableIndexTest, aFileOfAnotherKindIsReplaced)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a property list");
    file.close();

    Outcome outcome;
    indexAndWait({item("open_a", "A", kNow.addDays(1))}, outcome);
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(titles(FileSearchableIndex::readItems(path)), QStringList({"open_a=A"}));
}

TEST_F(FileSearchableIndexTest, aFileThatCannotBeWrittenIsReportedAsAnError)
{
    // A file stands where the folder should be.
    QFile blocker(folder.filePath("data"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    Outcome outcome;
    indexAndWait({item("open_a", "A", kNow.addDays(1))}, outcome);
    ASSERT_TRUE(outcome.error);
    EXPECT_TRUE(outcome.onMainThread);
}

} // namespace
