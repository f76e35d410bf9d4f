#pragma once

#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Disposable.h"
#include "LumivastStreamingAppKit/platform/events/reactive/SignalError.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace lumivast::platform {

// The value of streams that only say "now".
struct Void {
    friend bool operator==(Void, Void) { return true; }
};

template <class T>
class Signal;

namespace detail {

template <class T>
struct Callbacks {
    std::function<void(const T&)> next;
    std::function<void(const SignalError&)> failed;
    std::function<void()> completed;
};

// The receiving end of one subscription. It owns the subscription to its source, so ending
// it releases the whole chain above. Callbacks run outside the lock so that they may end
// their own subscription; the lock matters only where a source sends from another thread.
template <class T>
class Sink {
public:
    explicit Sink(Callbacks<T> callbacks)
        : m_callbacks(std::make_shared<const Callbacks<T>>(std::move(callbacks)))
    {
    }

    void next(const T& value)
    {
        const std::shared_ptr<const Callbacks<T>> callbacks = current();
        if (callbacks && callbacks->next)
            callbacks->next(value);
    }

    void failed(const SignalError& error)
    {
        const auto [callbacks, source] = finish();
        if (callbacks && callbacks->failed)
            callbacks->failed(error);
    }

    void completed()
    {
        const auto [callbacks, source] = finish();
        if (callbacks && callbacks->completed)
            callbacks->completed();
    }

    void attach(Disposable source)
    {
        std::unique_lock lock(m_mutex);
        if (m_callbacks) {
            m_source = std::move(source);
            return;
        }
        // Ended while subscribing (a source that failed or completed at once).
        lock.unlock();
        source.dispose();
    }

    void end() { finish(); }

private:
    std::shared_ptr<const Callbacks<T>> current()
    {
        std::lock_guard lock(m_mutex);
        return m_callbacks;
    }

    // What it hands back is released by the caller, outside the lock.
    std::pair<std::shared_ptr<const Callbacks<T>>, Disposable> finish()
    {
        std::lock_guard lock(m_mutex);
        return {std::move(m_callbacks), std::move(m_source)};
    }

    std::mutex m_mutex;
    std::shared_ptr<const Callbacks<T>> m_callbacks;
    Disposable m_source;
};

inline void onMainQueue(std::function<void()> work)
{
    if (MainQueue::isCurrent())
        work();
    else
        MainQueue::async(std::move(work));
}

} // namespace detail

// What a signal's producer sends to one subscriber. After a failure or completion nothing
// more arrives; sending to an ended subscription does nothing. Copies may be kept and used
// from any thread.
template <class T>
class Observer {
public:
    void next(const T& value) const
    {
        if (const auto sink = m_sink.lock())
            sink->next(value);
    }
    void failed(const SignalError& error) const
    {
        if (const auto sink = m_sink.lock())
            sink->failed(error);
    }
    void completed() const
    {
        if (const auto sink = m_sink.lock())
            sink->completed();
    }

private:
    template <class>
    friend class Signal;
    explicit Observer(std::weak_ptr<detail::Sink<T>> sink) : m_sink(std::move(sink)) {}

    std::weak_ptr<detail::Sink<T>> m_sink;
};

// A stream of values that may end with a failure or a completion. A signal is a recipe:
// each observe() runs its producer anew, and the subscription lives as long as the
// Disposable it returns. Signals are used on the main thread; observeOnMain() is the one
// step that accepts values from other threads.
template <class T>
class Signal {
public:
    using Value = T;
    using Producer = std::function<Disposable(const Observer<T>&)>;

    explicit Signal(Producer producer) : m_producer(std::make_shared<const Producer>(std::move(producer))) {}

    [[nodiscard]] Disposable observe(std::function<void(const T&)> onNext,
                                     std::function<void(const SignalError&)> onFailed = {},
                                     std::function<void()> onCompleted = {}) const
    {
        auto sink = std::make_shared<detail::Sink<T>>(
            detail::Callbacks<T>{std::move(onNext), std::move(onFailed), std::move(onCompleted)});
        sink->attach((*m_producer)(Observer<T>(sink)));
        return Disposable([sink] { sink->end(); });
    }

