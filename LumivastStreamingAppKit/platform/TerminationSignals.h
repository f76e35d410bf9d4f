#pragma once

#include <QObject>

class QSocketNotifier;

namespace lumivast::platform {

// Turns SIGTERM and SIGINT into a Qt signal on the thread that made the object. The signal
// handler only writes the number to a pipe (nothing else is safe in a handler); a socket notifier
// reads it in the event loop. Each handler is taken back by its first signal, so that a second
// SIGTERM or SIGINT ends a program that no longer answers. One object at a time: while one
// lives, another installs nothing and says so with isActive(). Its end puts back the handlers
// that were there before.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    bool isActive() const { return m_notifier != nullptr; }

    // "SIGTERM", "SIGINT", else "signal <n>".
    static QString name(int signalNumber);

signals:
    void received(int signalNumber);

private:
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace lumivast::platform
