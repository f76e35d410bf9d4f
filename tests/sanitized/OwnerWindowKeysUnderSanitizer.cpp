// The program-wide key filter under the sanitizer's type check, which ends this program at the
// first call the filter makes on a receiver that is not what its type says.
#include "LumivastStreamingAppKit/platform/OwnerWindowKeys.h"
#include "sanitized/ReceiverWithoutRtti.h"

#include <QApplication>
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
    return 0;
}
