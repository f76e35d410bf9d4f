/*
 * Checks that the search address comes from an environment setting, falls back to an https engine,
 * and yields no URL when the address is malformed.
 */
#include "LumivastStreamingAppKit/core/WebSearchEngine.h"

#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

using namespace lumivast;

namespace {

TEST(WebSearchEngine, isTheSettingsEngineAndItsResultsPage)
{
    const test::ScopedEnvironment engine("LUMIVAST_WEB_SEARCH_URL", "http://127.0.0.1:8123");
    EXPECT_EQ(webSearchEngineAddress(), "http://127.0.0.1:8123");
    EXPECT_EQ(webSearchPrefix(), "http://127.0.0.1:8123/search?q=");
    // A literal plus must become %2B, because a space is written as a plus here; a bare ampersand
    // would end the q parameter.
    EXPECT_EQ(webSearchURL("a+b & c")->absoluteString(), "http://127.0.0.1:8123/search?q=a%2Bb+%26+c");
}

TEST(WebSearchEngine, searchesTheWebWithoutTheSetting)
{
    const test::ScopedEnvironment unset("LUMIVAST_WEB_SEARCH_URL", "");
    const std::optional<platform::Url> engine = platform::Url::fromString(webSearchEngineAddress());
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->scheme(), "https");
    EXPECT_TRUE(engine->host());
}

TEST(WebSearchEngine, anEngineAddressThatIsNoURLGivesNoSearch)
{
    EXPECT_EQ(webSearchURL("star wars", "https://search engine.test"), std::nullopt);
}

} // namespace
