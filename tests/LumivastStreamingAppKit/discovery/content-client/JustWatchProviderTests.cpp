/*
 * Checks how the provider catalogue is decoded, written back and looked up, starting from the
 * fixture catalogue/providers.json. The good fixture is read first; then copies with one edit each
 * must fail as a whole, with an error that names the kind and the place. Decoded entries are
 * written to JSON and read again to show that nothing changes on the way. The last two tests use
 * the catalogue held for the whole process, so they set it themselves at the start or before
 * reading it and leave it empty for whatever runs after them.
 */
#include "LumivastStreamingAppKit/discovery/content-client/JsonCoding.h"
#include "LumivastStreamingAppKit/discovery/content-client/JustWatchProvider.h"

#include "CatalogueTestSupport.h"

#include <gtest/gtest.h>

using namespace lumivast;
using namespace lumivast::tavrin;

namespace {

using Edit = std::function<void(nlohmann::json&)>;

// A failed decode is recorded as a test failure with its description, and an empty list is
// returned so that the test can go on. Callers therefore assert the size before they index into
// the result.
QList<JustWatchProvider> catalogue(const QByteArray& json)
{
    const Decoded<QList<JustWatchProvider>> providers = JustWatchProvider::decodeCatalogue(json);
    EXPECT_TRUE(providers) << (providers ? std::string() : providers.error().description().toStdString());
    return providers ? providers.value() : QList<JustWatchProvider>();
}

TEST(JustWatchProvider, readsTheCatalogueFixture)
{
    const QList<JustWatchProvider> providers = catalogue(test::fixtureData("catalogue/providers.json"));
    ASSERT_EQ(providers.size(), 10);

    const JustWatchProvider& first = providers.front();
    EXPECT_EQ(first.id, 8);
    EXPECT_EQ(first.technicalName, "streamflix");
    EXPECT_EQ(first.clearName, "Streamflix");
    EXPECT_EQ(first.monetizationTypes, QList<MonetizationType>{MonetizationType::flatrate});
    EXPECT_EQ(first.iconURL, "/icon/800/{profile}");
    EXPECT_EQ(first.addonPackages, QStringList{"streamflix-family"});
    // The extra parentheses keep the comma inside the braces from being taken as a separator
    // between macro arguments.
    EXPECT_EQ(first.parentPackages, (QList<ParentPackage>{ParentPackage::amp, ParentPackage::prv}));
    EXPECT_EQ(first.data.packages.androidTv, AndroidTv::enabled);
    EXPECT_EQ(first.data.packages.tizenos, AndroidTv::empty);
    // The list mixes JSON types freely, and each element keeps its own kind and position. The size
    // is asserted first because the next lines index up to element 5.
    ASSERT_EQ(first.data.deeplinkData.size(), 6);
    EXPECT_EQ(first.data.deeplinkData[0].kind(), JSONAny::Kind::dictionary);
    EXPECT_EQ(first.data.deeplinkData[1].kind(), JSONAny::Kind::integer);
    EXPECT_EQ(first.data.deeplinkData[2].kind(), JSONAny::Kind::string);
    EXPECT_EQ(first.data.deeplinkData[3].kind(), JSONAny::Kind::null);
    EXPECT_EQ(first.data.deeplinkData[4].kind(), JSONAny::Kind::boolean);
    EXPECT_EQ(first.data.deeplinkData[5].kind(), JSONAny::Kind::array);

    // Null package lists read as absent ones.
    EXPECT_EQ(providers[1].addonPackages, std::nullopt);
    EXPECT_EQ(providers[1].parentPackages, std::nullopt);
    EXPECT_EQ(providers[2].addonPackages, std::nullopt);

    EXPECT_EQ(providers.back().monetizationTypes,
              (QList<MonetizationType>{MonetizationType::rent, MonetizationType::buy, MonetizationType::cinema}));
    // An empty array is a valid catalogue, not an error; the helper would report a failure
    // otherwise.
    EXPECT_TRUE(catalogue("[]").isEmpty());
}

// Four kinds of error are told apart. A value of the wrong JSON type is typeMismatch, null in a
// required member is valueNotFound, and a text outside the known set is dataCorrupted, each with
// the path of the value itself. A missing key is keyNotFound with the path of the object that
// lacks it, so a missing clear_name in entry 4 gives "[4]" and not "[4].clear_name".
TEST(JustWatchProvider, oneBadEntryFailsTheWholeCatalogueNamingThePlace)
{
    struct Case {
        const char* name;
        Edit edit;
        DecodingError::Kind kind;
        const char* path;
    };
    using Kind = DecodingError::Kind;
    // The value is copied into the returned closure, which runs long after this call. The pointer
    // is kept as a bare address, so it has to be a string literal or something else that lives as
    // long as the case table.
    const auto set = [](const char* pointer, nlohmann::json value) -> Edit {
        return [pointer, value](nlohmann::json& tree) { tree[nlohmann::json::json_pointer(pointer)] = value; };
    };
    // Takes the containing object and the key apart, because a member is removed through its
    // parent. A key that isn't there is ignored by erase, and the case then fails because the
    // unchanged catalogue still decodes.
    const auto erase = [](const char* pointer, const char* key) -> Edit {
        return [pointer, key](nlohmann::json& tree) { tree[nlohmann::json::json_pointer(pointer)].erase(key); };
    };
    // Edits use JSON pointers while errors use coding paths: "/2/monetization_types/1" is reported
    // as "[2].monetization_types[1]". The doubled braces in {{"a", 1}} build the object {"a":1},
    // since nlohmann reads a list of key and value pairs as an object.
    const Case cases[] = {
        {"id as a string of digits", set("/3/id", "2"), Kind::typeMismatch, "[3].id"},
        {"id with a fraction", set("/3/id", 2.5), Kind::typeMismatch, "[3].id"},
        {"missing clear name", erase("/4", "clear_name"), Kind::keyNotFound, "[4]"},
        {"null slug", set("/4/slug", nullptr), Kind::valueNotFound, "[4].slug"},
        {"icon address as an object", set("/0/icon_url", {{"a", 1}}), Kind::typeMismatch, "[0].icon_url"},
        {"unknown monetization", set("/2/monetization_types/1", "Rent"), Kind::dataCorrupted, "[2].monetization_types[1]"},
        {"unknown parent package", set("/0/parent_packages/1", "xyz"), Kind::dataCorrupted, "[0].parent_packages[1]"},
        {"addon package as a number", set("/0/addon_packages/0", 5), Kind::typeMismatch, "[0].addon_packages[0]"},
        {"capitalised platform value", set("/5/data/packages/webos", "Enabled"), Kind::dataCorrupted, "[5].data.packages.webos"},
        {"missing platform", erase("/5/data/packages", "xbox"), Kind::keyNotFound, "[5].data.packages"},
        {"missing packages", erase("/5/data", "packages"), Kind::keyNotFound, "[5].data"},
        {"missing deep links", erase("/5/data", "deeplink_data"), Kind::keyNotFound, "[5].data"},
        {"missing data", erase("/6", "data"), Kind::keyNotFound, "[6]"},
        {"an entry that is no object", set("/9", "Youtube"), Kind::typeMismatch, "[9]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded<QList<JustWatchProvider>> decoded =
            JustWatchProvider::decodeCatalogue(test::editedFixture("providers.json", c.edit));
        // Stops the test before error() is asked of a result that holds a value. The trace set
        // above names the case that was running.
        ASSERT_FALSE(decoded);
        EXPECT_EQ(decoded.error().kind, c.kind);
        EXPECT_EQ(decoded.error().codingPath, c.path);
        EXPECT_TRUE(decoded.error().description().startsWith(QString(c.path) + ": ")) << decoded.error().description().toStdString();
    }
    // An error at the root has an empty path, so its description has no "path: " in front, unlike
    // the ones in the loop.
    const Decoded<QList<JustWatchProvider>> notAList = JustWatchProvider::decodeCatalogue(R"({"providers":[]})");
    ASSERT_FALSE(notAList);
    EXPECT_EQ(notAList.error().description(), "expected an array, found an object");
}

TEST(JustWatchProvider, everyPlatformTakesOnlyTheEmptyStringOrEnabled)
{
    // Six platforms times six values give 36 edited catalogues. Only the value under test differs
    // from the fixture, so a refusal can come from nothing else. Matching is exact: "Enabled"
    // fails although "enabled" is read, and null is not taken as the empty string.
    for (const char* platform : {"android_tv", "fire_tv", "tvos", "tizenos", "webos", "xbox"}) {
        for (const auto& [value, reads] : std::vector<std::pair<nlohmann::json, bool>>{
                 {"", true}, {"enabled", true}, {"Enabled", false}, {"disabled", false}, {nullptr, false}, {true, false}}) {
            // dump() writes the value as JSON, so the trace shows the empty string as "" and null
            // as null.
            SCOPED_TRACE(std::string(platform) + " = " + value.dump());
            const QByteArray json = test::editedFixture("providers.json", [&](nlohmann::json& tree) {
                tree[0]["data"]["packages"][platform] = value;
            });
            EXPECT_EQ(bool(JustWatchProvider::decodeCatalogue(json)), reads);
        }
    }
}

TEST(JustWatchProvider, writesItsMembersInOrderAndOnlyPresentPackageLists)
{
    const QList<JustWatchProvider> providers = catalogue(test::fixtureData("catalogue/providers.json"));
    // The ordered JSON type is needed here: the default nlohmann::json sorts its keys, which would
    // hide the order in which toJson() adds them.
    const nlohmann::ordered_json withLists = providers[0].toJson();
    std::vector<std::string> keys;
    for (const auto& [key, value] : withLists.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "technical_name", "short_name", "clear_name", "display_priority",
                                              "priority", "monetization_types", "icon_url", "icon_blur_hash", "slug",
                                              "data", "addon_packages", "parent_packages"}));
    EXPECT_EQ(withLists["parent_packages"], nlohmann::ordered_json({"amp", "prv"}));
    EXPECT_EQ(withLists["data"]["packages"]["tvos"], "enabled");

