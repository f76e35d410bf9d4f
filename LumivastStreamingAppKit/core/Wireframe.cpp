/*
 * Reports usage along two independent routes, the registered analytics service and the shared
 * analytics helper; when one is missing, the other still gets the event. The named events pass
 * through trackUx, which fixes the category, to trackEvent, while screens go through trackScreen.
 * Both targets are looked up anew for each report, so no state is kept here between calls.
 * Metadata reaches the service only.
 */
#include "LumivastStreamingAppKit/core/Wireframe.h"

#include "LumivastStreamingAppKit/core/AnalyticsHelper.h"
#include "LumivastStreamingAppKit/core/AppTraceService.h"
#include "LumivastStreamingAppKit/core/MainContainer.h"

#include <QDateTime>
#include <QSysInfo>

namespace lumivast {

namespace {

const QString kUx = QStringLiteral("ux");

// Integer division drops the fraction toward zero, so a negative span is made positive, rounded up
// and negated again. 90,000 s gives 1; -1 s gives -((1 + 86,399) / 86,400) = -1, where a plain
// division would give 0.
QString wholeDaysSince(const QDateTime& date, const QDateTime& now)
{
    const qint64 seconds = date.secsTo(now);
    // Rounded down, also for a date ahead of now.
    const qint64 days = seconds >= 0 ? seconds / 86'400 : -((-seconds + 86'399) / 86'400);
    return QString::number(days);
}

void trackUx(const QString& eventName, const std::optional<AnalyticsProperties>& metadata = std::nullopt)
{
    Wireframe::trackEvent(kUx, eventName, metadata);
}

} // namespace

void Wireframe::trackEvent(const QString& category, const QString& eventName,
                           const std::optional<AnalyticsProperties>& metadata)
{
    if (const std::shared_ptr<AnalyticsService> analytics = OptionalRequirement<AnalyticsService>().get())
        analytics->trackEvent(eventName, metadata);
    if (const std::shared_ptr<AnalyticsHelper> helper = AnalyticsHelper::sharedInstance())
        helper->recordCachedEventWithCategory(category, eventName, eventName, 1);
}

void Wireframe::trackScreen(const QString& name, const std::optional<AnalyticsProperties>& metadata)
{
    if (const std::shared_ptr<AnalyticsService> analytics = OptionalRequirement<AnalyticsService>().get())
        analytics->trackScreen(name, metadata);
    if (const std::shared_ptr<AnalyticsHelper> helper = AnalyticsHelper::sharedInstance())
        helper->recordScreenWithName(name);
}

std::optional<AnalyticsProperties> Wireframe::baseMetadatas(const std::optional<QString>& breadcrumb)
{
    // Leaves before the app trace is asked for, so the trace is needed only when a service can
    // take the properties.
    if (!OptionalRequirement<AnalyticsService>().get())
        return std::nullopt;
    const std::shared_ptr<AppTraceService> trace = Requirement<AppTraceService>().get();
    // One reading of the clock serves both day counts. It also stands in for a missing install
    // date, which makes that count 0.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Flags and counts are written as text, and a missing breadcrumb keeps its key with an empty
    // value.
    return AnalyticsProperties{
        {QStringLiteral("isFirstInstall"), trace->isFirstInstall() ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("daysSinceFirstInstall"), wholeDaysSince(trace->firstInstallDate().date, now)},
        {QStringLiteral("daysSinceCurrentVersionInstall"), wholeDaysSince(trace->installDate().value_or(now), now)},
        {QStringLiteral("breadcrumb"), breadcrumb.value_or(QString())},
        {QStringLiteral("osVersion"), QSysInfo::prettyProductName()},
    };
}

void Wireframe::trackWhatsNewScreen()
{
    trackUx(QStringLiteral("WHATSNEW_Screen"), baseMetadatas());
}

void Wireframe::trackAppInForeground()
{
    trackUx(QStringLiteral("APP_foreground"), baseMetadatas());
}

void Wireframe::trackAppInBackground() {}

void Wireframe::trackRatingDoYouLikePrompt()
{
    trackUx(QStringLiteral("RATING_DoYouLikePrompt"));
}

void Wireframe::trackRatingSorryYouDontLikePrompt()
{
    trackUx(QStringLiteral("RATING_SorryYouDontLikePrompt"));
}

void Wireframe::trackRatingRateOnAppStorePrompt()
{
    trackUx(QStringLiteral("RATING_RateOnAppStorePrompt"));
}

void Wireframe::trackRatingUserFeedback(bool flag)
{
    // The answer is part of the event name, so the helper, which gets no metadata, can still tell
    // the two apart.
    trackUx(QStringLiteral("RATING_UserFeedback_") + (flag ? QStringLiteral("true") : QStringLiteral("false")));
}

void Wireframe::trackRatingUserReview(const RatingPromptResponse& response)
{
    switch (response.kind) {
    case RatingPromptResponse::Kind::rate:
        trackUx(QStringLiteral("RATING_UserReview_true"));
        break;
    // This and `never` share one event name and differ only in the "response" property, so the
    // helper records them alike.
    case RatingPromptResponse::Kind::notNow:
        trackUx(QStringLiteral("RATING_UserReview_false"), AnalyticsProperties{{"response", "notNow"}});
        break;
    case RatingPromptResponse::Kind::never:
        trackUx(QStringLiteral("RATING_UserReview_false"), AnalyticsProperties{{"response", "never"}});
        break;
    // No event for these kinds. Naming them instead of using a default lets a compiler that checks
    // enum switches point out a kind added later.
    case RatingPromptResponse::Kind::dialogResponse:
    case RatingPromptResponse::Kind::feedback:
    case RatingPromptResponse::Kind::unknown:
        break;
    }
}

void Wireframe::trackEnterPip()
{
    trackUx(QStringLiteral("PIP_enter"));
}

void Wireframe::trackExitPip() {}

void Wireframe::trackSupportPage()
{
    trackUx(QStringLiteral("SUPPORT_Page"));
}

void Wireframe::trackPlayTrailer()
{
    trackUx(QStringLiteral("TRAILER_play"));
}

} // namespace lumivast
