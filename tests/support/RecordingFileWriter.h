#pragma once

#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <memory>

namespace lumivast::test {

// A settings store's way to the disk that notes the thread of every write it makes (the real
// writes, to the real file): the main thread must never be one of them.
class RecordingFileWriter {
public:
    platform::UserDefaults::FileWriter writer() const
    {
        return [state = m_state](const QString& path, const QByteArray& bytes) {
            {
                QMutexLocker lock(&state->mutex);
                ++state->writes;
                if (QThread::currentThread() == QCoreApplication::instance()->thread())
                    ++state->onMainThread;
            }
            return platform::UserDefaults::writeFileAtomically(path, bytes);
        };
    }
    int writes() const
    {
        QMutexLocker lock(&m_state->mutex);
        return m_state->writes;
    }
    int writesOnTheMainThread() const
    {
        QMutexLocker lock(&m_state->mutex);
        return m_state->onMainThread;
    }

private:
    struct State {
        QMutex mutex;
        int writes = 0;
        int onMainThread = 0;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace lumivast::test
