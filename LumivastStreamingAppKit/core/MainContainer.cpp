#include "LumivastStreamingAppKit/core/MainContainer.h"

#include "LumivastStreamingAppKit/platform/Log.h"

namespace lumivast {

std::shared_ptr<di::Container> sharedMainContainer()
{
    // A function-local static: made once even when several threads arrive together.
    static const std::shared_ptr<di::Container> container = std::make_shared<di::Container>(
        [](const std::string& line) { platform::systemLog(QString::fromStdString(line)); });
    return container;
}

di::Container& mainContainer()
{
    return *sharedMainContainer();
}

} // namespace lumivast
