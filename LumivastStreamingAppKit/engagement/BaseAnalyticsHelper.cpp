/*
 * Collects screens and events in the user defaults and sends them in periodic reports. A report
 * moves the stored lists into a ReportRun, whose hits go out one after another off the main
 * thread; its result returns to the main queue, where the failure count is updated and the next
 * report is allowed. The stored lists are changed by reading, editing and writing back, so this
 * has to happen on the main thread. State is shared with queued work through weak pointers, so
 * work that arrives after the helper is gone does nothing.
 */
#include "LumivastStreamingAppKit/engagement/BaseAnalyticsHelper.h"

#include "LumivastAPIKit/EnvironmentSetting.h"

#include "LumivastStreamingAppKit/engagement/ProductionNetworkHandler.h"
#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <functional>
#include <limits>

namespace lumivast {

namespace {

const QString kScreens = QStringLiteral("analyticsScreens");
const QString kEvents = QStringLiteral("analyticsEvents");
const QString kSendErrors = QStringLiteral("analyticsSendErrors");
const QString kMachineIdentifier = QStringLiteral("analyticsMachineIdentifier");

// Rewrites the whole list for one entry. Two calls at the same time could lose an entry, which is
// why recording goes through onMainQueue().
void appendToList(platform::UserDefaults& defaults, const QString& key, const QVariant& entry)
{
    QVariantList list = defaults.list(key).value_or(QVariantList());
    list.append(entry);
    defaults.set(key, list);
}

quint64 storedErrorCount(const platform::UserDefaults& defaults)
{
    // A negative stored number counts as zero; cast directly, -1 would become the largest quint64.
    return quint64(std::max<qint64>(0, defaults.integer(kSendErrors)));
}

void storeErrorCount(platform::UserDefaults& defaults, quint64 count)
{
    // A count of zero is stored as no entry, which reads back as zero. Larger counts are capped to
    // the signed range the store holds.
    if (count == 0)
        defaults.remove(kSendErrors);
    else
        defaults.set(kSendErrors, qint64(std::min<quint64>(count, quint64(std::numeric_limits<qint64>::max()))));
}

// What one report sends, captured on the main thread when it starts; the hits then go out one
// after another off the main thread.
struct ReportRun {
    // Shared, so the run keeps its handler even if setNetworkHandler() installs another one
    // meanwhile.
    std::shared_ptr<AnalyticsNetworkHandler> handler;
    QString machineIdentifier;
    QString account;
    QString appName;
    QString appVersion;
    QStringList screens;
    std::vector<AnalyticsEvent> events;
    // The failures of earlier reports; above zero, they add one more event to the end of this run.
    quint64 storedErrorCount = 0;
    // Runs off the main thread once every hit has been tried.
    std::function<void(quint64 failures, bool errorEventSent)> finish;

    // Position in the sequence of screens, events and failure event. It needs no lock, because the
    // next step is queued after the previous hit has completed.
    qsizetype next = 0;
    // Hits of this run that failed, without the failure event itself.
    quint64 failures = 0;
    bool errorEventSent = false;
};

// Sends one hit and queues itself again from that hit's completion, which keeps the order and
// holds the run alive between hits. A handler that never calls its completion would stop the chain
// before finish(), and no further report could start.
void sendNext(const std::shared_ptr<ReportRun>& run)
{
    const qsizetype screenCount = run->screens.size();
    const qsizetype eventCount = qsizetype(run->events.size());
    // With 2 screens, 3 events and a stored failure count, indexes 0 and 1 are screens, 2 to 4
    // events, 5 the failure event, and 6 ends the run. Without stored failures, index 5 ends it.
    // An empty run ends at index 0.
    const qsizetype index = run->next++;

    QByteArray payload;
    bool isErrorEvent = false;
    if (index < screenCount) {
        payload = run->handler->createScreenViewPayload(run->screens[index], run->machineIdentifier, run->account,
                                                        run->appName, run->appVersion);
    } else if (index < screenCount + eventCount) {
        payload = run->handler->createEventPayload(run->events[size_t(index - screenCount)], run->machineIdentifier,
                                                   run->account, run->appName, run->appVersion);
    } else if (index == screenCount + eventCount && run->storedErrorCount > 0) {
        const AnalyticsEvent errorEvent{QStringLiteral("Error"), QStringLiteral("Analytics Send Failure"), std::nullopt,
                                        qint64(std::min<quint64>(run->storedErrorCount,
                                                                 quint64(std::numeric_limits<qint64>::max())))};
        payload = run->handler->createEventPayload(errorEvent, run->machineIdentifier, run->account, run->appName,
                                                   run->appVersion);
        isErrorEvent = true;
    } else {
        run->finish(run->failures, run->errorEventSent);
        return;
    }

    run->handler->sendPayload(payload, [run, isErrorEvent](bool sent) {
        // The failure event's own failure is not counted: its count is still stored.
        if (isErrorEvent)
            run->errorEventSent = sent;
        else if (!sent)
            ++run->failures;
        // Off the loader's thread, whose completions must stay short.
        platform::BackgroundQueue::async([run] { sendNext(run); });
    });
}

} // namespace

// The part of the helper that queued work may still need. The helper owns it; callbacks hold it
// weakly and lock it on the main queue. The user defaults are a reference and must outlive it.
struct BaseAnalyticsHelper::State {
    explicit State(platform::UserDefaults& defaults) : defaults(defaults) {}

