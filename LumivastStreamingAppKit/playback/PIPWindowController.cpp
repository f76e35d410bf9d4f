#include "LumivastStreamingAppKit/playback/PIPWindowController.h"

#include "LumivastStreamingAppKit/playback/PIPService.h"
#include "LumivastStreamingAppKit/playback/PIPWindow.h"

namespace lumivast {

namespace {

const StoryboardScene<PIPWindowController> scene(QStringLiteral("PIPWindowController"));

} // namespace

PIPWindowController::PIPWindowController() : WindowController(new PIPWindow)
{
}

PIPWindowController::~PIPWindowController()
{
    // The window goes later (see OwnedWidget); the content must not go with it.
    if (PIPWindow* window = pipWindow())
        window->takeContentView();
}

PIPWindow* PIPWindowController::pipWindow() const
{
    return qobject_cast<PIPWindow*>(window());
}

QWidget* PIPWindowController::contentViewController() const
{
    const PIPWindow* window = pipWindow();
    return window ? window->contentView() : nullptr;
}

void PIPWindowController::setContentViewController(QWidget* content)
{
    if (PIPWindow* window = pipWindow())
        window->setContentView(content);
}

void PIPWindowController::close()
{
    PIPWindow* window = pipWindow();
    if (!window)
        return;
    window->hide();
    window->takeContentView();
    setWindow(nullptr);
}

void PIPWindowController::setPIPService(std::shared_ptr<PIPService> service)
{
    m_pipService = std::move(service);
    if (PIPWindow* window = pipWindow(); window && m_pipService)
        window->setPIPService(m_pipService);
}

} // namespace lumivast
