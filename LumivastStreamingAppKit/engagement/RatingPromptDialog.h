#pragma once

#include "LumivastStreamingAppKit/platform/desktop/RatingPrompt.h"

#include <QDialog>
#include <QPointer>

#include <memory>

namespace lumivast {

namespace di {
class Resolver;
}

// The program's own invitation to rate it: a small window of its own, "Rate Lumivast
// Streaming", that leaves the rest of the program free. "Rate…" opens the store's review page
// (AppProperties, an http or https one only) through the current main window's workspace
// service and closes it; "Not Now" only closes it. A request while it shows brings it forward.
// Main thread only.
class RatingPromptDialog : public platform::RatingPrompt {
public:
    // Where the app properties and the app coordinator are found, held weakly (the container
    // may hold what holds this); the main container when none.
    explicit RatingPromptDialog(std::weak_ptr<di::Resolver> resolver = {});
    ~RatingPromptDialog() override;

    void requestReview() override;

    // The invitation on show; none otherwise.
    QDialog* dialog() const { return m_dialog; }

private:
    void rate();

    std::weak_ptr<di::Resolver> m_resolver;
    QPointer<QDialog> m_dialog;
};

} // namespace lumivast
