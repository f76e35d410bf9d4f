#pragma once

#include "LumivastStreamingAppKit/core/feature-flags/FeatureFlagsService.h"

#include <memory>

namespace lumivast {

// Passes an inner service's announcements on as a wrapper's own. The wrapper owns the relay and
// the inner service holds it only weakly, so dropping the wrapper ends the forwarding and frees
// the stack.
class FeatureFlagsChangeRelay {
public:
    FeatureFlagsChangeRelay(FeatureFlagsService& wrapper, FeatureFlagsObservationCenter& wrapperCenter)
        : m_wrapper(&wrapper), m_wrapperCenter(&wrapperCenter) {}

    static void listen(const std::shared_ptr<FeatureFlagsChangeRelay>& relay, FeatureFlagsService& inner)
    {
        // The token is not kept: the registration ends with the relay.
        inner.onChange(relay, [](FeatureFlagsChangeRelay& self, FeatureFlagsService* const&, const FeatureFlagsChange& change) {
            self.m_wrapperCenter->notify(change, self.m_wrapper);
        });
    }

private:
    FeatureFlagsService* m_wrapper;
    FeatureFlagsObservationCenter* m_wrapperCenter;
};

} // namespace lumivast