    // Sends every value to a property (setValue) or a subject (send). A value that reaches the
    // binding while it is still delivering the previous one (it came back round through the
    // target) is dropped, so two properties bound to each other settle after one pass.
    template <class Target>
    [[nodiscard]] Disposable bind(Target target) const
    {
        return observe([target, delivering = false](const T& value) mutable {
            if (delivering)
                return;
            struct Delivery {
                bool& delivering;
                explicit Delivery(bool& flag) : delivering(flag) { delivering = true; }
                ~Delivery() { delivering = false; }
            } delivery(delivering);
            if constexpr (requires(Target& t, const T& v) { t.setValue(v); })
                target.setValue(value);
            else
                target.send(value);
        });
    }

    template <class F>
    auto map(F transform) const
    {
        using U = std::decay_t<std::invoke_result_t<const F&, const T&>>;
        return Signal<U>([source = *this, transform = std::move(transform)](const Observer<U>& out) {
            return source.relay(out, [out, transform](const T& value) { out.next(transform(value)); });
        });
    }

    template <class Predicate>
    Signal<T> filter(Predicate predicate) const
    {
        return Signal<T>([source = *this, predicate = std::move(predicate)](const Observer<T>& out) {
            return source.relay(out, [out, predicate](const T& value) {
                if (predicate(value))
                    out.next(value);
            });
        });
    }

    // Passes on the values that `transform` turns into something (a std::optional).
    template <class F>
    auto compactMap(F transform) const
    {
        using U = typename std::decay_t<std::invoke_result_t<const F&, const T&>>::value_type;
        return Signal<U>([source = *this, transform = std::move(transform)](const Observer<U>& out) {
            return source.relay(out, [out, transform](const T& value) {
                if (auto result = transform(value))
                    out.next(std::move(*result));
            });
        });
    }

    Signal<T> removeDuplicates() const
        requires std::equality_comparable<T>
    {
        return Signal<T>([source = *this](const Observer<T>& out) {
            return source.relay(out, [out, last = std::optional<T>()](const T& value) mutable {
                if (last && *last == value)
                    return;
                last = value;
                out.next(value);
            });
        });
    }

    Signal<T> dropFirst(std::size_t count = 1) const
    {
        return Signal<T>([source = *this, count](const Observer<T>& out) {
            return source.relay(out, [out, left = count](const T& value) mutable {
                if (left > 0)
                    --left;
                else
                    out.next(value);
            });
        });
    }

    // Passes on a value once `seconds` have gone by without another one, on the main queue.
    // A pending value is still passed on when the source completes, and dropped when it fails.
    Signal<T> debounce(double seconds) const
    {
        return Signal<T>([source = *this, seconds](const Observer<T>& out) {
            struct State {
                std::optional<T> pending;
                std::uint64_t generation = 0;
            };
            auto state = std::make_shared<State>();
            const std::weak_ptr<State> weakState = state;
            return source.observe(
                [state, weakState, out, seconds](const T& value) {
                    detail::onMainQueue([weakState, out, seconds, value] {
                        const auto state = weakState.lock();
                        if (!state)
                            return;
                        state->pending = value;
                        const std::uint64_t generation = ++state->generation;
                        MainQueue::asyncAfter(seconds, [weakState, out, generation] {
                            const auto state = weakState.lock();
                            if (!state || state->generation != generation || !state->pending)
                                return;
                            const T quiet = std::move(*std::exchange(state->pending, std::nullopt));
                            out.next(quiet);
                        });
                    });
                },
                [state, weakState, out](const SignalError& error) {
                    detail::onMainQueue([weakState, out, error] {
                        if (const auto state = weakState.lock()) {
                            ++state->generation;
                            state->pending.reset();
                        }
                        out.failed(error);
                    });
                },
                [state, weakState, out] {
                    detail::onMainQueue([weakState, out] {
                        if (const auto state = weakState.lock()) {
                            ++state->generation;
                            if (state->pending)
                                out.next(*std::exchange(state->pending, std::nullopt));
                        }
                        out.completed();
                    });
                });
        });
    }

