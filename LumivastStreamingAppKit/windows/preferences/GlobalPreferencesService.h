#pragma once

#include "LumivastDIKit/TypeName.h"

#include <memory>

namespace lumivast {

namespace platform {
class WindowController;
}

// Kept in the main container for the preferences window; the window itself is opened by the app
// coordinator, and nothing asks this service for anything yet.
class GlobalPreferencesService {
public:
    virtual ~GlobalPreferencesService() = default;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, GlobalPreferencesService)

class BaseGlobalPreferencesService : public GlobalPreferencesService {
public:
    // None at creation.
    std::shared_ptr<platform::WindowController> windowController;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, BaseGlobalPreferencesService)

} // namespace lumivast
