#include "LumivastStreamingAppKit/lifecycle/StorageFailureAlerts.h"

#include "LumivastStreamingAppKit/platform/storage/StorageFailure.h"
#include "support/Accessibility.h"
#include "support/EventLoop.h"
#include "support/TestArtifacts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QTest>
#include <QVBoxLayout>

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

// Stores that meet one problem (the settings and the history, in one folder that cannot be
// written) are named in one box; it goes once the last of them says the problem is over.
TEST(StorageFailureAlerts, aProblemSeveralStoresMeetIsShownOnceNamingThemAll)
{
    platform::NotificationCenter center;
    QMainWindow window;
    window.show();
    StorageFailureAlerts alerts([&window] { return &window; }, center);
    const QString folderNotWritable = "The folder /home/ana/.config/Lumivast cannot be written: check its permissions or "
                                      "free space. Your changes are kept and saved as soon as it can be written.";

    post(center, "Settings", folderNotWritable);
    post(center, "Visit history", folderNotWritable);
    post(center, "Settings", folderNotWritable);
    runMainQueue();
    ASSERT_EQ(shownAlerts().size(), 1);
    QPointer<QMessageBox> box = shownAlerts().first();
    EXPECT_EQ(alerts.alert("Settings"), box.data());
    EXPECT_EQ(alerts.alert("Visit history"), box.data());
    EXPECT_EQ(box->windowTitle(), "Settings and Visit history");
    EXPECT_EQ(box->text(), "Settings and Visit history");
    EXPECT_EQ(box->informativeText(), folderNotWritable);

    post(center, "Settings", QString(), true);
    runMainQueue();
    ASSERT_FALSE(box.isNull());
    EXPECT_TRUE(box->isVisible()) << "the history still meets it";
    EXPECT_EQ(box->windowTitle(), "Visit history");
    post(center, "Visit history", QString(), true);
    ASSERT_TRUE(runMainQueueUntil([&] { return box.isNull() || !box->isVisible(); }));
}

double meanBrightness(const QImage& picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            sum += qGray(rgb.pixel(x, y));
    return sum / std::max<qsizetype>(1, qsizetype(rgb.width()) * rgb.height());
}

// The box is as dark as the windows it stands over, and its heading and title are whole.
TEST(StorageFailureAlerts, theBoxHasTheProgramsDarkLookAndAWholeHeading)
{
    platform::NotificationCenter center;
    QMainWindow window;
    window.resize(900, 600);
    window.show();
    StorageFailureAlerts alerts([&window] { return &window; }, center);
    const QString store = "Channels and saved titles";
    post(center, store,
         "The folder /home/ana/.local/share/Lumivast/Lumivast Streaming cannot be written: check its permissions or free "
         "space. Your changes are kept and saved as soon as it can be written.");
    QMessageBox* box = alerts.alert(store);
    ASSERT_TRUE(box);
    ASSERT_TRUE(runMainQueueUntil([&] { return box->isVisible(); }));
    const QImage picture = box->grab().toImage();
    picture.save(QDir(testArtifactsFolder("lifecycle")).filePath("storage-failure-alert-dark.png"));
    EXPECT_LT(meanBrightness(picture), 80.0);

    const auto* heading = box->findChild<QLabel*>("qt_msgbox_label");
    ASSERT_TRUE(heading);
    EXPECT_GE(heading->width(), heading->fontMetrics().horizontalAdvance(store)) << "the heading is cut";
    EXPECT_GE(box->width(), box->fontMetrics().horizontalAdvance(store) + 160) << "no room for the title in its bar";
}

// OK (Return) on the box gives the keyboard back to the field that had it, in the window it was
// in (the channel editor in the open selector), not to the window the box stood over.
TEST(StorageFailureAlerts, okGivesTheKeyboardBackWhereItWas)
{
    platform::NotificationCenter center;
    QMainWindow window;
    window.resize(900, 600);
    window.show();
    QWidget selector(&window, Qt::Tool | Qt::FramelessWindowHint);
    auto* field = new QLineEdit(&selector);
    (new QVBoxLayout(&selector))->addWidget(field);
    selector.resize(400, 200);
    selector.show();
    // Asked again while waiting: windows of earlier tests may take the activation meanwhile.
    ASSERT_TRUE(runMainQueueUntil([&] {
        if (!selector.isActiveWindow())
            selector.activateWindow();
        field->setFocus();
        return QApplication::focusWidget() == field;
    }));
    StorageFailureAlerts alerts([&window] { return &window; }, center);

    post(center, "Channels and saved titles", "Another program is using the channel database.");
    QPointer<QMessageBox> box = alerts.alert("Channels and saved titles");
    ASSERT_TRUE(box);
    box->activateWindow();
    ASSERT_TRUE(runMainQueueUntil([&] { return box && box->isActiveWindow(); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(runMainQueueUntil([&] { return box.isNull() || !box->isVisible(); }));
    EXPECT_TRUE(runMainQueueUntil([&] { return QApplication::focusWidget() == field && selector.isActiveWindow(); }))
        << "the keyboard went to " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    test::runMainQueueFor(300);
    EXPECT_EQ(QApplication::focusWidget(), field) << "and stays there";
}

} // namespace

// A screen reader reads the box's name and what it says, and its button by name.
TEST(StorageFailureAlerts, aScreenReaderReadsTheBoxAndItsButton)
{
    platform::NotificationCenter center;
    QMainWindow window;
    window.resize(900, 600);
    window.show();
    StorageFailureAlerts alerts([&window] { return &window; }, center);
    const QString store = "Channels and saved titles";
    const QString locked = "The channel database is locked by another program.";
    post(center, store, locked);
    QMessageBox* box = alerts.alert(store);
    ASSERT_TRUE(box);
    ASSERT_TRUE(runMainQueueUntil([&] { return box->isVisible(); }));

    const AccessibilityFaults faults = accessibilityFaults(box);
    EXPECT_TRUE(faults.none()) << faults.report().toStdString();
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(box);
    EXPECT_EQ(read->text(QAccessible::Name), store);
    const QString said = read->text(QAccessible::Value) + ' ' + read->text(QAccessible::Description);
    EXPECT_TRUE(said.contains(locked)) << said.toStdString();
    EXPECT_TRUE(findAccessible(box, "OK", QAccessible::PushButton));
}
