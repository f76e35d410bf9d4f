// The program-wide event filters (the keys of windows tied to another, the dialogs in front of a
// window kept on top) under the sanitizer's type check, which ends this program at the first call
// a filter makes on a receiver that is not what its type says.
#include "LumivastStreamingAppKit/platform/keys/OwnerWindowKeys.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowLevel.h"
#include "sanitized/ReceiverWithoutRtti.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    lumivast::platform::forwardShortcutsToOwnerWindows();

    deleteAnItemThatIsSentAKeyAsItGoes();

    // The filter still does its work: a key no widget took in a window tied to another reaches
    // the owner.
    struct Owner : QWidget {
        int keys = 0;
        void keyPressEvent(QKeyEvent*) override { ++keys; }
    } owner;
    QWidget bar(&owner, Qt::Tool);
    owner.show();
    bar.show();
    QKeyEvent control(QEvent::KeyPress, Qt::Key_P, Qt::ControlModifier);
    QCoreApplication::sendEvent(&bar, &control);
    if (owner.keys != 1) {
        std::fprintf(stderr, "the owner window got %d keys, not 1\n", owner.keys);
        return 1;
    }

    lumivast::platform::setKeptOnTop(&owner, true);
    showAWidgetBuiltWithoutRtti(&owner);
    // And a dialog still opens in front of the window kept on top.
    QDialog dialog(&owner);
    dialog.show();
    if (!lumivast::platform::isKeptOnTop(&dialog)) {
        std::fprintf(stderr, "the dialog is not kept on top\n");
        return 1;
    }
    return 0;
}
