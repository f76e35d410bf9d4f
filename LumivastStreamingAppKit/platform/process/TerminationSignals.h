#pragma once

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace lumivast::platform {

// Turns the signals that end a program (SIGTERM, SIGINT and SIGHUP: a closed terminal, an ending
// desktop session) into a Qt signal on the thread that made the object. The signal handler only
// writes the number to a pipe (nothing else is safe in a handler); a socket notifier reads it in
// the event loop. The handlers stay for as long as the object lives: a second signal, which often
// follows the first while the program is still storing what the user changed, must not end it
// before that is done. One object at a time: while one lives, another installs nothing and says
// so with isActive(). Its end puts back the handlers that were there before.
//
// A signal cannot wait for an event loop that never turns: a watchdog thread, told by the same
// handler, ends the process itself when the loop has not taken the first signal within
// `unanswered`, or when the program has not ended within `quitting` after taking it; later
// signals change neither deadline. Before it does, it runs the last words (on a thread of their
// own, for at most a second and a half): whatever can still be written without the main thread,
// which may hold any lock.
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

    // "SIGTERM", "SIGINT", "SIGHUP", else "signal <n>".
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
