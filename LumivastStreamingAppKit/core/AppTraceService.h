/*
 * Describes the history the application keeps about its installs, updates and use, and the service
 * that maintains it. The service takes its versions from an AppVersionsProvider, the time from a
 * clock function and its storage from the user defaults, so each can be replaced separately.
 * Creating a BaseAppTraceService already records the launch, after which isFirstInstall and update
 * tell what kind of launch it was. EstimatedDate and UserOpinion have conversions to and from the
 * form in which they are stored.
 */
#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/platform/process/Bundle.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace lumivast {

// A moment known exactly (on) or only as an upper bound (before).
struct EstimatedDate {
    // Stored as text, not as a number, so the order of the enumerators carries no meaning.
    enum class Type { on, before };

    Type type;
    // For a "before" estimate this is the latest possible moment, not the likely one.
    QDateTime date;

    static EstimatedDate on(QDateTime date) { return {Type::on, std::move(date)}; }
    static EstimatedDate before(QDateTime date) { return {Type::before, std::move(date)}; }

    // {"type": "on"|"before", "date": date}; empty when either is missing or unknown.
    static std::optional<EstimatedDate> fromDictionary(const QVariantMap& dictionary);
    // The inverse of fromDictionary for a valid date.
    QVariantMap dictionary() const;

    // Seconds from the date to now; positive for a date in the past.
    qint64 age(const QDateTime& now) const { return date.secsTo(now); }

    // An estimate no earlier than the install date cannot be right: the install bounds it.
    EstimatedDate reconciled(const std::optional<QDateTime>& installDate) const;

    // Compares the type too: "on" and "before" the same moment are different estimates.
    bool operator==(const EstimatedDate&) const = default;
};

// Stored by the text userOpinionText gives, so an enumerator may move but its text must stay.
enum class UserOpinion { isHappy, hasSomeFeatureRequest, hasSomeProblem, hasSomeIdea };

QString userOpinionText(UserOpinion opinion);
// Empty when the text is not exactly one that userOpinionText produces.
std::optional<UserOpinion> userOpinionFromText(const QString& text);

// Both are build versions ("CFBundleVersion").
struct Update {
    // Taken from the stored history, whereas the current version comes from the version provider.
    QString previousVersion;
    QString currentVersion;
    bool operator==(const Update&) const = default;
};

class AppVersionsProvider {
public:
    virtual ~AppVersionsProvider() = default;
    // The build version, which decides whether a launch counts as an update; shortVersion plays no
    // part in that comparison.
    virtual QString version() const = 0;
    virtual QString shortVersion() const = 0;
};

class BundleAppVersionProvider : public AppVersionsProvider {
public:
    explicit BundleAppVersionProvider(platform::Bundle bundle = platform::Bundle::main()) : m_bundle(std::move(bundle)) {}
    QString version() const override { return m_bundle.buildVersion(); }
    QString shortVersion() const override { return m_bundle.shortVersion(); }

private:
    platform::Bundle m_bundle;
};

// The application's own history across launches, kept in the "historyState" user default.
class AppTraceService {
public:
    virtual ~AppTraceService() = default;

    // True unless this launch is an update.
    virtual bool isFirstInstall() const = 0;
    // Set when the launch check found a different build; it then stays for the life of the
    // service.
    virtual std::optional<Update> update() const = 0;

    virtual EstimatedDate firstInstallDate() const = 0;
    // When the running build was first launched, since each update moves it; firstInstallDate
    // reaches back further.
    virtual std::optional<QDateTime> installDate() const = 0;
    virtual std::optional<QString> prevVersion() const = 0;
    virtual bool releaseNotesShown() const = 0;
    virtual qint64 launchCount() const = 0;
    virtual qint64 pipCount() const = 0;
    virtual qint64 trailerViews() const = 0;
    virtual bool didInvite() const = 0;
    virtual std::optional<UserOpinion> opinionOnCurrentVersion() const = 0;
    virtual std::optional<QDateTime> dontAskForOpinionBeforeDate() const = 0;
    // Kept outside the history, so setting this key through setTraceValue does not change what is
    // returned here.
    virtual std::optional<QDateTime> timeOfLastRatingPrompt() const = 0;
    virtual QVariantMap traceDescription() const = 0;

    // An invalid value removes the key.
    virtual void setTraceValue(const QVariant& value, const QString& key) = 0;
    // BaseAppTraceService calls this while it is constructed. A further call finds its own build
    // stored and is handled as a repeat launch, which lowers releaseNotesShown.
    virtual void recordLaunch() = 0;
    virtual void postponeOpinionRequestForAWeek() = 0;
    virtual void postponeOpinionRequestForAYear() = 0;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, AppTraceService)

class BaseAppTraceService : public AppTraceService {
public:
    using Clock = std::function<QDateTime()>;

    // Runs the launch bookkeeping. The store must outlive the service.
    explicit BaseAppTraceService(platform::UserDefaults& userDefaults = platform::UserDefaults::standard(),
                                 std::shared_ptr<AppVersionsProvider> versionProvider = nullptr,
                                 Clock clock = nullptr);

    bool isFirstInstall() const override { return m_isFirstInstall; }
    std::optional<Update> update() const override { return m_update; }

    EstimatedDate firstInstallDate() const override;
    std::optional<QDateTime> installDate() const override;
    std::optional<QString> prevVersion() const override;
    bool releaseNotesShown() const override;
    qint64 launchCount() const override;
    qint64 pipCount() const override;
    qint64 trailerViews() const override;
    bool didInvite() const override;
    std::optional<UserOpinion> opinionOnCurrentVersion() const override;
    std::optional<QDateTime> dontAskForOpinionBeforeDate() const override;
    std::optional<QDateTime> timeOfLastRatingPrompt() const override;
    QVariantMap traceDescription() const override;

    void setTraceValue(const QVariant& value, const QString& key) override;
    void recordLaunch() override;
    void postponeOpinionRequestForAWeek() override;
    void postponeOpinionRequestForAYear() override;
    // The wait starts at the clock's present time and replaces any earlier date, so a short wait
    // can cut a longer one.
    void postponeOpinionRequest(qint64 seconds);

private:
    QVariantMap historyState() const;
    QVariant traceValue(const QString& key) const;
    std::optional<QDateTime> opinionPostponementAfterUpdate() const;

    // Held by reference and not owned.
    platform::UserDefaults& m_userDefaults;
    // Stays true on a repeat launch of the same build; the update path of recordLaunch is what
    // clears it.
    bool m_isFirstInstall = true;
    std::optional<Update> m_update;
    // Not null even if the caller passed null: the constructor then puts in a provider for the
    // main bundle.
    std::shared_ptr<AppVersionsProvider> m_versionProvider;
    // The single source of the present time here, so a supplied clock controls all stored dates
    // and waits. An empty one is replaced by the current UTC time.
    Clock m_clock;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, BaseAppTraceService)

} // namespace lumivast
