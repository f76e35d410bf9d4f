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

TEST(WebSearchEngine, readsTheSearchTextBackFromAResultsPageOfTheEngineOnly)
{
    const QString engine = "https://www.search.test";
    const struct {
        const char* url;
        std::optional<QString> term;
    } cases[] = {
        {"https://www.search.test/search?q=star+wars", "star wars"},
        {"https://www.search.test/search?q=c%2B%2B", "c++"},
        {"https://search.test/search?q=tom%20%26%20jerry&hl=en", "tom & jerry"},
        // The first "q" is the term, wherever it stands, and the parameters after it stay out.
        {"https://images.search.test/search?hl=en&q=a%3Db&q=second", "a=b"},
        {"https://WWW.SEARCH.TEST/websearch?q=caf%C3%A9", QString::fromUtf8("caf\xC3\xA9")},
        {"https://www.search.test/search?hl=en", std::nullopt},
        {"https://www.search.test/search?q=", std::nullopt},
        {"https://www.search.test/search?q", std::nullopt},
        {"https://www.search.test/search?q=%FF", std::nullopt},
        {"https://www.search.test/Search?q=x", std::nullopt},
        {"https://www.search.test/results?q=x", std::nullopt},
        {"https://search.example/search?q=x", std::nullopt},
        {"https://search.test.example/search?q=x", std::nullopt},
        {"file:///search?q=x", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const std::optional<platform::Url> url = platform::Url::fromString(c.url);
        ASSERT_TRUE(url);
        EXPECT_EQ(webSearchTerm(*url, engine), c.term);
    }
}

TEST(WebSearchEngine, aSearchComesBackAsTheTextTyped)
{
    for (const QString& text : {QString("c++"), QString("a + b = c & d; #1 100%"), QString::fromUtf8("\xC3\xA9t\xC3\xA9 2024")}) {
        SCOPED_TRACE(text.toStdString());
        const std::optional<platform::Url> url = webSearchURL(text, "https://www.search.test");
        ASSERT_TRUE(url);
        EXPECT_EQ(webSearchTerm(*url, "https://www.search.test"), text);
    }
}

TEST(WebSearchEngine, anEngineOnAnAddressWithoutDomainKnowsItsOwnHostOnly)
{
    const auto url = [](const char* text) { return *platform::Url::fromString(text); };
    EXPECT_EQ(webSearchTerm(url("http://127.0.0.1:8123/search?q=x"), "http://127.0.0.1:8123"), "x");
    EXPECT_EQ(webSearchTerm(url("http://127.0.0.2/search?q=x"), "http://127.0.0.1:8123"), std::nullopt);
    EXPECT_EQ(webSearchTerm(url("https://www.search.test/search?q=x"), "not an address"), std::nullopt);
}

TEST(WebSearchEngine, aQueryValueCanNeitherEndEarlyNorAddFields)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"star wars", "star%20wars"},
        {"a&b=c;d+e#f", "a%26b%3Dc%3Bd%2Be%23f"},
        {"caf\xC3\xA9 /?", "caf%C3%A9%20/?"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(percentEncodedQueryValue(text), c.expected);
        EXPECT_EQ(platform::percentDecoded(percentEncodedQueryValue(text)), text);
    }
}

} // namespace
