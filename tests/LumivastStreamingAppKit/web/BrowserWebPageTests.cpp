#include "LumivastStreamingAppKit/web/BrowserWebPage.h"

#include "WebPageFixture.h"

#include <gtest/gtest.h>

#include <QWebEngineProfile>

#include <memory>
#include <optional>

namespace lumivast::test {

namespace {

// The engine's question, asked directly: no view, no window, nothing loaded.
class AskedPage : public BrowserWebPage {
public:
    using BrowserWebPage::BrowserWebPage;
    using BrowserWebPage::acceptNavigationRequest;
};

struct NavigationCase {
    const char* name;
    QString url;
    bool isMainFrame;
    // What the workspace answers for it; none: it has not answered yet.
    std::optional<OpenAppResult> answer;
    bool loads;
    bool becomesMainFrameRequest;
};

} // namespace

TEST(BrowserWebPage, decidesNavigationsWithoutAView)
{
    const NavigationCase cases[] = {
        {"no other application takes it", "https://example.com/watch", true, OpenAppResult::fail, true, true},
        {"another application took it", "https://example.com/watch", true, OpenAppResult::success, false, true},
        {"the user declined", "https://example.com/watch", true, OpenAppResult::cancel, false, true},
        {"a sub-frame", "https://example.com/frame", false, OpenAppResult::fail, true, false},
        // The engine would hand the address to the desktop, unasked.
        {"a scheme the engine does not load", "mailto:someone@example.com", true, OpenAppResult::fail, false, true},
        {"an answer that comes later", "https://example.com/later", true, std::nullopt, false, false},
    };
    for (const NavigationCase& row : cases) {
        SCOPED_TRACE(row.name);
        QWebEngineProfile profile;
        AskedPage page(&profile);
        const auto workspace = std::make_shared<ScriptedWorkspace>();
        workspace->answers[row.url] = row.answer;
        page.startDeciding({workspace, std::make_shared<di::Container>([](const std::string&) {}), [] { return true; }});

        EXPECT_EQ(page.acceptNavigationRequest(QUrl(row.url), QWebEnginePage::NavigationTypeTyped, row.isMainFrame), row.loads);
        EXPECT_EQ(workspace->asked, QStringList{row.url});
        const std::optional<platform::Url> request = page.currentMainFrameRequest();
        EXPECT_EQ(request ? request->absoluteString() : QString(), row.becomesMainFrameRequest ? row.url : QString());
    }
}

TEST(BrowserWebPage, aPageNothingDecidesForLetsEveryNavigationThroughAndAsksNoOne)
{
    QWebEngineProfile profile;
    AskedPage page(&profile);
    const auto workspace = std::make_shared<ScriptedWorkspace>();
    workspace->answers["example.com"] = OpenAppResult::success;

    EXPECT_TRUE(page.acceptNavigationRequest(QUrl("https://example.com/before"), QWebEnginePage::NavigationTypeTyped, true));
    page.startDeciding({workspace, std::make_shared<di::Container>([](const std::string&) {}), [] { return true; }});
    EXPECT_FALSE(page.acceptNavigationRequest(QUrl("https://example.com/while"), QWebEnginePage::NavigationTypeTyped, true));
    // A torn-down page still loads "about:blank" and the like: no other application is asked.
    page.stopDeciding();
    EXPECT_TRUE(page.acceptNavigationRequest(QUrl("https://example.com/after"), QWebEnginePage::NavigationTypeTyped, true));

    EXPECT_EQ(workspace->asked, QStringList{"https://example.com/while"});
}

// What the window asked before it made or loaded the page is not asked again, and only for the
// request that load makes.
TEST(BrowserWebPage, aDecidedLoadIsLetThroughOnceWithoutAskingAgain)
{
    const auto accept = [](AskedPage& page, const char* url) {
        return page.acceptNavigationRequest(QUrl(url), QWebEnginePage::NavigationTypeTyped, true);
    };
    QWebEngineProfile profile;
    AskedPage page(&profile);
    const auto workspace = std::make_shared<ScriptedWorkspace>();
    workspace->answers["example.com"] = OpenAppResult::success; // asked, another application takes it
    page.startDeciding({workspace, std::make_shared<di::Container>([](const std::string&) {}), [] { return true; }});

    // The engine asks for a site's root with its path.
    page.loadDecided(QUrl("https://example.com"));
    EXPECT_TRUE(accept(page, "https://example.com/"));
    EXPECT_TRUE(workspace->asked.isEmpty());
    EXPECT_EQ(page.currentMainFrameRequest()->absoluteString(), "https://example.com/");
    EXPECT_FALSE(accept(page, "https://example.com/")) << "the second time it is asked";

    // Another main-frame request first: the decision was for a load that did not come.
    workspace->asked.clear();
    page.loadDecided(QUrl("https://example.com/decided"));
    EXPECT_FALSE(accept(page, "https://example.com/other"));
    EXPECT_FALSE(accept(page, "https://example.com/decided"));
    EXPECT_EQ(workspace->asked, (QStringList{"https://example.com/other", "https://example.com/decided"}));
}

} // namespace lumivast::test