    platform::UserDefaults& defaults;
    // Set when a report starts and cleared on the main queue when its result has been stored.
    bool reportInProgress = false;
};

namespace {

// Recording is meant for the main thread; a call from elsewhere is moved there rather than
// racing the main thread's read-modify-write of the stored lists.
template <typename State, typename Work>
void onMainQueue(const std::shared_ptr<State>& state, Work work)
{
    // Without an application object there is no event loop to deliver queued work, so it runs in
    // place.
    if (!QCoreApplication::instance() || platform::MainQueue::isCurrent()) {
        work(*state);
        return;
    }
    // The weak pointer drops the work if the helper is destroyed before the main queue gets to it.
    platform::MainQueue::async([weak = std::weak_ptr<State>(state), work = std::move(work)] {
        if (const auto strong = weak.lock())
            work(*strong);
    });
}

} // namespace

const QString BaseAnalyticsHelper::defaultAppName = QStringLiteral("My App");
const QString BaseAnalyticsHelper::defaultAppVersion = QStringLiteral("0.0");

BaseAnalyticsHelper::Settings BaseAnalyticsHelper::Settings::standard()
{
    Settings settings;
    settings.endpoint = api::environmentSetting("LUMIVAST_ANALYTICS_ENDPOINT", ProductionNetworkHandler::defaultEndpoint);
    // The empty default stands for "not set"; the account then stays unset, and the one passed to
    // beginPeriodicReportingWithAccount() is used.
    const QString account = api::environmentSetting("LUMIVAST_ANALYTICS_ACCOUNT", QString());
    if (!account.isEmpty())
        settings.account = account;
    return settings;
}

BaseAnalyticsHelper::BaseAnalyticsHelper() : BaseAnalyticsHelper(platform::UserDefaults::standard()) {}

// A handler in the settings takes precedence; otherwise one is made from their endpoint and
// session. The interval is raised to at least 1 ms, since a zero QTimer interval would fire on
// every pass of the event loop.
BaseAnalyticsHelper::BaseAnalyticsHelper(platform::UserDefaults& defaults, Settings settings)
    : m_state(std::make_shared<State>(defaults)),
      m_networkHandler(settings.networkHandler
                           ? std::move(settings.networkHandler)
                           : std::make_shared<ProductionNetworkHandler>(settings.endpoint, settings.session)),
      m_accountSetting(std::move(settings.account)),
      m_appName(defaultAppName),
      m_appVersion(defaultAppVersion),
      m_launchDate(QDateTime::currentDateTime()),
      m_sendInterval(std::max(settings.reportInterval, std::chrono::milliseconds(1)))
{
}

void BaseAnalyticsHelper::installAsStandard()
{
    AnalyticsHelper::setStandardMaker([] { return std::make_shared<BaseAnalyticsHelper>(); });
}

BaseAnalyticsHelper::~BaseAnalyticsHelper()
{
    // The timer belongs to the application object, and its tick holds a plain `this`; left alone,
    // it would go on calling a destroyed helper.
    delete m_timer.data();
}

void BaseAnalyticsHelper::recordScreenWithName(const QString& name)
{
    onMainQueue(m_state, [name](State& state) { appendToList(state.defaults, kScreens, name); });
}

void BaseAnalyticsHelper::recordCachedEventWithCategory(const QString& category, const QString& action,
                                                        const QString& label, qint64 value)
{
    // All four fields are set here, so an empty label or a value of 0 is stored as well and not
    // left out.
    const QVariantMap event = AnalyticsEvent{category, action, label, value}.dictionaryRepresenation();
    onMainQueue(m_state, [event](State& state) { appendToList(state.defaults, kEvents, event); });
}

void BaseAnalyticsHelper::beginPeriodicReportingWithAccount(const QString& account, const QString& name,
                                                            const QString& version)
{
    // An account from the settings wins over the one passed in.
    m_googleAccountIdentifier = m_accountSetting.value_or(account);
    m_appName = name;
    m_appVersion = version;
    // These fields and this flag must be set before the report below, which copies the fields and
    // does nothing while the flag is off.
    m_allowReporting = true;
    resetTimer();
    createAndSendReport();
}

void BaseAnalyticsHelper::handleApplicationWillClose()
{
    // Stops later ticks from starting a report; a run already under way is not cancelled.
    m_allowReporting = false;
    // A clock set back since launch would give a negative duration, so it counts as 0.
    const qint64 seconds = std::max<qint64>(0, m_launchDate.secsTo(QDateTime::currentDateTime()));
    const QString label = QLocale().toString(m_launchDate, QLocale::ShortFormat);
    // Written here and now, not through the main queue: the process is about to end.
    appendToList(m_state->defaults, kEvents,
                 AnalyticsEvent{QStringLiteral("Application"), QStringLiteral("Close"), label, seconds}
                     .dictionaryRepresenation());
    m_state->defaults.synchronize();
}

void BaseAnalyticsHelper::setReportInterval(unsigned seconds)
{
    // An interval of 0 seconds becomes 1 ms. The new timer starts counting from now, so the time
    // already waited is lost.
    m_sendInterval = std::max(std::chrono::milliseconds(std::chrono::seconds(seconds)), std::chrono::milliseconds(1));
    resetTimer();
}

void BaseAnalyticsHelper::createAndSendReport()
{
    if (m_allowReporting)
        sendReport();
}

void BaseAnalyticsHelper::sendReport()
{
    // Ticks during a running report are skipped. What is recorded meanwhile stays stored for a
    // later report, and the stored failure count is not sent twice.
    if (m_state->reportInProgress)
        return;
    m_state->reportInProgress = true;

    auto run = std::make_shared<ReportRun>();
    run->handler = m_networkHandler;
    // The run gets copies of everything here, because its background steps must not touch the
    // helper or the stored lists.
    run->machineIdentifier = getUniqueMachineIdentifier();
    run->account = m_googleAccountIdentifier.value_or(QString());
    run->appName = m_appName;
    run->appVersion = m_appVersion;
    run->screens = recordedScreens().value_or(QStringList());
    run->events = recordedEvents();
    run->storedErrorCount = getErrorCount();
    // Taken out before sending: a hit that fails is counted, not sent again.
    clearRecordedScreens();
    clearRecordedEvents();

    const quint64 reportedErrorCount = run->storedErrorCount;
    // Called off the main thread, so it captures the state weakly and leaves every access to it to
    // the main queue.
    run->finish = [weak = std::weak_ptr<State>(m_state), reportedErrorCount](quint64 failures, bool errorEventSent) {
        if (!QCoreApplication::instance())
            return;
        platform::MainQueue::async([weak, reportedErrorCount, failures, errorEventSent] {
            const auto state = weak.lock();
            if (!state)
                return;
            // Once the failure event is delivered its count has been reported; only what failed
            // since (in this report) stays, so no failure is reported twice.
            const quint64 stored = storedErrorCount(state->defaults);
            // If 5 failures were reported and 2 hits failed in this run, 2 remain when the failure
            // event was delivered and 7 when it was not. If 3 more were recorded during the run,
            // stored is 8, and a delivered event leaves 8 - 5 + 2 = 5. The inner comparison keeps
            // the subtraction from wrapping when the count was cleared meanwhile.
            const quint64 unreported =
                errorEventSent ? (stored > reportedErrorCount ? stored - reportedErrorCount : 0) : stored;
            // Skips the write when the count is unchanged, as after a run without failures.
            if (unreported + failures != stored)
                storeErrorCount(state->defaults, unreported + failures);
            state->reportInProgress = false;
        });
    };
    platform::BackgroundQueue::async([run] { sendNext(run); });
}

void BaseAnalyticsHelper::resetTimer()
{
    // Before the first timer there is nothing to delete, and deleting null has no effect. The new
    // timer's parent is the application object, and Qt wants a child in its parent's thread, so
    // this must be called on the main thread.
    delete m_timer.data();
    // The ticks belong on the main thread, where reporting is started.
    m_timer = new QTimer(QCoreApplication::instance());
    m_timer->setInterval(m_sendInterval);
    // The timer is also the context of the connection, which therefore ends with it.
    QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] { createAndSendReport(); });
    m_timer->start();
}

