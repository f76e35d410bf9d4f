// Built without RTTI, as the web engine builds its own classes: a type check of the sanitizer
// cannot tell what such an object is.
#include "sanitized/ReceiverWithoutRtti.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QObject>
#include <QWidget>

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

// A widget of the web engine's inside a window of the program, alive and well.
class EngineWidget : public QWidget {
public:
    using QWidget::QWidget;
};

} // namespace

void deleteAnItemThatIsSentAKeyAsItGoes()
{
    delete new GoingItem;
}

void showAWidgetBuiltWithoutRtti(QWidget* window)
{
    EngineWidget widget(window);
    widget.show();
}
