/*
 * Carries a signal along two pipes filled by one handler. The first wakes the event loop, where
 * readPipe() notes that the signal was answered and emits received(); the second wakes the
 * watchdog thread, which counts the deadlines and ends the process if the loop or the shutdown
 * hangs. The handler has no object to work with, so the pipes are global and `installed` lets one
 * object own them at a time. The constructor opens the pipes and starts the watchdog before it
 * installs the handlers; the destructor takes these down in the opposite order.
 */
#include "LumivastStreamingAppKit/platform/process/TerminationSignals.h"

#include "LumivastStreamingAppKit/platform/process/Log.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <future>
#include <iterator>
#include <mutex>
#include <thread>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace lumivast::platform {

namespace {

constexpr int handledSignals[] = {SIGTERM, SIGINT, SIGHUP};

std::atomic<bool> installed{false};
int pipeEnds[2] = {-1, -1};
// The watchdog's own: the event loop's reading must not take its bytes.
int watchdogEnds[2] = {-1, -1};
struct sigaction previousActions[std::size(handledSignals)];

void writeToPipe(int signalNumber)
{
    // The handler may interrupt code that is about to look at errno, so write() must not leave its
    // own value there.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // The write ends do not block: with a pipe full, the signal is already on its way.
    [[maybe_unused]] ssize_t written = ::write(pipeEnds[1], &byte, 1);
    written = ::write(watchdogEnds[1], &byte, 1);
    errno = savedErrno;
}

// Written with write(2) alone: the main thread may hold the log's lock.
void say(const char* text)
{
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text, std::strlen(text));
}

// Waits for a byte on `fd` for at most `timeout`; the byte, or -1 when none came.
int waitForByte(int fd, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // A negative timeout waits without end. Otherwise the time left is worked out anew in each
        // round, so an interrupted poll does not lengthen the wait; less than a whole millisecond
        // counts as over.
        if (timeout.count() >= 0 && left.count() <= 0)
            return -1;
        pollfd watched{fd, POLLIN, 0};
        const int ready = ::poll(&watched, 1, timeout.count() < 0 ? -1 : static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return -1;
        unsigned char byte = 0;
        const ssize_t count = ::read(fd, &byte, 1);
        if (count == 1)
            return byte;
        if (count < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        return -1;
    }
}

// No signal has the number 0, so this byte cannot be mistaken for one.
constexpr unsigned char stopByte = 0;

// A constant text: the watchdog says it while the main thread may hold the allocator's lock.
const char* signalName(int signalNumber)
{
    switch (signalNumber) {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    case SIGHUP:
        return "SIGHUP";
    default:
        return nullptr;
    }
}

} // namespace

struct TerminationSignals::Watchdog {
    Deadlines deadlines;
    std::atomic<bool> answered{false};
    std::mutex lastWordsMutex;
    std::function<void()> lastWords;
    std::thread thread;

    // Sleeps until the first signal or the stop byte. The quitting wait starts only when the
    // unanswered one has run out, so with the default deadlines an answered program that hangs is
    // ended about 50 seconds after the signal (5 + 45).
    void run()
    {
        const int signalNumber = waitForByte(watchdogEnds[0], std::chrono::milliseconds(-1));
        if (signalNumber < 0 || signalNumber == stopByte)
            return;
        // The loop takes the signal, or the process ends unanswered.
        if (stoppedWithin(deadlines.unanswered))
            return;
        if (!answered) {
            end(signalNumber, "the program did not answer it");
            return;
        }
        if (stoppedWithin(deadlines.quitting))
            return;
        end(signalNumber, "the program did not end after it");
    }

