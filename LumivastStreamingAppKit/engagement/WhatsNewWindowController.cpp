/*
 * Registers the What's New scene with the storyboard registry and builds its window around a
 * WhatsNewViewController. Registration happens during static initialization, so the scene can be
 * instantiated by name without further setup. The window forwards its closing keys to the content
 * and borrows shortcuts from the first menu.
 */
#include "LumivastStreamingAppKit/engagement/WhatsNewWindowController.h"

#include "LumivastStreamingAppKit/core/Storyboardable.h"
#include "LumivastStreamingAppKit/platform/keys/ClosingKeys.h"
#include "LumivastStreamingAppKit/platform/process/Bundle.h"
#include "LumivastStreamingAppKit/windows/MainMenu.h"

#include <QAction>
#include <QMenu>
#include <QVBoxLayout>

namespace lumivast {

const QString WhatsNewWindowController::storyboardName = QStringLiteral("Main");
const QString WhatsNewWindowController::sceneIdentifier = QStringLiteral("whatsNewWindowController");

namespace {

constexpr int kWidth = 620;
constexpr int kHeight = 520;

// Must stay below the two name constants: statics in one source file are initialized in order, and
// this constructor reads both.
const struct SceneRegistration {
    SceneRegistration()
    {
        StoryboardRegistry::shared().add<WhatsNewWindowController>(
            WhatsNewWindowController::storyboardName, WhatsNewWindowController::sceneIdentifier,
            [] { return std::make_unique<WhatsNewWindowController>(); });
    }
} registration;

} // namespace

WhatsNewWindow::WhatsNewWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("WhatsNewWindow"));
    setWindowTitle(QStringLiteral("What's New"));
    setFixedSize(kWidth, kHeight);
    // The content is looked up at each key press because it is added only after this constructor
    // has run.
    platform::closeOnClosingKeys(*this, [this] {
        if (auto* content = findChild<WhatsNewViewController*>())
            content->closeButtonAction();
    });
    // The application menu is the first; its entries with a key equivalent work here too.
    const QList<QMenu*> menus = MainMenu::shared().menus();
    if (!menus.isEmpty()) {
        for (QAction* entry : menus.front()->actions()) {
            // Adds the menu's own QAction, not a copy, so its shortcut triggers the same command
            // from this window.
            if (!entry->shortcut().isEmpty())
                addAction(entry);
        }
    }
}

WhatsNewWindowController::WhatsNewWindowController(WhatsNewEnvironment environment)
{
    auto* window = new WhatsNewWindow;
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new WhatsNewViewController(std::move(environment), window));
    setWindow(window);
}

WhatsNewWindowController::~WhatsNewWindowController()
{
    // The window can be gone before its controller, hence the null test.
    if (QWidget* window = this->window())
        window->hide();
}

WhatsNewViewController* WhatsNewWindowController::whatsNewViewController() const
{
    QWidget* window = this->window();
    return window ? window->findChild<WhatsNewViewController*>() : nullptr;
}

} // namespace lumivast
