#include "LumivastStreamingAppKit/lifecycle/StorageFailureAlerts.h"

#include "LumivastStreamingAppKit/platform/StorageFailure.h"
#include "support/EventLoop.h"
#include "support/TestArtifacts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QMessageBox>
#include <QTest>

using namespace lumivast;
using namespace lumivast::test;

namespace {

void post(platform::NotificationCenter& center, const QString& store, const QString& message, bool cleared = false)
{
    center.post(platform::StorageFailure::notificationName(), nullptr, platform::StorageFailure::userInfo(store, message, cleared));
}

QList<QMessageBox*> shownAlerts()
{
    QList<QMessageBox*> shown;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible() && box->objectName() == "storageFailureAlert")
            shown << box;
    }
    return shown;
}

// A store's problem is shown once over the window, which stays usable; the same problem again
// shows nothing new; a store saying it is over closes the box, and a later problem shows again.
TEST(StorageFailureAlerts, showsEachProblemOnceOverTheWindowUntilItIsOver)
{
    platform::NotificationCenter center;
    QMainWindow window;
    window.resize(900, 600);
    window.show();
    StorageFailureAlerts alerts([&window] { return &window; }, center);
    const QString store = "Channels and saved titles";
    const QString locked = "The channel database is locked by another program. Your changes are kept and will be stored "
                           "as soon as it is free.";

    post(center, store, locked);
    QMessageBox* box = alerts.alert(store);
    ASSERT_TRUE(box);
    ASSERT_TRUE(runMainQueueUntil([&] { return box->isVisible(); }));
    EXPECT_EQ(box->parentWidget(), &window);
    EXPECT_EQ(box->windowModality(), Qt::NonModal) << "the window stays usable";
    EXPECT_EQ(box->windowTitle(), store);
    EXPECT_EQ(box->text(), store);
    EXPECT_EQ(box->informativeText(), locked);
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    box->grab().save(QDir(testArtifactsFolder("lifecycle")).filePath("storage-failure-alert.png"));

    // Dismissed with the keyboard, the same problem does not come back while it lasts.
    QTest::keyClick(box, Qt::Key_Escape);
    ASSERT_TRUE(runMainQueueUntil([&] { return shownAlerts().isEmpty(); }));
    post(center, store, locked);
    runMainQueue();
    EXPECT_TRUE(shownAlerts().isEmpty());

    // Another store's problem is its own.
    post(center, "Settings", "The settings cannot be written.");
    runMainQueue();
    EXPECT_EQ(shownAlerts().size(), 1);

    // Over, then back: shown again; over while shown: closed.
    post(center, store, QString(), true);
    post(center, store, locked);
    ASSERT_TRUE(runMainQueueUntil([&] { return shownAlerts().size() == 2; }));
    QPointer<QMessageBox> again = alerts.alert(store);
    post(center, store, QString(), true);
    ASSERT_TRUE(runMainQueueUntil([&] { return again.isNull() || !again->isVisible(); }));
    EXPECT_EQ(shownAlerts().size(), 1);
}

} // namespace
