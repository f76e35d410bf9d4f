#pragma once

#include "LumivastStreamingAppKit/core/ContentViewer.h"

#include <QList>

#include <algorithm>
#include <optional>

namespace lumivast::test {

// A content viewer whose video the test sets: it keeps the commands it gets and tells its
// observer of every state the test reports.
class RecordingContentViewer : public ContentViewer {
public:
    explicit RecordingContentViewer(std::optional<ContentViewerType> kind = std::nullopt) : m_kind(kind) {}

    ContentViewerVideoState videoContentState() const override { return state; }
    void onContentViewerStateChange(StateChangeCallback newCallback) override { callback = std::move(newCallback); }
    void perform(const ContentViewerCommand& command) override { commands.push_back(command); }
    std::optional<bool> isVideoZoomed() const override { return std::nullopt; }
    std::optional<ContentViewerType> contentViewerKind() const override { return m_kind; }

    void report(const ContentViewerVideoState& newState)
    {
        state = newState;
        if (callback)
            callback(*this);
    }
    int pauses() const
    {
        return int(std::count_if(commands.begin(), commands.end(), [](const ContentViewerCommand& c) { return c.isPause(); }));
    }

    ContentViewerVideoState state = ContentViewerVideoState::noVideo();
    QList<ContentViewerCommand> commands;
    // What the viewer's service registered; empty once the service let it go.
    StateChangeCallback callback;

private:
    std::optional<ContentViewerType> m_kind;
};

} // namespace lumivast::test