std::optional<QStringList> BaseAnalyticsHelper::recordedScreens() const
{
    const std::optional<QVariantList> list = m_state->defaults.list(kScreens);
    // None means that nothing is stored; entries of another type are skipped below, so a stored
    // list can still give an empty result.
    if (!list)
        return std::nullopt;
    QStringList screens;
    for (const QVariant& entry : *list) {
        if (entry.typeId() == QMetaType::QString)
            screens.append(entry.toString());
    }
    return screens;
}

std::optional<QVariantList> BaseAnalyticsHelper::recordedEventDictionaries() const
{
    return m_state->defaults.list(kEvents);
}

std::vector<AnalyticsEvent> BaseAnalyticsHelper::recordedEvents() const
{
    std::vector<AnalyticsEvent> events;
    for (const QVariant& entry : recordedEventDictionaries().value_or(QVariantList())) {
        // An entry that is no dictionary is skipped, while a dictionary with unusable fields still
        // gives an event, with those fields empty.
        if (entry.typeId() == QMetaType::QVariantMap)
            events.push_back(AnalyticsEvent::analyticsEventWithDictionary(entry.toMap()));
    }
    return events;
}

void BaseAnalyticsHelper::clearRecordedScreens()
{
    m_state->defaults.remove(kScreens);
}

