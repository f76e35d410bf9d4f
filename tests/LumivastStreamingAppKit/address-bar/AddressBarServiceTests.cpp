/*
 * Checks how an address bar service turns its inputs into a text and a context. The inputs are the
 * navigation selected in the site service, text typed through editingString, titles set through
 * highlightedText, and changes to the stored channels. Tests drive them through the fixture and
 * read text(), originalText() and context(), or use a ContextLog to see which contexts were sent
 * and what the text was at that moment. A context that stays the same is not sent again, so the
 * number of entries matters as much as their content.
 */
#include "LumivastStreamingAppKit/address-bar/AddressBarService.h"

#include "AddressBarFixture.h"
#include "AddressBarPrinting.h"

#include <gtest/gtest.h>

#include <vector>

using namespace lumivast;
using lumivast::test::saved;
using lumivast::test::url;

namespace {

using BaseAddressBarServiceTest = test::AddressBarFixture;

// Every context a service sends, with the text the service shows at that moment.
struct ContextLog {
    struct Shown {
        AddressBarContext context;
        QString text;
    };

    // dropFirst skips the value current at subscription, so the log starts with the first change.
    // The text is read inside the callback, so the service has to update it before sending the
    // context. The callback holds this and the service by reference: the log must not be moved,
    // and the service must outlive the subscription.
    explicit ContextLog(const AddressBarService& service)
        : subscription(service.context().dropFirst().observe(
            [this, &service](const AddressBarContext& context) { shown.push_back({context, service.text()}); }))
    {
    }

