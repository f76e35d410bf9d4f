/*
 * Checks how channel editor contexts and channel suggestions compare, and how the channel
 * selector's coordinator opens and closes. Contexts are equal when they are of the same kind,
 * whatever they hold, while suggestions also compare their tokens in order. The coordinator takes
 * its context from a factory when it is created, and tells a weakly held delegate when it goes
 * from open to closed.
 */
#include "LumivastStreamingAppKit/windows/ChannelSelectorWindowControllerCoordinator.h"

#include <gtest/gtest.h>

#include <memory>

using namespace lumivast;
using platform::Url;

namespace {

Url url(const QString& text)
{
    // The result is dereferenced unchecked, so pass only text that parses as an address.
    return *Url::fromString(text);
}

Channel channel(const QString& name)
{
    Channel made;
    made.name = name;
    return made;
}

ChannelSuggestion suggestion(QStringList tokens)
{
    // Everything but the tokens is fixed, so two suggestions made here can differ in their tokens
    // alone.
    return {"Hulu", url("https://www.hulu.com"), {"hulu"}, std::move(tokens)};
}

TEST(ChannelEditorContext, comparesTheCaseOnly)
{
    struct Case {
        const char* name;
        ChannelEditorContext a;
        ChannelEditorContext b;
        bool equal;
    };
    // Channels "a" and "b" give equal contexts although their names differ, so equality cannot be
    // used to notice that the content changed.
    const Case cases[] = {
        {"two channels", ChannelEditorContext::channel(channel("a")), ChannelEditorContext::channel(channel("b")), true},
        {"two suggestions", ChannelEditorContext::channelSuggestion(suggestion({"a"})),
         ChannelEditorContext::channelSuggestion(suggestion({"b"})), true},
        {"two addresses", ChannelEditorContext::url(url("https://a.com")), ChannelEditorContext::url(url("https://b.com")), true},
        {"empty", ChannelEditorContext::empty(), ChannelEditorContext::empty(), true},
        {"channel and empty", ChannelEditorContext::channel(channel("a")), ChannelEditorContext::empty(), false},
        {"address and suggestion", ChannelEditorContext::url(url("https://a.com")),
         ChannelEditorContext::channelSuggestion(suggestion({})), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a == c.b, c.equal);
        // Compared in both directions, since an operator that looks at one side only could pass
        // the first check.
        EXPECT_EQ(c.b == c.a, c.equal);
    }
}

TEST(ChannelSuggestion, tokensInAnotherOrderMakeAnotherSuggestion)
{
    EXPECT_EQ(suggestion({"hulu", "tv"}), suggestion({"hulu", "tv"}));
    EXPECT_NE(suggestion({"hulu", "tv"}), suggestion({"tv", "hulu"}));
}

class FixedContextFactory : public ChannelSelectorWindowControllerFactory {
public:
    explicit FixedContextFactory(ChannelSelectorContext context) : m_context(std::move(context)) {}
    ChannelSelectorContext channelSelectorContext() const override { return m_context; }
    // Open to the test, which changes it after the coordinator is made to show that the
    // coordinator does not ask again.
    ChannelSelectorContext m_context;
};

class CountingDelegate : public SiteSelectorWindowCoordinatorDelegate {
public:
    void hideSiteSelector() override { ++hides; }
    int hides = 0;
};

TEST(ChannelSelectorWindowControllerCoordinator, keepsItsContextAndTellsTheDelegateWhenItCloses)
{
    auto factory = std::make_shared<FixedContextFactory>(ChannelSelectorContext::recentsHistory());
    ChannelSelectorWindowControllerCoordinator coordinator(factory);
    factory->m_context = ChannelSelectorContext::tavrin();
    EXPECT_TRUE(coordinator.channelSelectorContext().isRecentsHistory()) << "taken once, at creation";

    CountingDelegate delegate;
    coordinator.setDelegate(delegate.weakReference());
    coordinator.stop();
    EXPECT_EQ(delegate.hides, 0) << "not open";

    coordinator.start();
    coordinator.start();
    EXPECT_TRUE(coordinator.isOpen());
    coordinator.stop();
    coordinator.stop();
    EXPECT_FALSE(coordinator.isOpen());
    // Two starts and two stops give one report: the second stop finds the selector already closed.
    EXPECT_EQ(delegate.hides, 1);

    // Opened again so that the next stop has a closing to report; on a closed selector it would
    // not reach for the delegate at all.
    coordinator.start();
    {
        CountingDelegate shortLived;
        coordinator.setDelegate(shortLived.weakReference());
    }
    coordinator.stop(); // the delegate is gone: nothing to tell
    EXPECT_FALSE(coordinator.isOpen());
}

} // namespace
