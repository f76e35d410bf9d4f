/*
 * Carries SIGTERM and SIGINT from the signal handler into the event loop through a non-blocking
 * pipe. The handler can reach only globals, so the pipe and the previous handlers are shared by
 * the process and `installed` lets one object at a time claim them. An object that did not get
 * them has no notifier, and its destructor leaves the owner's handlers alone.
 */
#include "LumivastStreamingAppKit/platform/TerminationSignals.h"

#include "LumivastStreamingAppKit/platform/Log.h"

#include <QSocketNotifier>

#include <atomic>
#include <iterator>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace lumivast::platform {

namespace {

constexpr int handledSignals[] = {SIGTERM, SIGINT};

std::atomic<bool> installed{false};
int pipeEnds[2] = {-1, -1};
struct sigaction previousActions[std::size(handledSignals)];

void writeToPipe(int signalNumber)
{
    // The handler may interrupt code that has yet to read errno after a failed call, and write()
    // can change it.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // The write end does not block: with the pipe full, the signal is already on its way.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    if (installed.exchange(true))
        return;
    // The pipe must exist before the handlers are installed, since a signal may come at once.
    // O_NONBLOCK also lets readPipe stop when the pipe is empty.
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        systemLog(QStringLiteral("Cannot watch for termination signals: no pipe"));
        installed = false;
        return;
    }
    struct sigaction action {};
    action.sa_handler = &writeToPipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (size_t i = 0; i < std::size(handledSignals); ++i)
        ::sigaction(handledSignals[i], &action, &previousActions[i]);

    m_notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    // Handlers go back before the pipe closes, so that a late signal does not write to a closed
    // descriptor.
    for (size_t i = 0; i < std::size(handledSignals); ++i)
        ::sigaction(handledSignals[i], &previousActions[i], nullptr);
    delete m_notifier;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
    installed = false;
}

QString TerminationSignals::name(int signalNumber)
{
    switch (signalNumber) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGINT:
        return QStringLiteral("SIGINT");
    default:
        return QStringLiteral("signal %1").arg(signalNumber);
    }
}

void TerminationSignals::readPipe()
{
    unsigned char bytes[16];
    ssize_t count = 0;
    // Several signals may wait behind one activation, so read until nothing is left; an empty pipe
    // gives -1 and ends the loop.
    while ((count = ::read(pipeEnds[0], bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < count; ++i)
            emit received(bytes[i]);
    }
}

} // namespace lumivast::platform
