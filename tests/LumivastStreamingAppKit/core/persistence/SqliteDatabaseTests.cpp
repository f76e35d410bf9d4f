/*
 * Runs SqliteDatabase against a real database file in a temporary folder, with a fresh table t for
 * each test. Calls that change data return an optional error, so an empty result means success and
 * ASSERT_FALSE on a call asserts that it worked. The tests then read the table back to see what a
 * call really left there.
 */
#include "LumivastStreamingAppKit/core/persistence/SqliteDatabase.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace lumivast;

namespace {

class SqliteDatabaseTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_FALSE(database.execute("CREATE TABLE t (name TEXT, data BLOB)"));
    }

    // A failed query gives -1, which no real count equals, so a missing table cannot pass for an
    // empty one.
    qint64 count() const { return database.queryInteger("SELECT count(*) FROM t").value_or(-1); }

    QTemporaryDir folder;
    // Must stay declared after folder: its initializer needs the path, and reverse destruction
    // closes the database before the folder is removed.
    SqliteDatabase database = SqliteDatabase::open(folder.filePath("test.db")).value();
};

TEST_F(SqliteDatabaseTest, boundValuesNeverBecomeSql)
{
    const QString hostile = "x'); DROP TABLE t; --";
    // The explicit length keeps all 3 bytes; without it the leading zero would end the data at
    // once.
    const QByteArray bytes("\x00\xff\x01", 3);
    ASSERT_FALSE(database.execute("INSERT INTO t VALUES (?, ?)", {hostile, bytes}));
    ASSERT_FALSE(database.execute("INSERT INTO t VALUES (?, ?)", {QString("empty"), QByteArray()}));
    ASSERT_FALSE(database.execute("INSERT INTO t VALUES (?, ?)", {std::monostate{}, std::monostate{}}));

    QList<std::pair<QString, std::optional<QByteArray>>> rows;
    ASSERT_FALSE(database.query("SELECT name, data FROM t ORDER BY rowid", {},
                                [&rows](const SqliteRow& row) { rows.append({row.text(0), row.bytes(1)}); }));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].first, hostile);
    EXPECT_EQ(rows[0].second, bytes);
    EXPECT_EQ(rows[1].second, QByteArray()) << "empty bytes stay bytes, not NULL";
    EXPECT_EQ(rows[2].second, std::nullopt);
}

TEST_F(SqliteDatabaseTest, onlyOneStatementWithTheRightNumberOfValuesRuns)
{
    const std::optional<SqliteError> twoStatements = database.execute("DELETE FROM t; DROP TABLE t");
    ASSERT_TRUE(twoStatements);
    EXPECT_TRUE(database.execute("INSERT INTO t VALUES (?, ?)", {QString("one")}));
    EXPECT_TRUE(database.execute(R"(SELECT "nosuchcolumn" FROM t)")) << "a double-quoted name is never text";
    // Had the DROP run, this would be -1.
    EXPECT_EQ(count(), 0);
}

TEST_F(SqliteDatabaseTest, aFailingTransactionLeavesNothingBehind)
{
    const std::optional<SqliteError> error = database.transaction([this]() -> std::optional<SqliteError> {
        if (auto failure = database.execute("INSERT INTO t VALUES ('a', NULL)"))
            return failure;
        // The insert has succeeded by now, so only undoing it brings the count back to 0.
        return SqliteError{1, "stop"};
    });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, "stop");
    EXPECT_EQ(count(), 0);

    EXPECT_FALSE(database.transaction([this] { return database.execute("INSERT INTO t VALUES ('b', NULL)"); }));
    EXPECT_EQ(count(), 1);
    EXPECT_TRUE(database.transaction([this] { return database.transaction([] { return std::optional<SqliteError>(); }); }))
        << "transactions do not nest";
    EXPECT_EQ(count(), 1);
}

} // namespace
