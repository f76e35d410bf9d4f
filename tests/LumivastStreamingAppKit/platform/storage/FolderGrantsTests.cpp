/*
 * Checks grants, which are property lists that record a folder's path together with its device and
 * inode. A grant is made while the folder exists and resolved later, which gives the path and
 * whether another folder now stands there, or a failure with a description. The recorded path can
 * be read even when resolving fails. Separate from the grants, starts and stops of access are
 * counted per path.
 */
#include "LumivastStreamingAppKit/platform/storage/FolderGrants.h"

#include "LumivastStreamingAppKit/platform/storage/PropertyList.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace lumivast;
namespace FolderGrants = platform::FolderGrants;

namespace {

// Turns a failure into empty bytes, which a test can tell from a real grant with isEmpty.
QByteArray grantOf(const QString& path)
{
    const std::variant<QByteArray, FolderGrants::Failure> made = FolderGrants::make(path);
    const QByteArray* grant = std::get_if<QByteArray>(&made);
    return grant ? *grant : QByteArray();
}

// A failed ASSERT leaves just this helper; the calling test is marked as failed but goes on.
void writeFile(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST(FolderGrants, aGrantResolvesToItsFolderUntilAnotherFolderTakesThePlace)
{
    QTemporaryDir temporary;
    const QString films = temporary.filePath("Films");
    ASSERT_TRUE(QDir().mkpath(films));

    // Made from any spelling of the path, it records the clean absolute one.
    const QByteArray grant = grantOf(films + "/../Films/");
    ASSERT_FALSE(grant.isEmpty());
    // The input ended in "Films/../Films/", so both the detour and the trailing slash must be
    // gone.
    EXPECT_EQ(FolderGrants::recordedPath(grant), films);
    const auto resolved = FolderGrants::resolve(grant);
    ASSERT_TRUE(std::holds_alternative<FolderGrants::Resolved>(resolved));
    EXPECT_EQ(std::get<FolderGrants::Resolved>(resolved).path, films);
    EXPECT_FALSE(std::get<FolderGrants::Resolved>(resolved).isStale);

    // Moved away while a new folder takes its name: the old one still exists, so the new one
    // cannot have its inode.
    ASSERT_TRUE(QDir().rename(films, temporary.filePath("Films (old)")));
    ASSERT_TRUE(QDir().mkpath(films));
    const auto replaced = FolderGrants::resolve(grant);
    ASSERT_TRUE(std::holds_alternative<FolderGrants::Resolved>(replaced));
    // A replaced folder is no failure: the path is still given, and isStale alone tells that the
    // identity differs.
    EXPECT_EQ(std::get<FolderGrants::Resolved>(replaced).path, films);
    EXPECT_TRUE(std::get<FolderGrants::Resolved>(replaced).isStale);
}

TEST(FolderGrants, whatDoesNotLeadToAFolderFailsToResolve)
{
    QTemporaryDir temporary;
    const QString gone = temporary.filePath("Gone");
    const QString becameFile = temporary.filePath("Became a file");
    ASSERT_TRUE(QDir().mkpath(gone));
    ASSERT_TRUE(QDir().mkpath(becameFile));
    // Both grants have to be made before the folders go, since make fails without a folder, as the
    // end of this test shows.
    const QByteArray goneGrant = grantOf(gone);
    const QByteArray fileGrant = grantOf(becameFile);
    ASSERT_TRUE(QDir(gone).removeRecursively());
    ASSERT_TRUE(QDir(becameFile).removeRecursively());
    writeFile(becameFile);

    QByteArray otherVersion = goneGrant;
    otherVersion.replace("<integer>1</integer>", "<integer>2</integer>");
    // Guards the replacement above: had it matched nothing, the version case would test an
    // unchanged grant.
    ASSERT_NE(otherVersion, goneGrant);
    // Complete in its other fields, so the relative path is the one thing that can make it fail.
    const auto relative = platform::PropertyList::toXml(QVariantMap{
        {"kind", "folderGrant"}, {"version", 1}, {"path", "Films"}, {"device", 1}, {"inode", 2}});
    ASSERT_TRUE(relative);

    // tellsAPath is true for the two intact grants whose folder is gone, and false where the bytes
    // are no valid grant. The explicit length 7 keeps the bytes after the leading zero, where a C
    // string would end.
    const struct {
        const char* what;
        QByteArray grant;
        bool tellsAPath;
    } cases[] = {
        {"a folder that is gone", goneGrant, true},
        {"a file where the folder was", fileGrant, true},
        {"bytes that are no property list", QByteArray("\x00\x01grant", 7), false},
        {"a property list of another kind", *platform::PropertyList::toXml(QVariantMap{{"path", gone}}), false},
        {"a grant of another version", otherVersion, false},
        {"a relative path", *relative, false},
        {"nothing", QByteArray(), false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        const auto resolved = FolderGrants::resolve(row.grant);
        ASSERT_TRUE(std::holds_alternative<FolderGrants::Failure>(resolved));
        EXPECT_FALSE(std::get<FolderGrants::Failure>(resolved).description.isEmpty());
        EXPECT_EQ(FolderGrants::recordedPath(row.grant).has_value(), row.tellsAPath);
    }

    // No grant is made for what is not a folder.
    EXPECT_TRUE(std::holds_alternative<FolderGrants::Failure>(FolderGrants::make(gone)));
    EXPECT_TRUE(std::holds_alternative<FolderGrants::Failure>(FolderGrants::make(becameFile)));
}

TEST(FolderGrants, eachSuccessfulStartIsCountedUntilItsStop)
{
    QTemporaryDir temporary;
    const QString films = temporary.filePath("Films");
    const QString film = temporary.filePath("Films/film.mkv");
    ASSERT_TRUE(QDir().mkpath(films));
    writeFile(film);

    EXPECT_TRUE(FolderGrants::startAccessing(films));
    EXPECT_TRUE(FolderGrants::startAccessing(films + "/"));
    EXPECT_TRUE(FolderGrants::startAccessing(film));
    // The spelling with a trailing slash counts for the same folder, giving 2, while the file
    // inside has a count of its own and adds nothing to the folder's.
    EXPECT_EQ(FolderGrants::accessCount(films), 2);
    EXPECT_EQ(FolderGrants::accessCount(film), 1);

    FolderGrants::stopAccessing(films);
    EXPECT_EQ(FolderGrants::accessCount(films), 1);
    FolderGrants::stopAccessing(films);
    FolderGrants::stopAccessing(film);
    // A stop without a start takes nothing from a later start.
    FolderGrants::stopAccessing(films);
    // Two starts and three stops leave 0, not -1.
    EXPECT_EQ(FolderGrants::accessCount(films), 0);
    EXPECT_EQ(FolderGrants::accessCount(film), 0);

    // What cannot be read is not started, and so not counted.
    EXPECT_FALSE(FolderGrants::startAccessing(temporary.filePath("missing")));
    EXPECT_EQ(FolderGrants::accessCount(temporary.filePath("missing")), 0);
    // The count is back at 0 here, so canAccess tells whether the path can be read, not whether
    // access was started.
    EXPECT_TRUE(FolderGrants::canAccess(films));
    EXPECT_FALSE(FolderGrants::canAccess(temporary.filePath("missing")));
}

} // namespace
