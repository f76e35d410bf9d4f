#pragma once

namespace lumivast::platform {

// The desktop's invitation to rate the application. Linux desktops have none: the program
// brings its own (RatingPromptDialog). Main thread only.
class RatingPrompt {
public:
    virtual ~RatingPrompt() = default;

    // Shows the invitation and returns at once.
    virtual void requestReview() = 0;
};

} // namespace lumivast::platform
