#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/core/Storyboardable.h"
#include "LumivastStreamingAppKit/widgets/AnimatedFrameTabViewController.h"

namespace lumivast {

// The preferences window's content: its panes, shown as tool-bar buttons once loaded. Made from
// the "GlobalPreferences" storyboard.
class GlobalPreferencesTabViewController : public AnimatedFrameTabViewController,
                                           public Storyboardable<GlobalPreferencesTabViewController> {
    Q_OBJECT
public:
    explicit GlobalPreferencesTabViewController(QWidget* parent = nullptr);

protected:
    void viewDidLoad() override;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, GlobalPreferencesTabViewController)

} // namespace lumivast
