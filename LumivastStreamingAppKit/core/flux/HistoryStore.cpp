#include "LumivastStreamingAppKit/core/flux/HistoryStore.h"

#include "LumivastStreamingAppKit/core/AppTraceService.h"

#include <limits>

namespace lumivast {

namespace {

const QString kIncrementLaunchCount = QStringLiteral("incrementLaunchCount");
const QString kIncrementTrailerViewsCount = QStringLiteral("incrementTrailerViewsCount");
const QString kIncrementPip = QStringLiteral("incrementPip");
const QString kDidInviteUserToRateApp = QStringLiteral("didInviteUserToRateApp");

struct Counter {
    QString key;
    qint64 (AppTraceService::*read)() const;
};

// The counter an action raises.
std::optional<Counter> counterOf(const QString& actionName)
{
    if (actionName == kIncrementLaunchCount)
        return Counter{QStringLiteral("launchCount"), &AppTraceService::launchCount};
    if (actionName == kIncrementTrailerViewsCount)
        return Counter{QStringLiteral("trailerViews"), &AppTraceService::trailerViews};
    if (actionName == kIncrementPip)
        return Counter{QStringLiteral("pipCount"), &AppTraceService::pipCount};
    return std::nullopt;
}

} // namespace

std::shared_ptr<HistoryStore> HistoryStore::create(std::shared_ptr<AppTraceService> appTraceService, Dispatcher& dispatcher)
{
    std::shared_ptr<HistoryStore> store(new HistoryStore(std::move(appTraceService)));
    // The dispatcher owns the store from here on, so the handler may hold it plainly.
    HistoryStore* self = store.get();
    store->registerOnDispatcher(dispatcher, [self](const Action& action) { self->handle(action); });
    return store;
}

void HistoryStore::handle(const Action& action)
{
    if (const std::optional<Counter> counter = counterOf(action.name)) {
        m_changedCounter = counter->key;
        const qint64 current = ((*m_appTraceService).*(counter->read))();
        // A counter at its largest value stays there. One below zero (damaged, or 2^64 - 1 read
        // back as -1) was kept by a program that had already run: raised to 0 it would make the
        // next start look like the first, so it counts as one.
        const qint64 raised = current < 0 ? 1 : current == std::numeric_limits<qint64>::max() ? current : current + 1;
        m_appTraceService->setTraceValue(raised, counter->key);
    } else if (action.name == kDidInviteUserToRateApp) {
        m_changedCounter.reset();
        m_appTraceService->setTraceValue(true, QStringLiteral("didInvite"));
    } else {
        return;
    }
    emmitChange();
}

void HistoryActionCreator::incrementApplicationLaunchCount()
{
    dispatch(kIncrementLaunchCount, {});
}

void HistoryActionCreator::incrementTrailerViewsCount()
{
    dispatch(kIncrementTrailerViewsCount, {});
}

void HistoryActionCreator::incrementPip()
{
    dispatch(kIncrementPip, {});
}

void HistoryActionCreator::didInviteUserToRateApp()
{
    dispatch(kDidInviteUserToRateApp, {});
}

HistoryActionCreator& historyActionCreator()
{
    // Never destroyed, like the shared dispatcher it sends to.
    static HistoryActionCreator* const creator = new HistoryActionCreator(Dispatcher::shared());
    return *creator;
}

} // namespace lumivast