    // Entry 1 has no package lists. The members must be left out altogether, not written as null.
    const nlohmann::ordered_json withoutLists = providers[1].toJson();
    EXPECT_FALSE(withoutLists.contains("addon_packages"));
    EXPECT_FALSE(withoutLists.contains("parent_packages"));

    // What is written reads back to the same text.
    QByteArray written = "[";
    // Each entry is followed by a comma, and the last comma is then overwritten with the closing
    // bracket. This needs at least one provider: with none, the opening bracket itself would be
    // overwritten.
    for (const JustWatchProvider& provider : providers)
        written += jsonText(provider.toJson()) + ',';
    written.back() = ']';
    const QList<JustWatchProvider> again = catalogue(written);
    ASSERT_EQ(again.size(), providers.size());
    // Compares the written text of both lists, so a change in member order or number format shows
    // up as well as a changed value.
    for (qsizetype i = 0; i < providers.size(); ++i)
        EXPECT_EQ(jsonText(again[i].toJson()), jsonText(providers[i].toJson()));
}

TEST(JustWatchProvider, theProcessCatalogueIsReplacedWhole)
{
    // The catalogue is shared by the whole process, so it is emptied first instead of relying on
    // what ran earlier. The handle taken next must go on showing this empty list after the
    // catalogue is filled.
    setJustWatchProviders({});
    const JustWatchProviders before = justWatchProviders();
    {
        const test::ScopedProviderCatalogue filled;
        EXPECT_EQ(justWatchProviders()->size(), 10);
        EXPECT_TRUE(before->isEmpty()); // a reader keeps the catalogue it took
    }
    EXPECT_TRUE(justWatchProviders()->isEmpty());
}

