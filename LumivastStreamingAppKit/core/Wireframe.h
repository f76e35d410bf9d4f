#pragma once

#include "LumivastStreamingAppKit/core/AnalyticsService.h"

#include <QString>

#include <optional>

namespace lumivast {

// The user's answer to the rating prompt.
struct RatingPromptResponse {
    enum class Kind { dialogResponse, feedback, rate, notNow, never, unknown };

    Kind kind = Kind::unknown;
    bool flag = false; // carried by dialogResponse and feedback only

    static RatingPromptResponse dialogResponse(bool flag) { return {Kind::dialogResponse, flag}; }
    static RatingPromptResponse feedback(bool flag) { return {Kind::feedback, flag}; }
    static RatingPromptResponse rate() { return {Kind::rate}; }
    static RatingPromptResponse notNow() { return {Kind::notNow}; }
    static RatingPromptResponse never() { return {Kind::never}; }
    static RatingPromptResponse unknown() { return {Kind::unknown}; }
};

// The one place through which the framework reports usage: every occurrence goes to the
// hosted analytics service (when one is defined) and to the measurement-protocol client.
class Wireframe {
public:
    Wireframe() = delete;

    static void trackEvent(const QString& category, const QString& eventName,
                           const std::optional<AnalyticsProperties>& metadata = std::nullopt);
    static void trackScreen(const QString& name, const std::optional<AnalyticsProperties>& metadata = std::nullopt);
    // Empty when no analytics service is defined. The app trace must be defined.
    static std::optional<AnalyticsProperties> baseMetadatas(const std::optional<QString>& breadcrumb = std::nullopt);

    static void trackWhatsNewScreen();
    static void trackAppInForeground();
    static void trackAppInBackground();
    static void trackRatingDoYouLikePrompt();
    static void trackRatingSorryYouDontLikePrompt();
    static void trackRatingRateOnAppStorePrompt();
    static void trackRatingUserFeedback(bool flag);
    static void trackRatingUserReview(const RatingPromptResponse& response);
    static void trackEnterPip();
    static void trackExitPip();
    static void trackSupportPage();
    static void trackPlayTrailer();

};

} // namespace lumivast
