/*
 * Checks the words shown to the user when settings or the database cannot be saved. The wording
 * comes about in two steps: a SQLite result code or an errno value is mapped to a problem, and
 * plainWords turns that problem, a path and the engine's own message into sentences. The first
 * test goes through the codes one by one and compares whole texts. The second shows that a problem
 * of a folder names the folder and not the file, so that two files in it give the same text.
 */
#include "LumivastStreamingAppKit/platform/storage/StorageFailure.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <sqlite3.h>

using lumivast::platform::StorageFailure;

namespace {

// The folder's name contains a space, so the expected texts also show that the path appears whole.
// Some problems name this file and others the folder it is in.
const QString kDatabase = "/home/ana/.local/share/Lumivast/Lumivast Streaming/default.realm";
const QString kSettings = "/home/ana/.config/Lumivast/com.lumivast.streaming.plist";
// This file shares its folder with kSettings, which the second test depends on.
const QString kHistory = "/home/ana/.config/Lumivast/com.lumivast.streaming.history.plist";

// Three rows expect this text: a read-only database, a read-only folder and a file that cannot be
// opened. In each the user's remedy is the same.
const QString kDatabaseFolderNotWritable =
    "The folder /home/ana/.local/share/Lumivast/Lumivast Streaming cannot be written: check its permissions or free space. "
    "Your changes are kept and saved as soon as it can be written.";
const QString kDatabaseDiskFull = "The disk that holds the folder /home/ana/.local/share/Lumivast/Lumivast Streaming is "
                                  "full: free some space on it. Your changes are kept and saved once there is room.";
// Expected both for a lock held by another connection and for a locked table. Unlike the two texts
// above, it names the file, since that is what the other program holds.
const QString kDatabaseLocked = "Another program is using /home/ana/.local/share/Lumivast/Lumivast Streaming/default.realm. "
                                "Your changes are kept and saved as soon as it lets go of the file; if this lasts, close "
                                "that program.";

// What the user reads for each failure the database engine or the system reports: what
// happened and what they can do, never the engine's own words where there is something to do.
TEST(StorageFailure, eachFailureIsToldInWordsTheUserCanActOn)
{
    // The detail shows up in the expected text just for the two rows called anything else, where
    // no better advice exists; in the others its absence is part of the check.
    // SQLITE_READONLY_DIRECTORY and SQLITE_IOERR_WRITE are extended codes with the primary code in
    // the low byte: 1544 is 6 * 256 + 8, and 8 is SQLITE_READONLY. The last row passes its problem
    // directly, without an error code, and promises no new attempt: its changes last until the
    // program quits.
    const struct {
        const char* what;
        StorageFailure::Problem problem;
        QString path;
        QString detail; // the engine's or the system's words
        QString told;
    } rows[] = {
        {"SQLite: another connection holds the lock", StorageFailure::problemOfSqliteCode(SQLITE_BUSY), kDatabase,
         "database is locked", kDatabaseLocked},
        {"SQLite: a table is locked", StorageFailure::problemOfSqliteCode(SQLITE_LOCKED), kDatabase, "database table is locked",
         kDatabaseLocked},
        {"SQLite: the disk is full", StorageFailure::problemOfSqliteCode(SQLITE_FULL), kDatabase,
         "database or disk is full", kDatabaseDiskFull},
        {"SQLite: a read-only database", StorageFailure::problemOfSqliteCode(SQLITE_READONLY), kDatabase,
         "attempt to write a readonly database", kDatabaseFolderNotWritable},
        {"SQLite: no journal in a read-only folder", StorageFailure::problemOfSqliteCode(SQLITE_READONLY_DIRECTORY), kDatabase,
         "attempt to write a readonly database", kDatabaseFolderNotWritable},
        {"SQLite: the file cannot be opened", StorageFailure::problemOfSqliteCode(SQLITE_CANTOPEN), kDatabase,
         "unable to open database file", kDatabaseFolderNotWritable},
        {"SQLite: a write the disk failed", StorageFailure::problemOfSqliteCode(SQLITE_IOERR_WRITE), kDatabase,
         "disk I/O error",
         "The disk reported an error while /home/ana/.local/share/Lumivast/Lumivast Streaming/default.realm was being "
         "written: check the disk. Your changes are kept and saving them is tried again."},
        {"SQLite: anything else", StorageFailure::problemOfSqliteCode(SQLITE_CORRUPT), kDatabase,
         "database disk image is malformed",
         "/home/ana/.local/share/Lumivast/Lumivast Streaming/default.realm could not be written (database disk image is "
         "malformed). Your changes are kept and saving them is tried again."},
        {"a file: no space left", StorageFailure::problemOfFileError(ENOSPC), kSettings, "No space left on device",
         "The disk that holds the folder /home/ana/.config/Lumivast is full: free some space on it. Your changes are kept "
         "and saved once there is room."},
        {"a file: over the user's quota", StorageFailure::problemOfFileError(EDQUOT), kSettings, "Disk quota exceeded",
         "The disk that holds the folder /home/ana/.config/Lumivast is full: free some space on it. Your changes are kept "
         "and saved once there is room."},
        {"a file: a folder that may not be written", StorageFailure::problemOfFileError(EACCES), kSettings,
         "Permission denied",
         "The folder /home/ana/.config/Lumivast cannot be written: check its permissions or free space. Your changes are "
         "kept and saved as soon as it can be written."},
        {"a file: a read-only file system", StorageFailure::problemOfFileError(EROFS), kSettings, "Read-only file system",
         "The folder /home/ana/.config/Lumivast cannot be written: check its permissions or free space. Your changes are "
         "kept and saved as soon as it can be written."},
        {"a file: the disk failed", StorageFailure::problemOfFileError(EIO), kSettings, "Input/output error",
         "The disk reported an error while /home/ana/.config/Lumivast/com.lumivast.streaming.plist was being written: "
         "check the disk. Your changes are kept and saving them is tried again."},
        {"a file: anything else", StorageFailure::problemOfFileError(ENAMETOOLONG), kSettings, "File name too long",
         "/home/ana/.config/Lumivast/com.lumivast.streaming.plist could not be written (File name too long). Your changes "
         "are kept and saving them is tried again."},
        {"a settings file found read-only", StorageFailure::Problem::readOnlyFile, kSettings, {},
         "The file /home/ana/.config/Lumivast/com.lumivast.streaming.plist is read-only: check its permissions. Your "
         "changes are kept until the program quits, and the file is left as it is."},
    };
    for (const auto& row : rows) {
        // Names the row in a failure. Since the check below is an EXPECT, the remaining rows still
        // run after one has failed.
        SCOPED_TRACE(row.what);
        EXPECT_EQ(StorageFailure::plainWords(row.problem, row.path, row.detail), row.told);
    }
}

// The settings and the history live in one folder: a folder that cannot take one cannot take the
// other either, and the window says so once.
TEST(StorageFailure, aProblemOfAFolderReadsTheSameForEachOfItsFiles)
{
    // These errors are worded by folder. EIO and the unlisted errors name the file in their text,
    // so they would differ between the two paths and are left out here.
    for (const int error : {ENOSPC, EACCES, EROFS}) {
        SCOPED_TRACE(error);
        const StorageFailure::Problem problem = StorageFailure::problemOfFileError(error);
        // The details differ on purpose: a text that let the system's words through would not be
        // equal for the two files.
        EXPECT_EQ(StorageFailure::plainWords(problem, kSettings, "one"), StorageFailure::plainWords(problem, kHistory, "two"));
    }
}

} // namespace
