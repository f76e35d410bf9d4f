/*
 * Checks the two steps that turn a site key into an address: a region picks a language folder, and
 * the table in that folder supplies the text, which must then parse as a URL. The table tests read
 * a fixture bundle, whose in() pairs a region with the tables. Both steps have fallbacks: a
 * missing folder leads to the package's own table, and a missing key to the key itself.
 */
#include "LumivastStreamingAppKit/core/SiteURL.h"

#include "SiteURLBundle.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace lumivast;
using platform::Url;
using test::SiteURLBundle;

namespace {

QString text(const std::optional<Url>& value)
{
    // A missing URL becomes a marker string, so a case table can expect it and a failure can print
    // it.
    return value ? value->absoluteString() : QStringLiteral("<none>");
}

TEST(SiteURLLocalization, regionsChooseTheirLanguageFolder)
{
    struct Case {
        QString region;
        QString folder;
    };
    // Matching is case-sensitive, so "de" falls back to "en" just as the unlisted region "FR"
    // does.
    const Case cases[] = {
        {"US", "en-US"}, {"BA", "bs-BA"}, {"BG", "bg-BG"}, {"CZ", "cs"},    {"DE", "de"},    {"GB", "en-GB"},
        {"HR", "hr-HR"}, {"HU", "hu"},    {"IT", "it"},    {"JP", "ja"},    {"ME", "en-ME"}, {"MK", "mk-MK"},
        {"PL", "pl"},    {"RS", "sr-RS"}, {"RO", "ro"},    {"SI", "sl-SI"}, {"SK", "sk"},    {"FR", "en"},
        {"de", "en"},    {"", "en"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(localeIdentifierForRegion(c.region), c.folder) << c.region.toStdString();
}

TEST(SiteURLLocalization, looksKeysUpInTheRegionsTable)
{
    const SiteURLBundle bundle;
    struct Case {
        QString region;
        QString key;
        QString url; // "<none>" when the text forms no URL
    };
    const Case cases[] = {
        {"DE", "NETFLIX_URL", "https://de.example/netflix"},
        {"GB", "NETFLIX_URL", "https://gb.example/netflix"},
        {"US", "NETFLIX_URL", "https://us.example/netflix"},
        {"", "NETFLIX_URL", "https://us.example/netflix"},
        // No "hu" or "en" folder: the package's own table.
        {"HU", "NETFLIX_URL", "https://main.example/netflix"},
        {"FR", "NETFLIX_URL", "https://main.example/netflix"},
        // A key the table lacks gives itself, a relative URL.
        {"DE", "HULU_URL", "HULU_URL"},
        {"FR", "PARAMOUNTPLUS_PLUS", "PARAMOUNTPLUS_PLUS"},
        // An unreadable table lacks every key.
        {"IT", "NETFLIX_URL", "NETFLIX_URL"},
        // Values that form no URL give nothing rather than a broken address.
        {"DE", "BROKEN_URL", "<none>"},
        {"DE", "EMPTY_URL", "<none>"},
        {"DE", "NO KEY", "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.region + " " + c.key).toStdString());
        EXPECT_EQ(text(localizedSiteURL(c.key, bundle.in(c.region))), c.url);
    }
    // The text is still found when it forms no URL; the parsing step is what rejects it.
    EXPECT_EQ(localizedSiteURLText("BROKEN_URL", bundle.in("DE")), "not a url");
}

TEST(SiteURLLocalization, aPackageWithoutTablesGivesTheKey)
{
    QTemporaryDir empty;
    EXPECT_EQ(text(localizedSiteURL("NETFLIX_URL", {"DE", platform::Bundle(empty.path())})), "NETFLIX_URL");
}

} // namespace
