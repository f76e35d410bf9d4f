#pragma once

#include "LumivastStreamingAppKit/platform/WindowSystem.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace lumivast::test {

// Records the window-system calls instead of making them.
class RecordingWindowSystem : public platform::WindowSystem {
public:
    struct SkipTaskbarCall {
        QPointer<QWidget> window;
        bool skip;
    };

    void setSkipTaskbar(QWidget* window, bool skip) override { calls.append({window, skip}); }

    // The skip values set on one window, in order.
    QList<bool> skipTaskbarCalls(const QWidget* window) const
    {
        QList<bool> values;
        for (const SkipTaskbarCall& call : calls) {
            if (call.window == window)
                values.append(call.skip);
        }
        return values;
    }

    QList<SkipTaskbarCall> calls;
};

} // namespace lumivast::test
