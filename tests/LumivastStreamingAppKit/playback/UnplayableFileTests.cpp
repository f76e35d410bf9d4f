/*
 * Checks how a path that did not play is classified and what text is made of it. One table pairs
 * paths in a temporary folder with the expected reason, and the loop passes that reason and the
 * detail from the classification on to the message function.
 */
#include "LumivastStreamingAppKit/playback/UnplayableFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace lumivast;

TEST(UnplayableFile, theFileSaysWhyItDidNotPlay)
{
    QTemporaryDir folder;
    // Returns the full path; the file is closed as the local QFile goes, so the bytes are written
    // before a row is checked.
    const auto made = [&](const QString& name, const QByteArray& bytes) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    QDir(folder.path()).mkdir("folder.mp4");
    const struct {
        QString path;
        UnplayableFile reason;
        QString message;
    } rows[] = {
        {folder.filePath("gone.mp4"), UnplayableFile::missing,
         "\u201Cgone.mp4\u201D cannot be played.\nThe file is not there: it may have been moved, renamed or deleted, or "
         "its disk is not connected."},
        {folder.filePath("gone/inside.mp4"), UnplayableFile::missing, {}},
        {folder.filePath("folder.mp4"), UnplayableFile::unreadable,
         "\u201Cfolder.mp4\u201D cannot be played.\nThe file cannot be read (Is a directory)."},
        {made("empty.mp4", {}), UnplayableFile::empty, "\u201Cempty.mp4\u201D cannot be played.\nThe file is empty."},
        {made("notes.mp4", "not a video at all"), UnplayableFile::damaged,
         "\u201Cnotes.mp4\u201D cannot be played.\nThe file is damaged or incomplete, or it is not a video the player knows."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        QString why;
        EXPECT_EQ(unplayableFile(row.path, &why), row.reason);
        // An empty message marks a row that checks the reason alone, such as the path whose folder
        // is missing too.
        if (!row.message.isEmpty())
            EXPECT_EQ(unplayableFileMessage(QFileInfo(row.path).fileName(), row.reason, why), row.message);
    }
}
