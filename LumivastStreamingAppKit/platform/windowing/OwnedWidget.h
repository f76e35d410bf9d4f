#pragma once

#include <QPointer>
#include <QWidget>

namespace lumivast::platform {

// Deletes the widget once the event loop gets to it: owners are often released from inside the
// widget's own handlers (a close event, a button's click), where deleting it at once would pull
// the widget from under the running code. Nothing once the application is gone: the process is
// ending and no widget may be touched.
void deleteWidgetLater(QWidget* widget);

// Deletes at once the widgets whose deletion is due, for when no event loop will run again (the
// end of the program). A deletion may let go of the owner of another widget, due in turn (a
// window's pages hold its controller, which owns the window): those go too.
void deleteDueWidgets();

// A widget owned by an object that is no widget (a coordinator, a window controller). Qt may
// parent the widget or delete it (a window that deletes itself when closed); the pointer is then
// empty. Whatever is still there when the owner lets go is deleted with deleteWidgetLater().
template <class T>
class OwnedWidget {
public:
    OwnedWidget() = default;
    explicit OwnedWidget(T* widget) : m_widget(widget) {}
    ~OwnedWidget() { deleteWidgetLater(m_widget); }
    OwnedWidget(const OwnedWidget&) = delete;
    OwnedWidget& operator=(const OwnedWidget&) = delete;

    T* get() const { return m_widget; }
    // Takes the new widget and deletes the previous one.
    void reset(T* widget = nullptr)
    {
        if (widget == m_widget)
            return;
        deleteWidgetLater(m_widget);
        m_widget = widget;
    }

private:
    QPointer<T> m_widget;
};

} // namespace lumivast::platform
