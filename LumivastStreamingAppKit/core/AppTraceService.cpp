/*
 * Keeps the application's history across launches in one dictionary in the user defaults.
 * Constructing the service runs recordLaunch, which compares the stored build with the running one
 * and treats the launch as the first, a repeat or an update. The getters read the dictionary
 * afresh on each call, and setTraceValue reads it, changes one key and writes it back, so a change
 * is visible to the next getter at once. Only the outcome of the launch check is held in members.
 * The rating opt-out and the time of the last rating prompt are stored outside the dictionary and
 * are only read here.
 */
#include "LumivastStreamingAppKit/core/AppTraceService.h"

#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/platform/storage/PropertyList.h"

#include <QStringList>

namespace lumivast {

namespace {

// These texts are the stored format. Changing one makes the value that existing installations hold
// under the old text unreachable.
const QString kHistoryState = QStringLiteral("historyState");
const QString kFirstInstallDate = QStringLiteral("firstInstallDate");
const QString kInstallDate = QStringLiteral("installDate");
const QString kPrevVersion = QStringLiteral("prevVersion");
const QString kPrevShortVersion = QStringLiteral("prevShortVersion");
const QString kReleaseNotesShown = QStringLiteral("releaseNotesShown");
const QString kLaunchCount = QStringLiteral("launchCount");
const QString kDidInvite = QStringLiteral("didInvite");
const QString kPipCount = QStringLiteral("pipCount");
const QString kTrailerViews = QStringLiteral("trailerViews");
const QString kOpinion = QStringLiteral("opinionOnCurrentVersion");
const QString kDontAskBefore = QStringLiteral("dontAskForOpinionBeforeDate");
const QString kRatingDismissedDate = QStringLiteral("currentVersionRatingDismissedDate");
// This key and the next are looked up directly in the user defaults, beside the history dictionary
// and not inside it.
const QString kRatingOptOut = QStringLiteral("ratingOptOut");
const QString kTimeOfLastRatingPrompt = QStringLiteral("timeOfLastRatingPrompt");

// Seconds, as QDateTime::addSecs takes them. A day has 86,400, so the half year is 182 days and
// the year 365.
constexpr qint64 kTwoDays = 172'800;
constexpr qint64 kOneWeek = 604'800;
constexpr qint64 kOneYear = 31'536'000;
constexpr qint64 kHalfYear = 15'724'800;

// A stored QDateTime can be present and still invalid; treating that as missing lets callers test
// the optional alone.
std::optional<QDateTime> dateValue(const QVariant& value)
{
    const std::optional<QDateTime> date = platform::exactValue<QDateTime>(value);
    return date && date->isValid() ? date : std::nullopt;
}


// The type is checked first because toBool also converts numbers and text: a stored 1 or "yes"
// would otherwise count as true.
bool boolValue(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<bool>() && value.toBool();
}

qint64 integerValue(const QVariant& value)
{
    // Accepts the integer types a stored number may come back as. A missing key gives an invalid
    // variant and so 0, and text such as "5" also gives 0 instead of being converted.
    switch (value.metaType().id()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Long:
        return value.toLongLong();
    default:
        return 0;
    }
}

} // namespace

std::optional<EstimatedDate> EstimatedDate::fromDictionary(const QVariantMap& dictionary)
{
    const std::optional<QDateTime> date = dateValue(dictionary.value(QStringLiteral("date")));
    const std::optional<QString> type = platform::exactValue<QString>(dictionary.value(QStringLiteral("type")));
    if (!date || !type)
        return std::nullopt;
    if (*type == QLatin1String("on"))
        return on(*date);
    if (*type == QLatin1String("before"))
        return before(*date);
    // The comparison is exact, so "On" or any other text is as good as no date, and
    // firstInstallDate then uses its fallback.
    return std::nullopt;
}

QVariantMap EstimatedDate::dictionary() const
{
    // The two texts must stay the ones fromDictionary recognises, or dates written here could not
    // be read back.
    return {{QStringLiteral("type"), type == Type::on ? QStringLiteral("on") : QStringLiteral("before")},
            {QStringLiteral("date"), date}};
}

EstimatedDate EstimatedDate::reconciled(const std::optional<QDateTime>& installDate) const
{
    // With an install date of 3 May, an estimate of 1 May is kept, while 3 May or 5 May becomes
    // "before 3 May", even if it was marked as exact.
    if (!installDate || date < *installDate)
        return *this;
    return before(*installDate);
}

QString userOpinionText(UserOpinion opinion)
{
    switch (opinion) {
    case UserOpinion::isHappy: return QStringLiteral("isHappy");
    case UserOpinion::hasSomeFeatureRequest: return QStringLiteral("hasSomeFeatureRequest");
    case UserOpinion::hasSomeProblem: return QStringLiteral("hasSomeProblem");
    case UserOpinion::hasSomeIdea: return QStringLiteral("hasSomeIdea");
    }
    return {};
}

std::optional<UserOpinion> userOpinionFromText(const QString& text)
{
    // Searches through userOpinionText, so each text is written in one place. A new opinion must
    // be added to this list too, or its stored text reads as no opinion.
    for (const UserOpinion opinion : {UserOpinion::isHappy, UserOpinion::hasSomeFeatureRequest,
                                      UserOpinion::hasSomeProblem, UserOpinion::hasSomeIdea}) {
        if (userOpinionText(opinion) == text)
            return opinion;
    }
    return std::nullopt;
}

BaseAppTraceService::BaseAppTraceService(platform::UserDefaults& userDefaults,
                                         std::shared_ptr<AppVersionsProvider> versionProvider, Clock clock)
    : m_userDefaults(userDefaults),
      m_versionProvider(versionProvider ? std::move(versionProvider) : std::make_shared<BundleAppVersionProvider>()),
      m_clock(clock ? std::move(clock) : Clock(&QDateTime::currentDateTimeUtc))
{
    // All members are set by now, which recordLaunch relies on for the clock and the versions. A
    // virtual call in a constructor runs this class's version, so a subclass's override takes no
    // part here.
    recordLaunch();
}

QVariantMap BaseAppTraceService::historyState() const
{
    return m_userDefaults.dictionary(kHistoryState).value_or(QVariantMap());
}

QVariant BaseAppTraceService::traceValue(const QString& key) const
{
    return historyState().value(key);
}

EstimatedDate BaseAppTraceService::firstInstallDate() const
{
    const QVariant stored = traceValue(kFirstInstallDate);
    if (stored.metaType() == QMetaType::fromType<QVariantMap>()) {
        if (std::optional<EstimatedDate> date = EstimatedDate::fromDictionary(stored.toMap()))
            return *date;
    }
    // Without a readable estimate, the install date serves as the upper bound; without that, the
    // present moment does, so callers always get a date.
    return EstimatedDate::before(installDate().value_or(m_clock()));
}

std::optional<QDateTime> BaseAppTraceService::installDate() const
{
    return dateValue(traceValue(kInstallDate));
}

// After the launch check this equals the running build. The build that was replaced is found in
// update().
std::optional<QString> BaseAppTraceService::prevVersion() const
{
    return platform::exactValue<QString>(traceValue(kPrevVersion));
}

bool BaseAppTraceService::releaseNotesShown() const
{
    return boolValue(traceValue(kReleaseNotesShown));
}

qint64 BaseAppTraceService::launchCount() const
{
    // A count never set reads as 0. An update puts this one back to 0, while the picture of
    // pipCount and trailerViews carries on across versions.
    return integerValue(traceValue(kLaunchCount));
}

qint64 BaseAppTraceService::pipCount() const
{
    return integerValue(traceValue(kPipCount));
}

qint64 BaseAppTraceService::trailerViews() const
{
    return integerValue(traceValue(kTrailerViews));
}

bool BaseAppTraceService::didInvite() const
{
    return boolValue(traceValue(kDidInvite));
}

std::optional<UserOpinion> BaseAppTraceService::opinionOnCurrentVersion() const
{
    const std::optional<QString> text = platform::exactValue<QString>(traceValue(kOpinion));
    // Text that matches no known opinion is treated like no answer.
    return text ? userOpinionFromText(*text) : std::nullopt;
}

std::optional<QDateTime> BaseAppTraceService::dontAskForOpinionBeforeDate() const
{
    return dateValue(traceValue(kDontAskBefore));
}

std::optional<QDateTime> BaseAppTraceService::timeOfLastRatingPrompt() const
{
    return dateValue(m_userDefaults.object(kTimeOfLastRatingPrompt));
}

QVariantMap BaseAppTraceService::traceDescription() const
{
    const std::optional<QDateTime> lastPrompt = timeOfLastRatingPrompt();
    // With no prompt recorded, the key stays in the description with an invalid value.
    return {{kHistoryState, historyState()},
            {kRatingOptOut, m_userDefaults.boolValue(kRatingOptOut)},
            {kTimeOfLastRatingPrompt, lastPrompt ? QVariant(*lastPrompt) : QVariant()}};
}

void BaseAppTraceService::setTraceValue(const QVariant& value, const QString& key)
{
    QVariantMap state = historyState();
    if (value.isValid())
        state.insert(key, value);
    else
        state.remove(key);
    // The store writes the file off the main thread once the burst of changes ends: a launch
    // sets several values, and the file holds the history too, which may be large.
    m_userDefaults.set(kHistoryState, state);
    // The description is read back through the store, so this has to come after the write to show
    // the new value.
    platform::systemLog(QStringLiteral("New Trace : ") + platform::propertyListDescription(traceDescription()));
}

void BaseAppTraceService::recordLaunch()
{
    const QString build = m_versionProvider->version();
    const QString shortVersion = m_versionProvider->shortVersion();
    // Must be read before anything below overwrites it; its absence is what marks a first launch.
    const std::optional<QString> previous = prevVersion();

    if (!previous) {
        const QDateTime now = m_clock();
        setTraceValue(EstimatedDate::on(now).dictionary(), kFirstInstallDate);
        setTraceValue(now, kInstallDate);
        setTraceValue(build, kPrevVersion);
        setTraceValue(shortVersion, kPrevShortVersion);
    } else if (*previous == build) {
        // The flag is lowered on the next launch of the same build. The check spares a write and a
        // log entry when it is already down.
        if (releaseNotesShown())
            setTraceValue(false, kReleaseNotesShown);
    } else {
        // Builds are compared only for being different, so going back to an older build takes this
        // path as well.
        platform::systemLog(QStringLiteral("App updated from %1 to %2").arg(*previous, build));
        m_isFirstInstall = false;
        m_update = Update{*previous, build};
        // Must run before the install date is replaced below: the estimate is bounded by the
        // previous install, not by this update.
        setTraceValue(firstInstallDate().reconciled(installDate()).dictionary(), kFirstInstallDate);
        setTraceValue(build, kPrevVersion);
        setTraceValue(shortVersion, kPrevShortVersion);
        setTraceValue(false, kReleaseNotesShown);
        setTraceValue(qint64(0), kLaunchCount);
        setTraceValue(m_clock(), kInstallDate);
        setTraceValue(false, kDidInvite);
        // The answers belonged to the replaced version; an invalid value removes them, so the new
        // version starts without any.
        setTraceValue(QVariant(), kRatingDismissedDate);
        setTraceValue(QVariant(), kOpinion);
        if (const std::optional<QDateTime> postponement = opinionPostponementAfterUpdate())
            setTraceValue(*postponement, kDontAskBefore);
    }

    // Reached on all three paths. It gives a first launch its two days of quiet and fills in a
    // date that is missing or unreadable.
    if (!dontAskForOpinionBeforeDate())
        setTraceValue(m_clock().addSecs(kTwoDays), kDontAskBefore);
}

std::optional<QDateTime> BaseAppTraceService::opinionPostponementAfterUpdate() const
{
    const QDateTime now = m_clock();
    // This version gets the half year whatever date is stored, so the check comes before the
    // stored date is looked at.
    if (m_versionProvider->shortVersion() == QLatin1String("4.6.2"))
        return now.addSecs(kHalfYear);
    const std::optional<QDateTime> current = dontAskForOpinionBeforeDate();
    // Guarantees two days of quiet after an update. A date one day ahead, or already past and so
    // negative here, moves to two days from now; one five days ahead is left alone.
    if (current && now.secsTo(*current) <= kTwoDays)
        return now.addSecs(kTwoDays);
    return std::nullopt;
}

void BaseAppTraceService::postponeOpinionRequestForAWeek()
{
    postponeOpinionRequest(kOneWeek);
}

void BaseAppTraceService::postponeOpinionRequestForAYear()
{
    postponeOpinionRequest(kOneYear);
}

void BaseAppTraceService::postponeOpinionRequest(qint64 seconds)
{
    // Counts from now and replaces the stored date; it does not add to a wait already running.
    setTraceValue(m_clock().addSecs(seconds), kDontAskBefore);
}

} // namespace lumivast
