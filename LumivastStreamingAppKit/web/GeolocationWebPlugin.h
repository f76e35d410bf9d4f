#pragma once

#include "Quillet/WebPlugin.h"

#include <memory>

namespace lumivast {

namespace di {
class Resolver;
}

// Answers the page's position requests from the application's geolocation service:
//   asyncGetCurrentPosition  answers {"coords": {"longitude", "latitude"}, "timestamp"} later,
//                            on the main queue; with no GeolocationService registered the
//                            call stays unanswered
class GeolocationWebPlugin : public quillet::WebPlugin {
public:
    // Resolves the service from `resolver` (the main container when none) on every call.
    explicit GeolocationWebPlugin(std::shared_ptr<di::Resolver> resolver = nullptr);

private:
    std::shared_ptr<di::Resolver> m_resolver;
};

} // namespace lumivast
