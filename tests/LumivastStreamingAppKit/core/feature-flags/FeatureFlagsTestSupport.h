/*
 * Gives the flag tests an inner service they can steer and a recorder for change announcements.
 * The table service answers from a map that a test may rewrite at any time; rewriting it announces
 * nothing, so a test calls announce itself. The recorder subscribes to a service and keeps the
 * announcements in order of arrival.
 */
#pragma once

#include "support/CapturedOutput.h"
#include "support/EventLoop.h"

#include "LumivastStreamingAppKit/core/feature-flags/FeatureFlagsService.h"
#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace lumivast::test {

// An inner service whose answers a test sets, counting the questions it gets.
class TableFeatureFlagsService : public FeatureFlagsService {
public:
    explicit TableFeatureFlagsService(QMap<QString, bool> values = {}) : values(std::move(values)) {}

    using FeatureFlagsService::isEnabled;
    bool specifiesFeatureFlagValue(const QString& identifier) override
    {
        ++specifyQuestions;
        return values.contains(identifier);
    }
    bool isEnabled(const QString& identifier) override
    {
        ++enabledQuestions;
        // An identifier missing from the map gives false, just like an entry set to false.
        return values.value(identifier, false);
    }
    void force(const QString&, bool) override {}

    // Names this table as the sender, so a test can see whether a wrapper puts itself in that
    // place when it passes the change on.
    void announce(const FeatureFlagsChange& change) { m_center.notify(change, this); }

    QMap<QString, bool> values;
    int specifyQuestions = 0;
    int enabledQuestions = 0;

protected:
    FeatureFlagsObservationCenter& onChangeObservationCenter() override { return m_center; }

private:
    FeatureFlagsObservationCenter m_center;
};

struct ChangeRecorder {
    struct Event {
        FeatureFlagsService* sender;
        FeatureFlagsChange change;
        bool onMainQueue;
    };
    std::vector<Event> events;

    static std::shared_ptr<ChangeRecorder> observing(FeatureFlagsService& service)
    {
        auto recorder = std::make_shared<ChangeRecorder>();
        // The recorder reaches the callback as self, so the lambda captures nothing. The queue is
        // noted at the moment of delivery, since it could not be found out afterwards.
        service.onChange(recorder, [](ChangeRecorder& self, FeatureFlagsService* const& sender, const FeatureFlagsChange& change) {
            self.events.push_back({sender, change, platform::MainQueue::isCurrent()});
        });
        return recorder;
    }
};

} // namespace lumivast::test
