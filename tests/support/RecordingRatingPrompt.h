#pragma once

#include "LumivastStreamingAppKit/platform/desktop/RatingPrompt.h"

namespace lumivast::test {

// Counts the invitations instead of showing them.
class RecordingRatingPrompt : public platform::RatingPrompt {
public:
    void requestReview() override { ++requests; }

    int requests = 0;
};

} // namespace lumivast::test
