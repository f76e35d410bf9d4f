// Built without RTTI, as the web engine builds its own classes: a type check of the sanitizer
// cannot tell what such an object is.
#include "sanitized/ReceiverWithoutRtti.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QObject>

namespace {

// The web view's item on its way out, sent a Tab as the view it belongs to goes.
class GoingItem : public QObject {
public:
    ~GoingItem() override
    {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(this, &tab);
    }
};

} // namespace

void deleteAnItemThatIsSentAKeyAsItGoes()
{
    delete new GoingItem;
}
