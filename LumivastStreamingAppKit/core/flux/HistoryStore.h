#pragma once

#include "LumivastStreamingAppKit/core/flux/Dispatcher.h"
#include "LumivastStreamingAppKit/core/flux/Store.h"

#include <QString>

#include <memory>
#include <optional>

namespace lumivast {

class AppTraceService;

// The usage counters of the app trace ("historyState"), changed by actions:
//   "incrementLaunchCount"       "launchCount" + 1
//   "incrementTrailerViewsCount" "trailerViews" + 1
//   "incrementPip"               "pipCount" + 1
//   "didInviteUserToRateApp"     "didInvite" = true
// A missing counter counts as 0, one below zero becomes 1 (it was kept by a program that had
// run before: the launch count must not come to 0, the first start's), one at the largest
// 64-bit value stays there; the trace saves each change at once. After each of these
// actions the store posts "StoreChangeNotification" with itself as object; other actions are
// ignored. Main thread only.
class HistoryStore : public BaseStore {
public:
    // Registers on the dispatcher, which keeps the store from then on.
    static std::shared_ptr<HistoryStore> create(std::shared_ptr<AppTraceService> appTraceService,
                                                Dispatcher& dispatcher = Dispatcher::shared());

    const std::shared_ptr<AppTraceService>& appTraceService() const { return m_appTraceService; }
    // The counter the last action raised ("launchCount", "trailerViews", "pipCount"); none
    // before the first action and after "didInviteUserToRateApp".
    const std::optional<QString>& changedCounter() const { return m_changedCounter; }

    QString description() const override { return QStringLiteral("LumivastStreamingAppKit.HistoryStore"); }

private:
    explicit HistoryStore(std::shared_ptr<AppTraceService> appTraceService) : m_appTraceService(std::move(appTraceService)) {}

    void handle(const Action& action);

    std::shared_ptr<AppTraceService> m_appTraceService;
    std::optional<QString> m_changedCounter;
};

// Sends the history store's actions (later, on the main queue).
class HistoryActionCreator : public BaseActionCreator {
public:
    using BaseActionCreator::BaseActionCreator;

    void incrementApplicationLaunchCount();
    void incrementTrailerViewsCount();
    void incrementPip();
    void didInviteUserToRateApp();
};

// The one action creator on the shared dispatcher, made on first use.
HistoryActionCreator& historyActionCreator();

} // namespace lumivast
