/*
 * Checks what the service hands to the search index and which site a search item's identifier
 * leads back to. The fixture gives the service a recording index and a fixed clock, and catches
 * its lines for standard output, so a test calls indexSites() and then reads the recorded calls or
 * the printed lines. The identifier lookup is a free function and is tested without the fixture.
 */
#include "LumivastStreamingAppKit/lifecycle/SpotlightService.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"

#include "support/RecordingSearchableIndex.h"

#include <gtest/gtest.h>

using namespace lumivast;

namespace {

// A fixed time lets the expiry be compared exactly: 365 days after it is 1 March 2025 at noon.
const QDateTime kNow = QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC);

struct SpotlightServiceTest : testing::Test {
    // Declared before the sink that appends to it, so it is still there until the sink has been
    // destroyed.
    QStringList printed;
    platform::ScopedLogSink sink{platform::ScopedLogSink::Channel::standardOutput,
                                 [this](const QString& line) { printed << line; }};
    std::shared_ptr<test::RecordingSearchableIndex> index = std::make_shared<test::RecordingSearchableIndex>();
    BaseSpotlightService service{nullptr, index, [] { return kNow; }};
};

TEST_F(SpotlightServiceTest, handsTheEightSitesOverInOneCallInOrder)
{
    service.indexSites();
    ASSERT_EQ(index->calls.size(), 1);
    QStringList identifiers;
    for (const platform::SearchableItem& item : index->calls[0])
        identifiers << item.uniqueIdentifier;
    // The comparison is of whole lists, so a missing, added or moved site fails it.
    EXPECT_EQ(identifiers, QStringList({"open_netflix", "open_hulu", "open_hbo", "open_amazonPrime", "open_youtube",
                                        "open_showtimeAnytime", "open_showtime", "open_twitchtv"}));
}

TEST_F(SpotlightServiceTest, anItemNamesItsSiteAndExpiresAYearLater)
{
    service.indexSites();
    ASSERT_EQ(index->calls.size(), 1);
    for (const platform::SearchableItem& item : index->calls[0]) {
        SCOPED_TRACE(item.uniqueIdentifier.toStdString());
        EXPECT_EQ(item.expirationDate, kNow.addDays(365));
        EXPECT_EQ(item.attributeSet.metadataModificationDate, kNow);
        EXPECT_FALSE(item.domainIdentifier);
        EXPECT_EQ(item.attributeSet.contentType, "application/x-desktop");
    }
    // The fifth item, by the order that the test above pins down.
    const platform::SearchableItem& youtube = index->calls[0][4];
    const QString name = SiteIdentifier(SiteIdentifier::youtube).displayName();
    EXPECT_EQ(youtube.attributeSet.title, "Lumivast for " + name);
    EXPECT_EQ(youtube.attributeSet.contentDescription, "Open " + name + " in Lumivast Streaming");
    EXPECT_EQ(youtube.attributeSet.keywords, QStringList({name}));
}

TEST_F(SpotlightServiceTest, theOutcomeIsOnlyWrittenToStandardOutput)
{
    service.indexSites();
    // Set between two runs of the same service, so the first reports success and the second prints
    // the error's text unchanged.
    index->error = QString("The index is full.");
    service.indexSites();
    EXPECT_EQ(printed, QStringList({"Search items have successfully been added to Core Index", "The index is full."}));
}

TEST(SearchableItemIdentifier, findsOnlyNetflixHuluAndYouTube)
{
    // The match is exact: the prefix is required and case counts, so "netflix" and "open_Netflix"
    // find nothing.
    const struct {
        QString identifier;
        std::optional<SiteIdentifier> site;
    } cases[] = {
        {"open_netflix", SiteIdentifier::netflix},
        {"open_hulu", SiteIdentifier::hulu},
        {"open_youtube", SiteIdentifier::youtube},
        // Indexed, but not looked for.
        {"open_hbo", std::nullopt},
        {"open_twitchtv", std::nullopt},
        {"netflix", std::nullopt},
        {"open_Netflix", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier.toStdString());
        EXPECT_EQ(siteIdentifierFromSearchableItemIdentifier(c.identifier), c.site);
    }
}

} // namespace
