#include "LumivastStreamingAppKit/lifecycle/UnstoredChangesAtQuit.h"

#include "LumivastStreamingAppKit/core/persistence/RealmPersistenceService.h"
#include "LumivastStreamingAppKit/core/persistence/SqliteDatabase.h"
#include "support/Accessibility.h"
#include "support/EventLoop.h"
#include "support/FaultyFiles.h"
#include "support/Keyboard.h"
#include "support/TestArtifacts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

using namespace lumivast;
using namespace lumivast::test;

namespace {

constexpr std::chrono::seconds kStoreWait{10};

// The program's folders made read-only while it runs: the database's folder takes no journal and
// no side file; the state folder still takes one, unless it is read-only too.
class ReadOnlyFolders : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QDir().mkpath(dataFolder()));
        window.resize(900, 600);
        ASSERT_TRUE(showActive(&window));
    }

    QString dataFolder() const { return folder.filePath("data/Lumivast Streaming"); }
    QString path() const { return dataFolder() + "/default.realm"; }
    QString stateFolder() const { return folder.filePath("state/Lumivast/Lumivast Streaming"); }

    UnsavedFilePlaces places(bool stateWritable)
    {
        UnsavedFileAccess access = UnsavedFileAccess::standard();
        access.replace = [this, stateWritable, real = access.replace](const QString& path, const QByteArray& bytes)
            -> std::optional<QString> {
            if (readOnly && (path.startsWith(dataFolder() + "/") || (!stateWritable && path.startsWith(folder.filePath("state")))))
                return QStringLiteral("Permission denied");
            return real(path, bytes);
        };
        return {{stateFolder()}, access};
    }

    std::unique_ptr<RealmPersistenceService> open(bool stateWritable = true)
    {
        PersistenceStoreTiming timing;
        timing.firstReadWait = std::chrono::seconds(10);
        return std::make_unique<RealmPersistenceService>(path(), [](const SiteIdentifier&) { return std::nullopt; },
                                                         &QDateTime::currentDateTimeUtc, timing, places(stateWritable));
    }

    // The question once it shows, or none.
    QMessageBox* waitForQuestion(UnstoredChangesAtQuit& quit)
    {
        runMainQueueUntil([&] { return quit.question() && quit.question()->isVisible(); }, 10000);
        return quit.question();
    }

    QTemporaryDir folder;
    QMainWindow window;
    // Read on the store's thread.
    std::atomic<bool> readOnly = false;
};

QStringList namesOf(const QList<Channel>& channels)
{
    QStringList names;
    for (const Channel& channel : channels)
        names << channel.name;
    return names;
}

struct QuitCase {
    const char* name;
    bool stateWritable;
    // What the explanation says, in part.
    QStringList says;
    QStringList channelsAfter;
};

