#pragma once

#include "LumivastStreamingAppKit/playback/WindowControllerContentCoordinator.h"

#include <memory>

class QWidget;

namespace lumivast {

class ContentSettingService;
class ContentViewerService;
class PIPService;

// A main window's content coordinator as a picture-in-picture window needs it: the content's
// widget, which the window borrows, and the services of the window the content came from
// (its per-window set), which go with the content. The window content coordinator implements
// it. Main thread only.
class PIPWindowContent : public WindowControllerContentCoordinator {
public:
    // The content view controller; none before the coordinator has started. When it is a
    // WindowToolProvider, picture-in-picture writes its tool-window state.
    virtual QWidget* contentViewController() const = 0;

    virtual std::shared_ptr<PIPService> pipService() const = 0;
    virtual std::shared_ptr<ContentSettingService> contentSettingService() const = 0;
    virtual std::shared_ptr<ContentViewerService> contentViewerService() const = 0;
};

} // namespace lumivast