    // Declared before subscription, so it is ready before a context can arrive and is destroyed
    // after observing has ended.
    std::vector<Shown> shown;
    platform::Disposable subscription;
};

TEST_F(BaseAddressBarServiceTest, showsWhatTheSelectedNavigationStandsFor)
{
    const Channel custom = save("Example TV", ChannelURL::custom(url("https://example.com")));
    const Channel regional = save("Regional TV", ChannelURL::defaultURL("NETFLIX_URL"));
    // The address comes from the region's table, so it is looked up here instead of being written
    // out.
    const QString regionalAddress = localizedSiteURL("NETFLIX_URL")->absoluteString();
    const auto film = std::make_shared<SecuredLocalFileAccessor>(platform::Url::fileUrl("/tmp/Films/a b.mp4"),
                                                                 platform::Url::fileUrl("/tmp/Films", true));
    auto service = makeService();

    // One service runs through the cases in turn, so each must also replace what the previous one
    // showed. In the engine's search, %2B decodes to "+" and a bare "+" to a space, so
    // "c%2B%2B+tips" shows as "c++ tips".
    const struct {
        const char* name;
        Navigation navigation;
        QString text;
        AddressBarContext context;
    } cases[] = {
        // The channel's own address, not the page's.
        {"a saved channel's page", Navigation::site(url("https://www.example.com/")), "https://example.com", saved(custom)},
        {"a channel of the region's table", Navigation::site(url(regionalAddress)), regionalAddress, saved(regional)},
        {"a search of the engine", Navigation::site(url("https://www.search.test/search?q=c%2B%2B+tips&hl=en")),
         "c++ tips", AddressBarContext::editing()},
        {"a results page without a term", Navigation::site(url("https://www.search.test/search?hl=en")),
         "https://www.search.test/search?hl=en", AddressBarContext::url()},
        {"another site's search", Navigation::site(url("https://other.example/search?q=x")),
         "https://other.example/search?q=x", AddressBarContext::url()},
        {"a page of no channel", Navigation::site(url("https://example.com/kids")), "https://example.com/kids",
         AddressBarContext::url()},
        {"a local file", Navigation::localFile(film), "file:///tmp/Films/a%20b.mp4", AddressBarContext::localFile()},
        {"a local page", Navigation::local(url("file:///tmp/page.html")), "file:///tmp/page.html",
         AddressBarContext::localFile()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        select(c.navigation);
        EXPECT_EQ(service->text(), c.text);
        EXPECT_EQ(service->context().value(), c.context);
        // A bar made afterwards starts out the same.
        const auto later = makeService();
        EXPECT_EQ(later->text(), c.text);
        EXPECT_EQ(later->context().value(), c.context);
    }
}

TEST_F(BaseAddressBarServiceTest, withoutASelectionNothingChanges)
{
    auto service = makeService();
    EXPECT_EQ(service->context().value(), AddressBarContext::empty());
    EXPECT_EQ(service->text(), "");

    // Text typed without a selection has to survive updateContext: with nothing selected it
    // neither clears the text nor sends a context.
    service->editingString().send("star");
    ContextLog log(*service);
    service->updateContext();
    EXPECT_TRUE(log.shown.empty());
    EXPECT_EQ(service->text(), "star");
    EXPECT_EQ(service->context().value(), AddressBarContext::editing());
}

TEST_F(BaseAddressBarServiceTest, anEarlierRunsSelectionIsNotThisWindows)
{
    // What an earlier run (or another window at quit) left in the settings: a window that
    // selected nothing yet, a new tab on its home page, shows an empty bar.
    defaults.set("selectedNavigation", Navigation::site(url("https://earlier.example/watch")).dictionary());
    // Makes sure the site service does report the stored selection; otherwise the empty bar below
    // would prove nothing.
    ASSERT_TRUE(siteService->selectedNavigation());
    auto service = makeService();
    EXPECT_EQ(service->text(), "");
    EXPECT_EQ(service->context().value(), AddressBarContext::empty());
    // An explicit update does not pick up the stored selection either; it takes a selection made
    // during this run, as below.
    service->updateContext();
    EXPECT_EQ(service->text(), "");

    select(Navigation::site(url("https://now.example/")));
    EXPECT_EQ(service->text(), "https://now.example/");
    EXPECT_EQ(service->context().value(), AddressBarContext::url());
}

TEST_F(BaseAddressBarServiceTest, typedTextBecomesTheTextAndItsContext)
{
    const Channel custom = save("Example TV", ChannelURL::custom(url("https://example.com")));
    // The host has a subdomain and the path ends in "/". Typing "example.org/watch" still finds
    // it, since hosts are matched by registrable domain and the missing "/" is added.
    const Channel kids = save("Example Kids", ChannelURL::custom(url("https://kids.example.org/watch/")));
    const Channel named = save("Web Shows", ChannelURL::custom(url("https://myhttpshows.com/")));
    const Channel server = save("Home server", ChannelURL::custom(url("http://192.168.1.10/")));
    const Channel regional = save("Regional TV", ChannelURL::defaultURL("NETFLIX_URL"));
    const platform::Url regionalAddress = *localizedSiteURL("NETFLIX_URL");

    const struct {
        QString typed;
        AddressBarContext context;
    } cases[] = {
        {"", AddressBarContext::empty()},
        {"star", AddressBarContext::editing()},
        {"star wars", AddressBarContext::editing()},
        // The bare host of a channel whose address has no path: the "/" added matches "/".
        {"example.com", saved(custom)},
        {"WWW.Example.COM", saved(custom)},
        {"https://example.com/", saved(custom)},
        {"example.com/kids", AddressBarContext::url()},
        // A "/" is added to the text; then paths compare exactly.
        {"example.org/watch", saved(kids)},
        {"example.org/watch/", saved(kids)},
        {"example.org/Watch", AddressBarContext::url()},
        {"example.org/watch/live", AddressBarContext::url()},
        // "http" inside a host name is no scheme.
        {"myhttpshows.com", saved(named)},
        {"192.168.1.10", saved(server)},
        // Two addresses without a registrable domain are not one site.
        {"192.168.1.20", AddressBarContext::url()},
        {regionalAddress.host().value_or("") + regionalAddress.path(), saved(regional)},
        {"other.org", AddressBarContext::url()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // A new service for each case keeps the text and context of the previous one from hiding a
        // missing update.
        auto service = makeService();
        service->editingString().send(c.typed);
        EXPECT_EQ(service->text(), c.typed);
        EXPECT_EQ(service->originalText(), c.typed);
        EXPECT_EQ(service->context().value(), c.context);
    }
}

TEST_F(BaseAddressBarServiceTest, editingIsSentOnceWhileTheUserTypes)
{
    // Starts from a url context, so that the first keystroke changes the context and is sent.
    select(Navigation::site(url("https://other.example/")));
    auto service = makeService();
    ContextLog log(*service);
    for (const QString typed : {"s", "st", "sta", "star"})
        service->editingString().send(typed);

    // Four keystrokes give one entry: "s" switches to editing, and the rest leave the context as
    // it is. The entry keeps "s", the text at the time of sending, while the service has moved on
    // to "star".
    ASSERT_EQ(log.shown.size(), 1u);
    EXPECT_EQ(log.shown[0].context, AddressBarContext::editing());
    EXPECT_EQ(log.shown[0].text, "s");
    EXPECT_EQ(service->text(), "star");

    service->editingString().send("");
    ASSERT_EQ(log.shown.size(), 2u);
    EXPECT_EQ(log.shown[1].context, AddressBarContext::empty());
}

TEST_F(BaseAddressBarServiceTest, highlightedTitlesShowWithoutReplacingTheTypedText)
{
    const Channel custom = save("Example TV", ChannelURL::custom(url("https://example.com")));
    auto service = makeService();
    service->editingString().send("exa");
    ContextLog log(*service);

    // A highlighted title changes the shown text but not originalText, which keeps what the user
    // typed for restoreOriginalText.
    service->highlightedText().setValue("Example Movie");
    EXPECT_EQ(service->text(), "Example Movie");
    EXPECT_EQ(service->originalText(), "exa");
    EXPECT_TRUE(log.shown.empty()); // still editing

    // Highlighted text is matched against channels as typed text is, so a channel's host changes
    // the context.
    service->highlightedText().setValue("example.com");
    ASSERT_EQ(log.shown.size(), 1u);
    EXPECT_EQ(log.shown[0].context, saved(custom));

    // An empty highlight is ignored: the shown text stays and no context is sent.
    service->highlightedText().setValue("");
    EXPECT_EQ(log.shown.size(), 1u);
    EXPECT_EQ(service->text(), "example.com");

    // Goes back to "exa", and the context is worked out again from that text, which names no
    // channel.
    service->restoreOriginalText();
    ASSERT_EQ(log.shown.size(), 2u);
    EXPECT_EQ(log.shown[1].context, AddressBarContext::editing());
    EXPECT_EQ(service->text(), "exa");
}

TEST_F(BaseAddressBarServiceTest, anObserverReadsTheTextThatBelongsToEachContext)
{
    save("Example TV", ChannelURL::custom(url("https://example.com")));
    auto service = makeService();
    ContextLog log(*service);

    select(Navigation::site(url("https://www.example.com/")));
    service->editingString().send("other.org");
    service->editingString().send("star");
    service->highlightedText().setValue("example.com");
    service->restoreOriginalText();
    service->editingString().send("");
    select(Navigation::site(url("https://www.search.test/search?q=star+wars")));

    const std::vector<std::pair<AddressBarContext::Kind, QString>> expected = {
        {AddressBarContext::Kind::channel, "https://example.com"},
        {AddressBarContext::Kind::url, "other.org"},
        {AddressBarContext::Kind::editing, "star"},
        {AddressBarContext::Kind::channel, "example.com"},
        {AddressBarContext::Kind::editing, "star"},
        {AddressBarContext::Kind::empty, ""},
        {AddressBarContext::Kind::editing, "star wars"},
    };
    // Stops the test on a different count, which keeps the index below within both lists.
    ASSERT_EQ(log.shown.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(log.shown[i].context.kind(), expected[i].first);
        EXPECT_EQ(log.shown[i].text, expected[i].second);
    }
}

TEST_F(BaseAddressBarServiceTest, followsTheChannelListAsItChanges)
{
    select(Navigation::site(url("https://new-shows.org/")));
    auto service = makeService();
    EXPECT_EQ(service->context().value(), AddressBarContext::url());

    // No new selection is made: storing a matching channel is enough for the bar to work out its
    // context again and swap the page's address for the channel's, which has no trailing "/".
    persistence->add(CustomChannelData{"New", url("https://new-shows.org"), std::nullopt});
    const Channel added = persistence->getChannels().last();
    EXPECT_EQ(service->context().value(), saved(added));
    EXPECT_EQ(service->text(), "https://new-shows.org");

    service->editingString().send("www.new-shows.org");
    EXPECT_EQ(service->context().value(), saved(added));

    // The typed text stays; it names no channel any more.
    persistence->deleteChannel(added);
    EXPECT_EQ(service->context().value(), AddressBarContext::url());
    EXPECT_EQ(service->text(), "www.new-shows.org");
    // Typing the address again finds no channel either, so the deleted one is not kept among those
    // the service matches against.
    service->editingString().send("new-shows.org");
    EXPECT_EQ(service->context().value(), AddressBarContext::url());
}

TEST_F(BaseAddressBarServiceTest, aDestroyedServiceFollowsNothingMore)
{
    save("Example TV", ChannelURL::custom(url("https://example.com")));
    auto service = makeService();
    // Copies of the property and the subject are taken first, so the test can still watch and send
    // after the service is gone.
    const platform::Property<AddressBarContext> context = service->context();
    platform::PassthroughSubject<QString> editingString = service->editingString();
    int sent = 0;
    const platform::Disposable counting = context.dropFirst().observe([&](const AddressBarContext&) { ++sent; });
    // Drops the test's reference to the service. The fixture's site service and persistence live
    // on and keep announcing changes.
    service.reset();

    // With a live service, the selection and the typed address would each change the context. A
    // count of zero shows that neither these nor the added channel still reach the property.
    select(Navigation::site(url("https://www.example.com/")));
    persistence->add(CustomChannelData{"New", url("https://new-shows.org"), std::nullopt});
    editingString.send("new-shows.org");
    EXPECT_EQ(sent, 0);
}

} // namespace
