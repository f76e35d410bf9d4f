#pragma once

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumivast::test {

// A FIFO in place of a file: its reader waits until a writer comes, as on a hung mount. When the
// test's own thread turns out to be that reader (the fault under test), a thread of its own opens
// the FIFO after `patience`, so that the test fails instead of hanging.
class BlockingFifo {
public:
    explicit BlockingFifo(QByteArray path, std::chrono::milliseconds patience = std::chrono::seconds(3))
        : m_path(std::move(path)), m_made(::mkfifo(m_path.constData(), 0600) == 0)
    {
        if (!m_made)
            return;
        m_rescue = std::thread([this, patience] {
            const auto until = std::chrono::steady_clock::now() + patience;
            while (!m_done && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!m_done) {
                const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
            }
        });
    }
    ~BlockingFifo() { release(); }
    BlockingFifo(const BlockingFifo&) = delete;
    BlockingFifo& operator=(const BlockingFifo&) = delete;

    bool made() const { return m_made; }
    // The test is done with the FIFO: no rescue is needed any more.
    void release()
    {
        m_done = true;
        if (m_rescue.joinable())
            m_rescue.join();
    }

private:
    QByteArray m_path;
    bool m_made = false;
    std::atomic<bool> m_done = false;
    std::thread m_rescue;
};

} // namespace lumivast::test
