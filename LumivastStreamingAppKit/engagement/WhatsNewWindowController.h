#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/engagement/WhatsNewViewController.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowController.h"

#include <QWidget>

namespace lumivast {

// The What's New window: a fixed-size window meant to be shown as a sheet. Sheets block their
// main window, menu bar included, so it carries the key equivalents of the application menu
// (Quit among them): quitting stays possible while it shows. Escape and Ctrl+W are its
// content's close action.
class WhatsNewWindow : public QWidget {
public:
    explicit WhatsNewWindow(QWidget* parent = nullptr);
};

// The What's New screen's window and its content, the scene "whatsNewWindowController" of the
// "Main" storyboard. Main thread only.
class WhatsNewWindowController : public platform::WindowController {
public:
    static const QString storyboardName;
    static const QString sceneIdentifier;

    explicit WhatsNewWindowController(WhatsNewEnvironment environment = {});
    ~WhatsNewWindowController() override;

    WhatsNewViewController* whatsNewViewController() const;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, WhatsNewWindowController)

} // namespace lumivast