TEST(JustWatchProvider, anIdFindsTheFirstEntryThatHasIt)
{
    QList<JustWatchProvider> providers = catalogue(test::fixtureData("catalogue/providers.json"));
    ASSERT_GE(providers.size(), 4);
    // The answer is outside input: nothing keeps two entries from sharing an id.
    providers[1].id = 77;
    // Entries 1 and 3 now share id 77, and the table below expects the name of entry 1. Entry 2
    // gets -1 to show that a negative id is looked up like any other.
    providers[3].id = 77;
    providers[2].id = -1;
    const JustWatchProviderCatalogue indexed(providers);
    struct Row {
        qint64 id;
        std::optional<QString> clearName;
    };
    // Rows without a name expect a null pointer from provider(). They hold only as long as no
    // fixture entry uses the ids 0 or 78.
    const Row rows[] = {
        {77, providers[1].clearName}, {-1, providers[2].clearName}, {providers[0].id, providers[0].clearName},
        {0, std::nullopt}, {78, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        const JustWatchProvider* found = indexed.provider(row.id);
        EXPECT_EQ(found ? std::optional<QString>(found->clearName) : std::nullopt, row.clearName);
    }
    EXPECT_EQ(JustWatchProviderCatalogue().provider(providers[0].id), nullptr);

    // The process's catalogue looks up in the list it hands out.
    setJustWatchProviders(providers);
    // Compares addresses, not contents: the lookup must point into the very list that
    // justWatchProviders() returns, so both calls have to share one stored catalogue.
    EXPECT_EQ(justWatchProviderCatalogue()->provider(77), &justWatchProviders()->at(1));
    // Clears the shared catalogue for later tests, and also shows that the lookup follows the
    // replacement and keeps no entry of the old list.
    setJustWatchProviders({});
    EXPECT_EQ(justWatchProviderCatalogue()->provider(77), nullptr);
}

} // namespace
