/*
 * Checks an entry that holds either a saved channel or a suggestion: two entries are equal only if
 * kind and fields agree, and the region changes the address only of a saved channel that uses a
 * default one.
 */
#include "LumivastStreamingAppKit/address-bar/AutoSuggestionChannel.h"

#include <gtest/gtest.h>

using namespace lumivast;

namespace {

// Dereferences the parsed result unchecked, so the text has to be a valid address.
platform::Url url(const char* text)
{
    return *platform::Url::fromString(text);
}

TEST(AutoSuggestionChannel, isEqualOnlyForTheSameKindWithEqualFields)
{
    const QUuid id = QUuid::createUuid();
    const Channel channel{0, std::nullopt, id, "Example TV", ChannelURL::custom(url("https://example.com/"))};
    // A copy that differs in nothing but its id, which is enough to make it another channel.
    Channel sameNameOtherId = channel;
    sameNameOtherId.id = QUuid::createUuid();
    const ChannelSuggestion suggestion{"Example TV", url("https://example.com/"), ChannelSuggestionImageType::local("example"),
                                       {"example", "tv"}};
    // The same two tokens in another order: the order counts for equality.
    ChannelSuggestion tokensReordered = suggestion;
    tokensReordered.tokens = {"tv", "example"};

    using C = AutoSuggestionChannel;
    EXPECT_EQ(C::persistedChannel(channel), C::persistedChannel(channel));
    EXPECT_NE(C::persistedChannel(channel), C::persistedChannel(sameNameOtherId));
    EXPECT_EQ(C::suggestion(suggestion), C::suggestion(suggestion));
    EXPECT_NE(C::suggestion(suggestion), C::suggestion(tokensReordered));
    // Same name, same address: still a saved channel against a suggestion.
    EXPECT_NE(C::persistedChannel(channel), C::suggestion(suggestion));
}

TEST(AutoSuggestionChannel, aSavedChannelsDefaultAddressFollowsTheRegion)
{
    // The channel stores a key instead of an address; the key is looked up for the region each
    // time the address is asked for.
    const Channel regional{0, std::nullopt, QUuid::createUuid(), "Regional TV", ChannelURL::defaultURL("NETFLIX_URL")};
    const AutoSuggestionChannel saved = AutoSuggestionChannel::persistedChannel(regional);
    const SiteURLLocalization us{"US", platform::Bundle::main()};
    const SiteURLLocalization germany{"DE", platform::Bundle::main()};
    EXPECT_EQ(saved.url(us)->absoluteString(), localizedSiteURL("NETFLIX_URL", us)->absoluteString());
    EXPECT_EQ(saved.url(germany)->absoluteString(), localizedSiteURL("NETFLIX_URL", germany)->absoluteString());
    // Without this the two checks above would also pass if the region were ignored and both gave
    // the same address.
    EXPECT_NE(saved.url(us), saved.url(germany));

    const Channel custom{0, std::nullopt, QUuid::createUuid(), "Mine", ChannelURL::custom(url("https://mine.example/tv"))};
    // A custom address comes back unchanged, whichever region is passed.
    EXPECT_EQ(AutoSuggestionChannel::persistedChannel(custom).url(germany)->absoluteString(), "https://mine.example/tv");
    const ChannelSuggestion suggestion{"S", url("https://s.example/"), ChannelSuggestionImageType::local("s"), {"s"}};
    EXPECT_EQ(AutoSuggestionChannel::suggestion(suggestion).url(us)->absoluteString(), "https://s.example/");
}

} // namespace
