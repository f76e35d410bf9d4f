#pragma once

#include "support/EventLoop.h"

#include "LumivastStreamingAppKit/platform/events/reactive/Signal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <tuple>

namespace reactive_test {

using namespace lumivast::platform;

// Runs the main queue for `milliseconds`.
inline void spin(int milliseconds)
{
    lumivast::test::runMainQueueFor(milliseconds);
}

// Runs the main queue until `done` holds or `milliseconds` have passed.
inline bool spinUntil(const std::function<bool()>& done, int milliseconds = 2000)
{
    return lumivast::test::runMainQueueUntil(done, milliseconds);
}

// A signal whose one subscriber the test drives by hand, and that says whether that
// subscription is still running.
template <class T>
struct ManualSource {
    struct State {
        std::optional<Observer<T>> observer;
        int subscriptions = 0;
        bool disposed = false;
    };
    std::shared_ptr<State> state = std::make_shared<State>();

    Signal<T> signal() const
    {
        return Signal<T>([state = state](const Observer<T>& observer) {
            state->observer = observer;
            ++state->subscriptions;
            state->disposed = false;
            return Disposable([state] { state->disposed = true; });
        });
    }
    void next(const T& value) const { state->observer->next(value); }
    void fail(const SignalError& error) const { state->observer->failed(error); }
    void complete() const { state->observer->completed(); }
};

inline QString toText(int value) { return QString::number(value); }
inline QString toText(const QString& value) { return value; }
template <class A, class B>
QString toText(const std::tuple<A, B>& pair)
{
    return toText(std::get<0>(pair)) + ',' + toText(std::get<1>(pair));
}
template <class A, class B, class C>
QString toText(const std::tuple<A, B, C>& triple)
{
    return toText(std::get<0>(triple)) + ',' + toText(std::get<1>(triple)) + ',' + toText(std::get<2>(triple));
}

// Writes down every event as text: values as they are, "F:<domain>/<code>" and "C".
struct Recorder {
    QStringList events;

    template <class T>
    Disposable record(const Signal<T>& signal)
    {
        return signal.observe([this](const T& value) { events << toText(value); },
                              [this](const SignalError& error) {
                                  events << QStringLiteral("F:%1/%2").arg(error.domain).arg(error.code);
                              },
                              [this] { events << QStringLiteral("C"); });
    }
    QString text() const { return events.join(' '); }
};

} // namespace reactive_test
