/*
 * Checks, as a table, what each way of making a window's content context says about needing a new
 * service set and about being unconfigured.
 */
#include "LumivastStreamingAppKit/windows/AppWindowControllerContentContext.h"

#include <gtest/gtest.h>

using namespace lumivast;

namespace {

// A plain new window answers yes to both questions and restored content no to both, here even with
// null content.
TEST(AppWindowControllerContentContext, onlyNewContentGetsNewServicesAndOnlyUnconfiguredContentTheSelector)
{
    struct Case {
        const char* name;
        AppWindowControllerContentContext context;
        bool newServiceSet;
        bool unconfigured;
    };
    const Case cases[] = {
        {"opened by the user", AppWindowControllerContentContext::newWindow(), true, true},
        // A configuration without a profile is still a page's request.
        {"opened by a page", AppWindowControllerContentContext::newWindow(WebViewConfiguration{}), true, false},
        {"back from picture-in-picture", AppWindowControllerContentContext::restore(nullptr), false, false},
    };
    for (const Case& c : cases) {
        // The rows share their assertions, so a failure needs the row's name.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.context.makesNewServiceSet(), c.newServiceSet);
        EXPECT_EQ(c.context.isUnconfiguredNewWindow(), c.unconfigured);
    }
}

} // namespace
