#pragma once

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace lumivast::platform {

// Turns SIGTERM and SIGINT into a Qt signal on the thread that made the object. The signal
// handler only writes the number to a pipe (nothing else is safe in a handler); a socket notifier
// reads it in the event loop. Each handler is taken back by its first signal, so that a second
// SIGTERM or SIGINT ends a program that no longer answers. One object at a time: while one
// lives, another installs nothing and says so with isActive(). Its end puts back the handlers
// that were there before.
//
// A signal cannot wait for an event loop that never turns: a watchdog thread, told by the same
// handler, ends the process itself when the loop has not taken the signal within `unanswered`,
// or when the program has not ended within `quitting` after taking it. Before it does, it runs
// the last words (on a thread of their own, for at most a second and a half): whatever can still
// be written without the main thread, which may hold any lock.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    struct Deadlines {
        std::chrono::milliseconds unanswered = std::chrono::seconds(5);
        std::chrono::milliseconds quitting = std::chrono::seconds(45);
    };

    explicit TerminationSignals(QObject* parent = nullptr);
    TerminationSignals(Deadlines deadlines, QObject* parent = nullptr);
    ~TerminationSignals() override;

    bool isActive() const { return m_notifier != nullptr; }

    // Only what may run beside a blocked main thread: try a lock, never wait for one.
    void setLastWords(std::function<void()> lastWords);

    // "SIGTERM", "SIGINT", else "signal <n>".
    static QString name(int signalNumber);

signals:
    void received(int signalNumber);

private:
    struct Watchdog;

    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
    std::unique_ptr<Watchdog> m_watchdog;
};

} // namespace lumivast::platform
