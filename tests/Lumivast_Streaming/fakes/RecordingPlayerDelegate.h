#pragma once

#include "LumivastStreamingAppKit/playback/MediaService.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThread>

#include <functional>

namespace lumivast::test {

// Writes "state", "time", "end" and "failed" for the calls it hears, and counts calls off the main
// thread.
class RecordingPlayerDelegate final : public MediaPlayerDelegate {
public:
    QStringList calls;
    QList<platform::Notification> notifications;
    int callsOffMainThread = 0;
    // Runs after each call is recorded.
    std::function<void(const QString&)> onCall;

    void playerStateDidChange(const platform::Notification& event) override { hear("state", event); }
    void playerTimeDidChange(const platform::Notification& event) override { hear("time", event); }
    void playerDidReachEnd() override { hear("end", {}); }
    void playerDidFail() override { hear("failed", {}); }

private:
    void hear(const QString& call, const platform::Notification& event)
    {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            ++callsOffMainThread;
        calls.append(call);
        notifications.append(event);
        if (onCall)
            onCall(call);
    }
};

} // namespace lumivast::test
