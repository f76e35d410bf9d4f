/*
 * Gathers each line the log sink hands over into a list under a mutex, from construction on, so
 * that a test can read copies of it or empty it between steps.
 */
#pragma once

#include "LumivastStreamingAppKit/platform/process/Log.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

namespace lumivast::test {

// Standard output as lines; network completions print from the loader's thread.
class CapturedOutput {
public:
    QStringList lines() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }
    // Takes no lock of its own: lines() locks and returns a copy, and QMutex is not recursive, so
    // holding it here would deadlock.
    QStringList linesStartingWith(const QString& prefix) const
    {
        QStringList matching;
        for (const QString& line : lines()) {
            if (line.startsWith(prefix))
                matching << line;
        }
        return matching;
    }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_lines.clear();
    }

private:
    mutable QMutex m_mutex;
    QStringList m_lines;
    // Declared last, so it is built after the mutex and list its callback uses, and destroyed
    // before them.
    platform::ScopedLogSink m_sink{platform::ScopedLogSink::Channel::standardOutput, [this](const QString& line) {
                                       QMutexLocker lock(&m_mutex);
                                       m_lines << line;
                                   }};
};

} // namespace lumivast::test
