#include "LumivastStreamingAppKit/platform/windowing/WindowLevel.h"

#include "LumivastStreamingAppKit/platform/desktop/OpenPanel.h"
#include "LumivastStreamingAppKit/platform/windowing/SheetPresentation.h"
#include "LumivastStreamingAppKit/widgets/DraggingOperationView.h"
#include "LumivastStreamingAppKit/widgets/StorageMessageBox.h"
#include "support/EventLoop.h"
#include "support/FileDialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMainWindow>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <functional>

using namespace lumivast;
using namespace lumivast::platform;
using lumivast::test::runMainQueueUntil;

namespace {

// What the window manager is told: the flag of the platform window, not only the widget's.
bool toldKeptOnTop(const QWidget* window)
{
    return isKeptOnTop(window) && window->windowHandle()
        && window->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
}

QMessageBox* visibleMessageBox(const QString& objectName = {})
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(window);
        if (box && box->isVisible() && (objectName.isEmpty() || box->objectName() == objectName))
            return box;
    }
    return nullptr;
}

// One way the program shows a dialog: it shows it over `window`, and gives back whether the
// dialog was kept on top while it showed (it closes it itself).
struct DialogRow {
    const char* name;
    std::function<bool(QWidget& window)> showAndLook;
};

// A dialog run in an event loop of its own, or shown by a call that returns: looked at, then
// closed, from within that loop or once the call returned.
bool lookWhileRunning(const std::function<QWidget*()>& find, const std::function<void()> run)
{
    bool onTop = false;
    bool seen = false;
    QTimer looker;
    QObject::connect(&looker, &QTimer::timeout, [&] {
        if (QWidget* dialog = find(); dialog && dialog->isVisible()) {
            seen = true;
            onTop = toldKeptOnTop(dialog);
            dialog->close();
        }
    });
    looker.start(20);
    run();
    EXPECT_TRUE(runMainQueueUntil([&] { return seen; }, 3000)) << "the dialog never showed";
    return onTop;
}

const DialogRow dialogRows[] = {
    {"a message box over the window",
     [](QWidget& window) {
         auto* box = new QMessageBox(QMessageBox::Information, "Title", "Text", QMessageBox::Ok, &window);
         box->setAttribute(Qt::WA_DeleteOnClose);
         box->show();
         const bool onTop = toldKeptOnTop(box);
         box->close();
         return onTop;
     }},
    {"a message box of its own",
     [](QWidget&) {
         QMessageBox box(QMessageBox::Information, "Title", "Text");
         box.show();
         return toldKeptOnTop(&box);
     }},
    {"a storage message over the window",
     [](QWidget& window) {
         QMessageBox* box = makeStorageMessageBox(&window, "Not stored", "The folder cannot be written");
         box->addButton(QMessageBox::Ok);
         box->show();
         const bool onTop = toldKeptOnTop(box);
         box->close();
         return onTop;
     }},
    {"the file dialog of Open File, run in a loop of its own",
     [](QWidget& window) {
         return lookWhileRunning([] { return test::openFileDialogs().value(0); },
                                 [&window] { runSingleFileOpenPanel(&window); });
     }},
    {"a sheet over the window",
     [](QWidget& window) {
         auto* sheet = new QWidget;
         sheet->resize(200, 100);
         presentAsSheet(sheet, &window);
         const bool onTop = toldKeptOnTop(sheet);
         dismissSheet(sheet);
         delete sheet;
         return onTop;
     }},
    {"a dialog opened from a message box",
     [](QWidget& window) {
         QMessageBox first(QMessageBox::Information, "First", "Text", QMessageBox::Ok, &window);
         first.show();
         QMessageBox second(QMessageBox::Information, "Second", "Text", QMessageBox::Ok, &first);
         second.show();
         return toldKeptOnTop(&first) && toldKeptOnTop(&second);
     }},
    {"the alert of a URL that cannot be opened",
     [](QWidget&) {
         // On its own: an alert that waited for the user inside the call would be closed here
         // first.
         return lookWhileRunning([] { return visibleMessageBox(QStringLiteral("unableToOpenURLAlert")); },
                                 [] { DraggingOperationView::showUnableToOpenAlert(nullptr); });
     }},
};

} // namespace

// With a window kept on top, every dialog the program shows opens kept on top too, so in front of
// it; with none on top, none is.
TEST(WindowLevel, everyDialogShownWhileAWindowIsKeptOnTopIsKeptOnTopToo)
{
    for (const bool windowOnTop : {true, false}) {
        for (const DialogRow& row : dialogRows) {
            SCOPED_TRACE(std::string(row.name) + (windowOnTop ? ", window on top" : ", window not on top"));
            QMainWindow window;
            window.resize(800, 600);
            window.show();
            ASSERT_TRUE(runMainQueueUntil([&] { return window.isVisible(); }));
            setKeptOnTop(&window, windowOnTop);
            EXPECT_EQ(row.showAndLook(window), windowOnTop);
            ASSERT_TRUE(runMainQueueUntil([] { return !visibleMessageBox(); }));
        }
    }
}

// The alert of a URL that cannot be opened does not hold the program up: the call returns while
// it shows, and it goes with its OK.
TEST(WindowLevel, theUnableToOpenAlertIsShownWithoutWaitingForTheUser)
{
    QMainWindow window;
    window.show();
    bool closedFromOutside = false;
    // Should the call wait for the user, the test ends the wait.
    QTimer::singleShot(3000, [&] {
        if (QMessageBox* box = visibleMessageBox(QStringLiteral("unableToOpenURLAlert"))) {
            closedFromOutside = true;
            box->close();
        }
    });
    DraggingOperationView::showUnableToOpenAlert(&window);
    EXPECT_FALSE(closedFromOutside) << "the call waited for the alert to be dismissed";
    const QPointer<QMessageBox> alert = visibleMessageBox(QStringLiteral("unableToOpenURLAlert"));
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->parentWidget(), &window);
    EXPECT_EQ(alert->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(alert->text(), "Error");
    EXPECT_EQ(alert->informativeText(), "Unable to open the selected URL");
    // A box narrower than its one sentence broke it after "open".
    const QLabel* text = alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    ASSERT_TRUE(text);
    EXPECT_GE(text->width(), text->fontMetrics().horizontalAdvance(alert->informativeText())) << "the sentence wraps";
    alert->button(QMessageBox::Ok)->click();
    EXPECT_TRUE(runMainQueueUntil([&] { return !alert; })) << "the closed alert stays";
}

// A dialog put on top for another window leaves the top when shown again after that window did.
TEST(WindowLevel, aDialogOnTopForAnotherWindowFollowsItAtItsNextShow)
{
    QMainWindow window;
    window.show();
    setKeptOnTop(&window, true);
    QMessageBox box(QMessageBox::Information, "Title", "Text", QMessageBox::Ok, &window);
    box.show();
    EXPECT_TRUE(toldKeptOnTop(&box));
    box.hide();
    setKeptOnTop(&window, false);
    box.show();
    EXPECT_FALSE(isKeptOnTop(&box));
    EXPECT_FALSE(box.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    box.hide();
}
