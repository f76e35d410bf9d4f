/*
 * Runs a top-level window whose close event reaches its controller through a raw back pointer.
 * Since the delegate may destroy the controller during that very event, the destructor cuts the
 * back pointer first and leaves the window to the event loop to delete.
 */
#include "LumivastStreamingAppKit/web/PopupWindowController.h"

#include <QCloseEvent>
#include <QVBoxLayout>
#include <QWidget>

namespace lumivast {

class PopupWindowController::Window : public QWidget {
public:
    explicit Window(PopupWindowController* controller) : m_controller(controller)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }

    void detach() { m_controller = nullptr; }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->accept();
        if (PopupWindowController* controller = m_controller)
            controller->windowWillClose();
    }

private:
    PopupWindowController* m_controller;
};

PopupWindowController::PopupWindowController() : m_window(new Window(this))
{
}

PopupWindowController::~PopupWindowController()
{
    if (!m_window)
        return;
    m_window->detach();
    m_window->hide();
    // Not deleted at once: the controller may be released from inside the window's own close.
    m_window->deleteLater();
}

QWidget* PopupWindowController::window() const
{
    return m_window;
}

void PopupWindowController::setContentViewController(QWidget* content)
{
    if (m_content == content)
        return;
    // Content already deleted elsewhere has cleared the QPointer, so this then deletes null, which
    // does nothing.
    delete m_content;
    m_content = content;
    if (content && m_window)
        m_window->layout()->addWidget(content);
}

void PopupWindowController::windowWillClose()
{
    // The cast gives null for missing content as well as for content without the interface.
    if (auto* closable = dynamic_cast<PopupContentClosable*>(m_content.data()))
        closable->closePopupContent();
    // Last on purpose: the delegate may destroy this controller, so no member may be touched after
    // the call.
    if (PopupWindowControllerDelegate* delegate = m_delegate.get())
        delegate->popupWindowWillClose(*this);
}

} // namespace lumivast
