/*
 * Builds the preferences window and swaps its content. A close travels from the window's
 * closeEvent() through the controller's windowWillClose() to the delegate, which may release the
 * controller during that call. The window can outlive its controller, so the controller's
 * destructor clears the window's plain pointer back to it.
 */
#include "LumivastStreamingAppKit/windows/preferences/GlobalPreferencesWindowController.h"

#include "LumivastStreamingAppKit/platform/keys/ClosingKeys.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace lumivast {

namespace {

const StoryboardScene<GlobalPreferencesWindowController> scene(QStringLiteral("GlobalPreferences"));

} // namespace

class GlobalPreferencesWindowController::Window : public QWidget {
public:
    explicit Window(GlobalPreferencesWindowController* controller) : m_controller(controller)
    {
        // Sized by its content: a title bar that offers to maximise would offer nothing.
        setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint
                       | Qt::WindowCloseButtonHint);
        setWindowTitle(QStringLiteral("Preferences"));
        platform::closeOnClosingKeys(*this);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // Keeps the window at its layout's size hint, so it follows the content's size and the
        // user cannot drag it.
        layout->setSizeConstraint(QLayout::SetFixedSize);
    }

    // The controller goes before the window, which it deletes later.
    void detach() { m_controller = nullptr; }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->accept();
        // Stays the last step: the controller may be gone when the call returns.
        if (GlobalPreferencesWindowController* controller = m_controller)
            controller->windowWillClose();
    }

private:
    GlobalPreferencesWindowController* m_controller;
};

GlobalPreferencesWindowController::GlobalPreferencesWindowController()
{
    setWindow(new Window(this));
}

GlobalPreferencesWindowController::~GlobalPreferencesWindowController()
{
    if (auto* window = static_cast<Window*>(this->window())) {
        // Detached first, so that a close event before the deferred deletion cannot reach the
        // destroyed controller.
        window->detach();
        window->hide();
    }
}

void GlobalPreferencesWindowController::setContentViewController(QWidget* content)
{
    QWidget* window = this->window();
    if (!window || content == m_content)
        return;
    // Content that its owner has already moved to another parent is left alone.
    if (m_content && m_content->parentWidget() == window) {
        window->layout()->removeWidget(m_content);
        m_content->hide();
        // As a child it would be deleted along with the window.
        m_content->setParent(nullptr);
    }
    m_content = content;
    if (content) {
        window->layout()->addWidget(content);
        content->show();
    }
}

void GlobalPreferencesWindowController::windowWillClose()
{
    // With no delegate set, or one already gone, the window just closes.
    if (GlobalPreferencesWindowDelegate* delegate = m_delegate.get())
        delegate->windowWillClose();
}

} // namespace lumivast
