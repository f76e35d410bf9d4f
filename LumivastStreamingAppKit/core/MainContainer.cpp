#include "LumivastStreamingAppKit/core/MainContainer.h"

#include "LumivastStreamingAppKit/platform/process/Log.h"

namespace lumivast {

std::shared_ptr<di::Container> sharedMainContainer()
{
    // Made once even when several threads arrive together, and never destroyed: the services
    // it keeps must not be torn down during exit, after the application object is gone.
    static const auto* const container = new std::shared_ptr<di::Container>(std::make_shared<di::Container>(
        [](const std::string& line) { platform::systemLog(QString::fromStdString(line)); }));
    return *container;
}

di::Container& mainContainer()
{
    return *sharedMainContainer();
}

} // namespace lumivast