    // Later signals change nothing: the first one's deadlines hold.
    static bool stoppedWithin(std::chrono::milliseconds timeout)
    {
        // Fixed once: with 5 seconds to wait, a second signal after 2 is read and dropped, and the
        // loop goes on for the remaining 3.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            if (waitForByte(watchdogEnds[0], left) == stopByte)
                return true;
        }
    }

    void end(int signalNumber, const char* why)
    {
        say("Ending the program: ");
        say(signalName(signalNumber) ? signalName(signalNumber) : "a signal");
        say(" came and ");
        say(why);
        say("; writing what can be written first\n");
        std::function<void()> words;
        {
            // Copied, so that the words run without the lock and a call of setLastWords() does not
            // wait for them.
            std::lock_guard lock(lastWordsMutex);
            words = lastWords;
        }
        if (words) {
            // On a thread of its own: last words that block still let the process end.
            auto spoken = std::make_shared<std::promise<void>>();
            std::future<void> done = spoken->get_future();
            std::thread([words, spoken] {
                words();
                spoken->set_value();
            }).detach();
            // Returns early when the words are done. _exit() then skips destructors and exit
            // handlers, which might wait for a lock the stuck main thread holds; the exit code is
            // 128 plus the signal, so 143 for SIGTERM (15).
            done.wait_for(std::chrono::milliseconds(1500));
        }
        ::_exit(128 + signalNumber);
    }
};

TerminationSignals::TerminationSignals(QObject* parent) : TerminationSignals(Deadlines{}, parent) {}

TerminationSignals::TerminationSignals(Deadlines deadlines, QObject* parent) : QObject(parent)
{
    // A second object stops here with m_notifier null, so its destructor leaves the owner's
    // handlers and pipes alone.
    if (installed.exchange(true))
        return;
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        systemLog(QStringLiteral("Cannot watch for termination signals: no pipe"));
        // Given back, so that a later object may try again.
        installed = false;
        return;
    }
    if (::pipe2(watchdogEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        systemLog(QStringLiteral("Cannot watch for termination signals: no pipe"));
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        pipeEnds[0] = pipeEnds[1] = -1;
        installed = false;
        return;
    }
    m_watchdog = std::make_unique<Watchdog>();
    // Set before the thread starts, because run() reads the deadlines without a lock. The thread's
    // plain pointer stays valid since the destructor joins it before m_watchdog goes.
    m_watchdog->deadlines = deadlines;
    m_watchdog->thread = std::thread([watchdog = m_watchdog.get()] { watchdog->run(); });
    struct sigaction action {};
    action.sa_handler = &writeToPipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(handledSignals); ++i)
        ::sigaction(handledSignals[i], &action, &previousActions[i]);

    m_notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    // Handlers go first: one that ran after the pipes were closed would write to descriptor -1, or
    // to a number that another file had taken by then.
    for (size_t i = 0; i < std::size(handledSignals); ++i)
        ::sigaction(handledSignals[i], &previousActions[i], nullptr);
    delete m_notifier;
    const unsigned char stop = stopByte;
    // A full pipe holds unread signals: the watchdog reads on until it meets the stop.
    while (::write(watchdogEnds[1], &stop, 1) != 1 && (errno == EINTR || errno == EAGAIN))
        std::this_thread::yield();
    m_watchdog->thread.join();
    for (int* ends : {pipeEnds, watchdogEnds}) {
        ::close(ends[0]);
        ::close(ends[1]);
        ends[0] = ends[1] = -1;
    }
    installed = false;
}

void TerminationSignals::setLastWords(std::function<void()> lastWords)
{
    // Without a watchdog nobody would ever run the words, so they are dropped.
    if (!m_watchdog)
        return;
    std::lock_guard lock(m_watchdog->lastWordsMutex);
    m_watchdog->lastWords = std::move(lastWords);
}

QString TerminationSignals::name(int signalNumber)
{
    if (const char* name = signalName(signalNumber))
        return QString::fromLatin1(name);
    return QStringLiteral("signal %1").arg(signalNumber);
}

void TerminationSignals::readPipe()
{
    unsigned char bytes[16];
    ssize_t count = 0;
    while ((count = ::read(pipeEnds[0], bytes, sizeof bytes)) > 0) {
        // Set before received() is emitted, so that a slot which takes long counts against the
        // quitting deadline and not as an unanswered signal.
        m_watchdog->answered = true;
        for (ssize_t i = 0; i < count; ++i)
            emit received(bytes[i]);
    }
}

} // namespace lumivast::platform
