#include "LumivastStreamingAppKit/platform/windowing/WindowLevel.h"

#include "LumivastStreamingAppKit/platform/windowing/ParentWindows.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace lumivast::platform {

namespace {

// Set on a dialog this file put on top, which it may take out again.
constexpr char kOnTopForOthers[] = "lumivastKeptOnTopInFrontOfOthers";

bool isDialog(const QWidget* window)
{
    return window->windowType() == Qt::Dialog || window->windowType() == Qt::Sheet;
}

// Tool windows (a control bar, a picture-in-picture window) float over their own window and
// decide nothing for the others; pop-ups and tool tips are above every window anyway.
bool anotherWindowKeptOnTop(const QWidget* dialog)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [dialog](const QWidget* window) {
        return window != dialog && window->isVisible() && isKeptOnTop(window)
            && (window->windowType() == Qt::Window || isDialog(window));
    });
}

void changeInPlace(QWidget* window, Qt::WindowFlags flags)
{
    // The widget's record first: the platform window reads its flags back from the widget
    // when it is made again.
    window->overrideWindowFlags(flags);
    window->windowHandle()->setFlags(flags);
}

class DialogsInFront : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Sent to a window made but not mapped yet: its state reaches the window manager with it.
        if (event->type() != QEvent::Show)
            return false;
        QWidget* window = programWindow(watched);
        if (!window || !isDialog(window) || !window->windowHandle() || !window->testAttribute(Qt::WA_WState_Created))
            return false;
        const bool inFront = anotherWindowKeptOnTop(window);
        if (inFront == isKeptOnTop(window) || (!inFront && !window->property(kOnTopForOthers).toBool()))
            return false;
        window->setProperty(kOnTopForOthers, inFront);
        Qt::WindowFlags flags = window->windowFlags();
        flags.setFlag(Qt::WindowStaysOnTopHint, inFront);
        changeInPlace(window, flags);
        return false;
    }
};

void keepDialogsInFront()
{
    static QPointer<DialogsInFront> installed;
    if (installed || !qApp)
        return;
    installed = new DialogsInFront(qApp);
    qApp->installEventFilter(installed);
}

} // namespace

bool isKeptOnTop(const QWidget* window)
{
    return window && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void setKeptOnTop(QWidget* window, bool onTop)
{
    if (onTop)
        keepDialogsInFront();
    if (!window || !window->isWindow() || isKeptOnTop(window) == onTop)
        return;
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
    if (window->windowHandle() && window->testAttribute(Qt::WA_WState_Created)) {
        changeInPlace(window, flags);
    } else {
        window->setWindowFlags(flags);
    }
}

} // namespace lumivast::platform
