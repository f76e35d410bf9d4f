#pragma once

#include "LumivastStreamingAppKit/platform/windowing/WindowSystem.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace lumivast::test {

// Records the window-system calls instead of making them.
class RecordingWindowSystem : public platform::WindowSystem {
public:
    // One call: the window and the flag it set.
    struct Call {
        QPointer<QWidget> window;
        bool value;
    };

    void setSkipTaskbar(QWidget* window, bool skip) override { calls.append({window, skip}); }
    void setOnAllWorkspaces(QWidget* window, bool onAll) override { workspaceCalls.append({window, onAll}); }

    // The skip values set on one window, in order.
    QList<bool> skipTaskbarCalls(const QWidget* window) const { return valuesFor(calls, window); }
    // The on-all-workspaces values set on one window, in order.
    QList<bool> onAllWorkspacesCalls(const QWidget* window) const { return valuesFor(workspaceCalls, window); }

    QList<Call> calls;
    QList<Call> workspaceCalls;

private:
    static QList<bool> valuesFor(const QList<Call>& made, const QWidget* window)
    {
        QList<bool> values;
        for (const Call& call : made) {
            if (call.window == window)
                values.append(call.value);
        }
        return values;
    }
};

} // namespace lumivast::test
