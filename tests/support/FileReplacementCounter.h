/*
 * Watches one folder through a non-blocking inotify descriptor that the constructor opens and the
 * destructor closes. Events wait in the kernel until count() drains them, so its total runs on
 * from call to call and starts at construction.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/inotify.h>
#include <unistd.h>

namespace lumivast::test {

// Counts the times a file of a folder is put in place (created, or renamed over), as the kernel
// reports them.
class FileReplacementCounter {
public:
    FileReplacementCounter(const QString& folder, const QString& fileName)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), m_fileName(fileName.toUtf8())
    {
        if (m_fd >= 0)
            inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO);
    }
    ~FileReplacementCounter()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isWatching() const { return m_fd >= 0; }

    int count()
    {
        alignas(inotify_event) char buffer[8192];
        ssize_t length = 0;
        while ((length = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            for (ssize_t offset = 0; offset < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
                if (event->len > 0 && QByteArray(event->name) == m_fileName)
                    ++m_count;
                // The name follows the fixed part of each record, and len includes its padding, so
                // this step lands on the next record's header.
                offset += ssize_t(sizeof(inotify_event)) + event->len;
            }
        }
        return m_count;
    }

private:
    int m_fd;
    QByteArray m_fileName;
    int m_count = 0;
};

} // namespace lumivast::test