void BaseAnalyticsHelper::clearRecordedEvents()
{
    m_state->defaults.remove(kEvents);
}

quint64 BaseAnalyticsHelper::getErrorCount() const
{
    return storedErrorCount(m_state->defaults);
}

void BaseAnalyticsHelper::recordSendErrorWithCount(quint64 count)
{
    const quint64 stored = getErrorCount();
    // Adds at most the room left below the quint64 maximum, so the sum cannot wrap round to a
    // small count; storeErrorCount() then caps it to the signed range.
    storeErrorCount(m_state->defaults, stored + std::min(count, std::numeric_limits<quint64>::max() - stored));
}

void BaseAnalyticsHelper::clearErrors()
{
    m_state->defaults.remove(kSendErrors);
}

QString BaseAnalyticsHelper::getUniqueMachineIdentifier()
{
    // The identifier is made once and then reused, so the reports of later launches carry the same
    // one. An empty stored text counts as missing.
    if (const std::optional<QString> stored = m_state->defaults.string(kMachineIdentifier); stored && !stored->isEmpty())
        return *stored;
    const QString identifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    m_state->defaults.set(kMachineIdentifier, identifier);
    return identifier;
}

void BaseAnalyticsHelper::setNetworkHandler(std::shared_ptr<AnalyticsNetworkHandler> handler)
{
    // Null is ignored, because a run calls its handler without a check. A new handler takes effect
    // with the next report.
    if (handler)
        m_networkHandler = std::move(handler);
}

bool BaseAnalyticsHelper::reportInProgress() const
{
    return m_state->reportInProgress;
}

} // namespace lumivast