    // Fails with `error` when `seconds` pass on the main queue without a value, counted from
    // the subscription and from every value. Delivers on the main queue.
    Signal<T> timeout(double seconds, SignalError error) const
    {
        return Signal<T>([source = *this, seconds, error = std::move(error)](const Observer<T>& out) {
            struct State {
                std::uint64_t generation = 0;
            };
            auto state = std::make_shared<State>();
            const std::weak_ptr<State> weakState = state;
            auto arm = [weakState, out, seconds, error] {
                const auto state = weakState.lock();
                if (!state)
                    return;
                const std::uint64_t generation = ++state->generation;
                MainQueue::asyncAfter(seconds, [weakState, out, error, generation] {
                    const auto state = weakState.lock();
                    if (state && state->generation == generation)
                        out.failed(error);
                });
            };
            detail::onMainQueue(arm);
            auto subscription = std::make_shared<Disposable>(source.observe(
                [state, weakState, out, arm](const T& value) {
                    detail::onMainQueue([weakState, out, arm, value] {
                        if (!weakState.lock())
                            return;
                        out.next(value);
                        arm();
                    });
                },
                [state, weakState, out](const SignalError& failure) {
                    detail::onMainQueue([weakState, out, failure] {
                        if (const auto state = weakState.lock())
                            ++state->generation;
                        out.failed(failure);
                    });
                },
                [state, weakState, out] {
                    detail::onMainQueue([weakState, out] {
                        if (const auto state = weakState.lock())
                            ++state->generation;
                        out.completed();
                    });
                }));
            return Disposable([state, subscription] { subscription->dispose(); });
        });
    }

    // Delivers every event later on the main queue, whichever thread sent it.
    Signal<T> observeOnMain() const
    {
        return Signal<T>([source = *this](const Observer<T>& out) {
            return source.observe(
                [out](const T& value) { MainQueue::async([out, value] { out.next(value); }); },
                [out](const SignalError& error) { MainQueue::async([out, error] { out.failed(error); }); },
                [out] { MainQueue::async([out] { out.completed(); }); });
        });
    }

private:
    template <class>
    friend class Signal;

    // Observes with `onNext` and passes failure and completion on to `out`.
    template <class U, class OnNext>
    Disposable relay(const Observer<U>& out, OnNext onNext) const
    {
        return observe(std::move(onNext), [out](const SignalError& error) { out.failed(error); },
                       [out] { out.completed(); });
    }

    std::shared_ptr<const Producer> m_producer;
};

// The latest value of every source, once each has sent one, on every value of any of them.
// Fails with the first failure; completes when all sources have completed.
template <class... Ts>
Signal<std::tuple<Ts...>> combineLatest(const Signal<Ts>&... sources)
{
    static_assert(sizeof...(Ts) >= 2);
    using Combined = std::tuple<Ts...>;
    return Signal<Combined>([sources = std::make_tuple(sources...)](const Observer<Combined>& out) {
        struct State {
            std::tuple<std::optional<Ts>...> latest;
            std::size_t completedCount = 0;
        };
        auto state = std::make_shared<State>();
        auto subscriptions = std::make_shared<std::vector<Disposable>>();
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (subscriptions->push_back(std::get<I>(sources).observe(
                 [state, out](const auto& value) {
                     std::get<I>(state->latest) = value;
                     const bool complete = std::apply(
                         [](const auto&... latest) { return (latest.has_value() && ...); }, state->latest);
                     if (complete)
                         out.next(std::apply([](const auto&... latest) { return Combined(*latest...); },
                                             state->latest));
                 },
                 [out](const SignalError& error) { out.failed(error); },
                 [state, out] {
                     if (++state->completedCount == sizeof...(Ts))
                         out.completed();
                 })),
             ...);
        }(std::index_sequence_for<Ts...>{});
        return Disposable([subscriptions] {
            for (Disposable& subscription : *subscriptions)
                subscription.dispose();
        });
    });
}

} // namespace lumivast::platform
