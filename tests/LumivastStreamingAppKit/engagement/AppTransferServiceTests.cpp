#include "LumivastStreamingAppKit/engagement/AppTransferService.h"

#include <gtest/gtest.h>

using namespace lumivast;

namespace {

TEST(BaseAppTransferService, theFileSuffixIsTheBundleIdentifierAfterADashAndNoneWithoutOne)
{
    EXPECT_EQ(BaseAppTransferService::bundleFileSuffix("com.lumivast.streaming"), "-com.lumivast.streaming");
    // Never a lone "-".
    EXPECT_EQ(BaseAppTransferService::bundleFileSuffix(""), std::nullopt);
}

} // namespace
