/*
 * Sets the tool-bar style once the view has loaded, after the base class has done its own loading;
 * the tab controller is tied to its storyboard by name.
 */
#include "LumivastStreamingAppKit/windows/preferences/GlobalPreferencesTabViewController.h"

namespace lumivast {

namespace {

const StoryboardScene<GlobalPreferencesTabViewController> scene(QStringLiteral("GlobalPreferences"));

} // namespace

GlobalPreferencesTabViewController::GlobalPreferencesTabViewController(QWidget* parent)
    : AnimatedFrameTabViewController(parent)
{
}

void GlobalPreferencesTabViewController::viewDidLoad()
{
    AnimatedFrameTabViewController::viewDidLoad();
    setTabStyle(TabStyle::toolbar);
}

} // namespace lumivast