// A channel added while the folders are read-only: Quit says the change is not stored and what
// becomes of it, and offers to keep running. Kept running, the change is stored once the folder
// can be written; quitting anyway keeps it in the state folder, where the next start finds it,
// or, where no place can take it, loses it only after saying so.
TEST_F(ReadOnlyFolders, aQuitSaysTheChangeIsNotStoredAndKeepsItOrLetsTheUserChoose)
{
    const ScopedFocusRing focusRing;
    const QList<QuitCase> cases{
        {"the state folder takes it",
         true,
         {"cannot be written to the channel database: the folder \"" + dataFolder() + "\" cannot be written",
          "If you quit now, they are kept in \"" + stateFolder() + "/default.realm."},
         {"stored", "added while read-only"}},
        {"no place takes it",
         false,
         {"cannot be written to the channel database", "cannot be kept anywhere else either", "quitting now loses them"},
         {"stored"}},
    };
    for (const QuitCase& test : cases) {
        SCOPED_TRACE(test.name);
        QFile::remove(path());
        QDir(folder.filePath("state")).removeRecursively();
        readOnly = false;
        {
            const auto service = open();
            service->save({0, std::nullopt, QUuid::createUuid(), "stored", ChannelURL::custom(platform::Url::fromString("https://s.example/").value())});
            ASSERT_TRUE(service->waitUntilStored(kStoreWait));
        }
        FaultyFiles faults(dataFolder() + "/");
        std::unique_ptr<RealmPersistenceService> service = open(test.stateWritable);
        faults.set(FaultyFiles::Fault::readOnlyFolder);
        readOnly = true;
        service->add({"added while read-only", platform::Url::fromString("https://added.example/").value(), std::nullopt});

        UnstoredChangesAtQuit quit([this] { return &window; }, std::chrono::milliseconds(300));
        std::optional<bool> reply;
        quit.confirmQuit([&reply](bool quitting) { reply = quitting; });
        QMessageBox* question = waitForQuestion(quit);
        ASSERT_TRUE(question) << "no question";
        EXPECT_FALSE(reply) << "the program did not wait for the answer";
        EXPECT_EQ(question->windowTitle(), UnstoredChangesAtQuit::title());
        EXPECT_EQ(question->text(), "Your latest changes to channels and saved titles are not stored.");
        for (const QString& part : test.says)
            EXPECT_TRUE(question->informativeText().contains(part)) << question->informativeText().toStdString();
        EXPECT_EQ(question->parentWidget(), &window);
        auto* keepRunning = question->findChild<QPushButton*>("keepRunning");
        auto* quitAnyway = question->findChild<QPushButton*>("quitAnyway");
        ASSERT_TRUE(keepRunning && quitAnyway);
        EXPECT_EQ(question->defaultButton(), keepRunning);
        ASSERT_TRUE(runMainQueueUntil([&] { return question->isActiveWindow(); }));
        EXPECT_EQ(QApplication::focusWidget(), keepRunning) << "the keyboard is on Keep Running";
        question->grab().save(QDir(testArtifactsFolder("lifecycle")).filePath(
            QString("unstored-changes-at-quit-%1.png").arg(test.stateWritable ? "kept" : "lost")));
        // In the program's look, its bold heading whole: on one line, or wrapped inside the box.
        const auto* heading = question->findChild<QLabel*>("qt_msgbox_label");
        ASSERT_TRUE(heading);
        EXPECT_GE(heading->font().weight(), QFont::DemiBold);
        const bool onOneLine = heading->width() >= heading->fontMetrics().horizontalAdvance(heading->text());
        EXPECT_TRUE(onOneLine || (heading->wordWrap() && heading->height() >= heading->heightForWidth(heading->width())))
            << "the heading is cut: " << heading->width() << " × " << heading->height() << " for a text "
            << heading->fontMetrics().horizontalAdvance(heading->text()) << " wide";
        EXPECT_LE(heading->geometry().right(), question->width());
        // A screen reader reads the question, what it says and both answers.
        const AccessibilityFaults heard = accessibilityFaults(question);
        EXPECT_TRUE(heard.none()) << heard.report().toStdString();
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(question);
        EXPECT_EQ(read->text(QAccessible::Name), UnstoredChangesAtQuit::title());
        const QString said = read->text(QAccessible::Value) + '\n' + read->text(QAccessible::Description);
        EXPECT_TRUE(said.contains(question->text()) && said.contains(question->informativeText())) << said.toStdString();
        EXPECT_TRUE(findAccessible(question, keepRunning->text().remove('&'), QAccessible::PushButton));

        // Escape keeps the program running; the change is in the lists still.
        pressKey(Qt::Key_Escape);
        ASSERT_TRUE(runMainQueueUntil([&] { return reply.has_value(); }));
        EXPECT_FALSE(*reply);
        EXPECT_FALSE(quit.quitWithoutStoring());
        EXPECT_EQ(namesOf(service->getChannels()), QStringList({"stored", "added while read-only"}));

        // Asked again, Tab reaches Quit Anyway and Space presses it.
        reply.reset();
        quit.confirmQuit([&reply](bool quitting) { reply = quitting; });
        question = waitForQuestion(quit);
        ASSERT_TRUE(question);
        ASSERT_TRUE(runMainQueueUntil([&] { return question->isActiveWindow(); }));
        quitAnyway = question->findChild<QPushButton*>("quitAnyway");
        for (int presses = 0; presses < 4 && QApplication::focusWidget() != quitAnyway; ++presses)
            pressKey(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), quitAnyway);
        pressKey(Qt::Key_Space);
        ASSERT_TRUE(runMainQueueUntil([&] { return reply.has_value(); }));
        EXPECT_TRUE(*reply);
        EXPECT_TRUE(quit.quitWithoutStoring());
        RealmPersistenceService::storeEveryChangeBeforeQuitting(std::chrono::milliseconds(0));
        service.reset();

        faults.set(FaultyFiles::Fault::none);
        readOnly = false;
        const auto next = open();
        EXPECT_EQ(namesOf(next->getChannels()), test.channelsAfter);
        ASSERT_TRUE(next->waitUntilStored(kStoreWait));
        EXPECT_TRUE(QDir(stateFolder()).entryList(QDir::Files).isEmpty()) << "stored, so the side file went";
    }
}

// Kept running, the change is stored once the folder can be written; a quit then asks nothing.
// A change stored while the question shows lets the quit go on by itself.
TEST_F(ReadOnlyFolders, changesStoredBeforeOrWhileAskingLetTheQuitGoOn)
{
    {
        const auto service = open();
        service->save({0, std::nullopt, QUuid::createUuid(), "stored", ChannelURL::custom(platform::Url::fromString("https://s.example/").value())});
        ASSERT_TRUE(service->waitUntilStored(kStoreWait));
    }
    FaultyFiles faults(dataFolder() + "/");
    const auto service = open();
    faults.set(FaultyFiles::Fault::readOnlyFolder);
    readOnly = true;
    service->add({"added", platform::Url::fromString("https://added.example/").value(), std::nullopt});

    UnstoredChangesAtQuit quit([this] { return &window; }, std::chrono::milliseconds(300));
    std::optional<bool> reply;
    quit.confirmQuit([&reply](bool quitting) { reply = quitting; });
    ASSERT_TRUE(waitForQuestion(quit));
    faults.set(FaultyFiles::Fault::none);
    readOnly = false;
    ASSERT_TRUE(runMainQueueUntil([&] { return reply.has_value(); }, 15000)) << "the quit waits although the change is stored";
    EXPECT_TRUE(*reply);
    EXPECT_FALSE(quit.question());
    EXPECT_FALSE(quit.quitWithoutStoring());
    EXPECT_FALSE(service->hasUnstoredChanges());

    reply.reset();
    quit.confirmQuit([&reply](bool quitting) { reply = quitting; });
    EXPECT_EQ(reply, std::optional<bool>(true)) << "nothing to ask";
}

} // namespace
