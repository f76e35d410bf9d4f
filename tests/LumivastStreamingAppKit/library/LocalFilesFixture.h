#pragma once

#include "LumivastStreamingAppKit/library/BaseLocalFilesService.h"
#include "LumivastStreamingAppKit/platform/storage/FolderGrants.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"

#include "support/CapturedOutput.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace lumivast::test {

// Real folders on disk, a real user-defaults file, a folder chooser that gives what the test
// queued, and standard output as lines.
struct LocalFilesFixture : testing::Test {
    QTemporaryDir temporary;
    std::unique_ptr<platform::UserDefaults> defaults = std::make_unique<platform::UserDefaults>(temporary.filePath("defaults.plist"));
    CapturedOutput output;
    // What the chooser answers, first in first out; an empty answer is a cancel.
    QList<QList<platform::Url>> chooserAnswers;
    int chooserCalls = 0;
    std::shared_ptr<BaseLocalFilesService> service;
    std::shared_ptr<int> notifications = std::make_shared<int>(0);

    // A folder (made with the folders above it) below the fixture's disk.
    QString folder(const QString& relative)
    {
        const QString path = temporary.filePath("disk/" + relative);
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }
    QString file(const QString& relative)
    {
        const QString path = temporary.filePath("disk/" + relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile made(path);
        EXPECT_TRUE(made.open(QIODevice::WriteOnly));
        return path;
    }
    static platform::Url folderUrl(const QString& path) { return platform::Url::fileUrl(path, true); }
    static QByteArray grantOf(const QString& path)
    {
        const auto made = platform::FolderGrants::make(path);
        const QByteArray* grant = std::get_if<QByteArray>(&made);
        EXPECT_TRUE(grant) << path.toStdString();
        return grant ? *grant : QByteArray();
    }
    static QVariantMap storedEntry(const QByteArray& data, const QVariantMap& attributes = {})
    {
        return {{"data", data}, {"attributes", attributes}};
    }

    void store(const QVariant& value) { defaults->set(BaseLocalFilesService::folderBookmarksKey, value); }
    QVariant stored() const { return defaults->object(BaseLocalFilesService::folderBookmarksKey); }
    // The grant bytes stored, in order.
    QList<QByteArray> storedGrants() const
    {
        QList<QByteArray> grants;
        for (const QVariant& entry : defaults->list(BaseLocalFilesService::folderBookmarksKey).value_or(QVariantList()))
            grants << entry.toMap().value("data").toByteArray();
        return grants;
    }

    // A service over the fixture's store and chooser, its notifications counted; not loaded.
    std::shared_ptr<BaseLocalFilesService> makeService()
    {
        service = std::make_shared<BaseLocalFilesService>(*defaults, [this] {
            ++chooserCalls;
            return chooserAnswers.isEmpty() ? QList<platform::Url>() : chooserAnswers.takeFirst();
        });
        service->onChangeObservationCenter().addObserver(notifications, [](int& count, LocalFilesService*, std::monostate) { ++count; });
        return service;
    }
    std::shared_ptr<BaseLocalFilesService> loadedService()
    {
        makeService();
        service->loadBookmarkedFolders();
        EXPECT_TRUE(runMainQueueUntil([this] { return !service->isResolvingFolders(); }));
        return service;
    }
    // The store as a later run of the program reads it.
    void restart()
    {
        service.reset();
        defaults->synchronize();
        defaults = std::make_unique<platform::UserDefaults>(temporary.filePath("defaults.plist"));
    }
};

// A row as a short text: "back Films", "Zoo/", "film.mkv", "add", "missing Old".
inline QString describe(const FileNode& node)
{
    if (const FileNode::Item* item = node.asItem())
        return item->item.lastPathComponent() + (item->item.absoluteString().endsWith(u'/') ? "/" : "");
    if (const FileNode::Parent* parent = node.asParent())
        return "back " + parent->folder.lastPathComponent();
    if (const FileNode::Missing* missing = node.asMissing())
        return "missing " + missing->name;
    return "add";
}

inline QStringList describe(const QList<FileNode>& nodes)
{
    QStringList texts;
    for (const FileNode& node : nodes)
        texts << describe(node);
    return texts;
}

} // namespace lumivast::test
