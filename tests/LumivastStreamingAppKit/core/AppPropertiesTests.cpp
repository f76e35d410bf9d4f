/*
 * Checks how the application's property list turns into feedback mail addresses, store and home
 * pages and channel suggestions. The fixture writes a small package into a temporary folder and
 * combines it with a fixed system name and region, so results don't depend on the machine. Most
 * tests pass a dictionary directly; others load a property list by name from that package or from
 * the shipped one. Values that are missing or of the wrong type mostly yield something empty,
 * while a missing home page ends the process.
 */
#include "LumivastStreamingAppKit/core/AppProperties.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/platform/storage/PropertyList.h"

#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace lumivast;

namespace {

// Collects system log lines for as long as the object lives. The sink's callback holds `this`, so
// the object must stay where it was created, and `lines` is declared first so that it outlives the
// sink that writes to it.
struct CapturedSystemLog {
    QStringList lines;
    platform::ScopedLogSink sink{platform::ScopedLogSink::Channel::systemLog,
                                 [this](const QString& line) { lines << line; }};
};

// Creates missing folders first, which the .lproj tables need. A fatal assertion in a helper
// returns from the helper and not from the calling test, which goes on with the failure recorded.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void writePropertyList(const QString& path, const QVariant& value)
{
    const std::optional<QByteArray> xml = platform::PropertyList::toXml(value);
    ASSERT_TRUE(xml);
    writeFile(path, *xml);
}

QVariantMap suggestion(const QString& title, const QString& url, const QString& imageName)
{
    return {{"title", title}, {"url", url}, {"imageName", imageName}};
}

// A package of version 2.3 (build 41) with site addresses for two regions and a fallback table.
class AppPropertiesTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        writePropertyList(folder.filePath("Info.plist"),
                          QVariantMap{{"CFBundleShortVersionString", "2.3"}, {"CFBundleVersion", "41"}});
        // Only this table has a BROKEN_URL entry, and its text makes no URL. The other two lack
        // the key, which gives the region test both ways of failing to resolve it.
        writeFile(folder.filePath("en-US.lproj/SiteURL.strings"),
                  "\"NETFLIX_URL\" = \"https://www.netflix.com/us/\";\n\"BROKEN_URL\" = \"not a url\";\n");
        writeFile(folder.filePath("de.lproj/SiteURL.strings"), "\"NETFLIX_URL\" = \"https://www.netflix.com/de/\";\n");
        writeFile(folder.filePath("SiteURL.strings"), "\"NETFLIX_URL\" = \"https://www.netflix.com/\";\n");
    }

    BaseAppProperties::Environment environment(QString region = "US") const
    {
        // The region is captured by value because the environment is used after this function has
        // returned. Fixed functions stand in for the running system and the user's region.
        BaseAppProperties::Environment environment{platform::Bundle(folder.path()),
                                                   [] { return RunningSystem{"MacOS", "10.15.7"}; },
                                                   [region] { return region; }};
        return environment;
    }

    BaseAppProperties properties(QVariantMap dictionary, QString region = "US") const
    {
        return BaseAppProperties(std::move(dictionary), environment(std::move(region)));
    }

    QTemporaryDir folder;
    const QVariantMap feedback{{"feedback", QVariantMap{{"email", "feedback@lumivast.com"}, {"subject", "Feedback"}}},
                               {"itcID", "0000000000"}};
};

TEST_F(AppPropertiesTest, feedbackSubjectNamesVersionSystemAndContext)
{
    const BaseAppProperties app = properties(feedback);
    // The subject is the configured text followed by three brackets: version and build, here 2.3
    // and 41, then system name and version, then the context. A missing context is written as a
    // dash so that the bracket is still there.
    EXPECT_EQ(app.feedbackSubject(QString("M")), "Feedback (V2.3-41) (MacOS 10.15.7) (M)");
    EXPECT_EQ(app.feedbackSubject(std::nullopt), "Feedback (V2.3-41) (MacOS 10.15.7) (-)");
    EXPECT_EQ(app.feedbackEmail(), "feedback@lumivast.com");
}

TEST_F(AppPropertiesTest, feedbackMailUrlsCarryThePrefixedEncodedSubject)
{
    const BaseAppProperties app = properties(feedback);
    const QString base = "mailto:feedback@lumivast.com?subject=";
    // Spaces are percent-encoded while brackets, dots and hyphens stay as they are. Three of the
    // calls put their own prefix in front; contactMailURL() has none and takes no context, so it
    // ends in a dash.
    const QString subject = "Feedback%20(V2.3-41)%20(MacOS%2010.15.7)%20";
    const struct {
        std::optional<platform::Url> url;
        QString expected;
    } cases[] = {
        {app.issueReportMailURL(QString("O")), base + "Issue%20-%20" + subject + "(O)"},
        {app.featureRequestMailURL(std::nullopt), base + "Feature%20Request%20-%20" + subject + "(-)"},
        {app.questionMailURL(QString("M")), base + "Question%20-%20" + subject + "(M)"},
        {app.contactMailURL(), base + subject + "(-)"},
    };
    for (const auto& c : cases) {
        // Fatal, because the next line dereferences the optional.
        ASSERT_TRUE(c.url) << c.expected.toStdString();
        EXPECT_EQ(c.url->absoluteString(), c.expected);
    }
}

TEST_F(AppPropertiesTest, aSystemNameCannotSplitTheSubjectField)
{
    BaseAppProperties::Environment env = environment();
    // In a query an `&` would start another field, and `+` is often read as a space. They have to
    // come out as %26 and %2B, and `=` as %3D.
    env.system = [] { return RunningSystem{"Linux & Co+", "1=2"}; };
    const BaseAppProperties app(feedback, env);
    const std::optional<platform::Url> url = app.issueReportMailURL(QString("M"));
    ASSERT_TRUE(url);
    EXPECT_EQ(url->absoluteString(), "mailto:feedback@lumivast.com?subject=Issue%20-%20Feedback%20(V2.3-41)%20"
                                     "(Linux%20%26%20Co%2B%201%3D2)%20(M)");
    // A single query item means that the whole subject is still one field.
    EXPECT_EQ(url->queryItems().size(), 1);
}

TEST_F(AppPropertiesTest, withoutFeedbackTheMailHasNoAddressAndThePrefixAlone)
{
    // With no configured subject the version, system and context brackets are left out as well, so
    // the mail carries the prefix and nothing after it.
    const BaseAppProperties app = properties({});
    EXPECT_EQ(app.feedbackEmail(), "");
    EXPECT_EQ(app.feedbackSubject(QString("M")), "");
    ASSERT_TRUE(app.issueReportMailURL(QString("M")));
    EXPECT_EQ(app.issueReportMailURL(QString("M"))->absoluteString(), "mailto:?subject=Issue%20-%20");

    // A subject of another type counts as missing.
    const BaseAppProperties mistyped = properties({{"feedback", QVariantMap{{"email", "a@b.c"}, {"subject", 3}}}});
    EXPECT_EQ(mistyped.feedbackSubject(QString("M")), "");
}

TEST_F(AppPropertiesTest, storePagesUseTheIdentifier)
{
    const BaseAppProperties app = properties(feedback);
    ASSERT_TRUE(app.appStoreURL());
    ASSERT_TRUE(app.appStoreReviewURL());
    EXPECT_EQ(app.appStoreURL()->absoluteString(), "https://store.example.com/app/id0000000000?mt=12");
    EXPECT_EQ(app.appStoreReviewURL()->absoluteString(), "https://store.example.com/app/id0000000000?mt=12&ls=1");
    // Without an identifier nothing follows `id`, but the caller still gets an address.
    EXPECT_EQ(properties({}).appStoreURL()->absoluteString(), "https://store.example.com/app/id?mt=12");
}

TEST_F(AppPropertiesTest, addressesThatMakeNoUrlAreLoggedAndYieldNothing)
{
    CapturedSystemLog log;
    // A space in the mail address or in the identifier is enough to keep a URL from being formed.
    const BaseAppProperties app =
        properties({{"feedback", QVariantMap{{"email", "feed back@lumivast.com"}, {"subject", "Feedback"}}},
                    {"itcID", "14 58"}});
    EXPECT_FALSE(app.issueReportMailURL(QString("M")));
    EXPECT_FALSE(app.contactMailURL());
    EXPECT_FALSE(app.appStoreURL());
    // Each failed call logs one line, so the two mail calls give the same line twice, followed by
    // the one for the store page.
    EXPECT_EQ(log.lines, (QStringList{"[ERROR] invalid mail address for key `feedback` in AppProperties.plist file",
                                      "[ERROR] invalid mail address for key `feedback` in AppProperties.plist file",
                                      "[ERROR] invalid identifier for key `itcID` in AppProperties.plist file"}));
}

TEST_F(AppPropertiesTest, supportPageAndHomePages)
{
    const BaseAppProperties app = properties({{"support", QVariantMap{{"pageUrl", "https://lumivast.com/help"}}},
                                              {"defaultSite", "https://home.lumivast.com/staging/"},
                                              {"defaultSiteProd", "https://home.lumivast.com/"}});
    ASSERT_TRUE(app.supportURL());
    EXPECT_EQ(app.supportURL()->absoluteString(), "https://lumivast.com/help");
    EXPECT_EQ(app.defaultSite().absoluteString(), "https://home.lumivast.com/staging/");
    EXPECT_EQ(app.defaultSiteProd().absoluteString(), "https://home.lumivast.com/");

    // Three ways to have no support page: the entry is missing, it is a plain text where a
    // dictionary is expected, or its `pageUrl` makes no URL.
    EXPECT_FALSE(properties({}).supportURL());
    EXPECT_FALSE(properties({{"support", "https://lumivast.com/help"}}).supportURL());
    EXPECT_FALSE(properties({{"support", QVariantMap{{"pageUrl", "not a url"}}}}).supportURL());
}

TEST_F(AppPropertiesTest, channelSuggestionsKeepListedEntriesInListOrder)
{
    // The identifiers act as a filter on the `url` text and don't set the order: they start with
    // HBO, yet the result starts with Hulu as the suggestions do. An entry without an image name
    // is dropped although its address is listed, and an identifier without an entry adds nothing.
    const QVariantMap dictionary{
        {"channelSuggestions",
         QVariantList{suggestion("Hulu", "https://www.hulu.com/", "hulu"),
                      suggestion("Amazon Prime Video", "https://www.amazon.com/video", "amazon"),
                      suggestion("Not Listed", "https://example.com/", "other"),
                      QVariantMap{{"title", "No Image"}, {"url", "https://www.hulu.com/"}},
                      suggestion("HBO  Max", "https://play.hbomax.com/", "HBOmax")}},
        {"defaultChannelSuggestionIdentifiers",
         QVariantList{"https://play.hbomax.com/", "https://www.amazon.com/video", "https://www.hulu.com/",
                      "https://nothing.example/"}},
    };
    const BaseAppProperties app = properties(dictionary);
    const QList<ChannelSuggestion> suggestions = app.channelSuggestions();
    // The last field holds the title in lower case, split at each single space. The two spaces in
    // "HBO  Max" therefore leave an empty word between "hbo" and "max".
    const QList<ChannelSuggestion> expected{
        {"Hulu", *platform::Url::fromString("https://www.hulu.com/"), ChannelSuggestionImageType::local("hulu"),
         {"hulu"}},
        {"Amazon Prime Video", *platform::Url::fromString("https://www.amazon.com/video"),
         ChannelSuggestionImageType::local("amazon"), {"amazon", "prime", "video"}},
        {"HBO  Max", *platform::Url::fromString("https://play.hbomax.com/"), ChannelSuggestionImageType::local("HBOmax"),
         {"hbo", "", "max"}},
    };
    EXPECT_EQ(suggestions, expected);
    EXPECT_EQ(app.channelSuggestions(), suggestions);
}

TEST_F(AppPropertiesTest, channelSuggestionsNeedBothLists)
{
    const QVariantList entries{suggestion("Hulu", "https://www.hulu.com/", "hulu")};
    EXPECT_TRUE(properties({{"channelSuggestions", entries}}).channelSuggestions().isEmpty());
    // The identifiers are a single text here and not a list, which counts as having none, even
    // though the text equals the entry's address.
    EXPECT_TRUE(properties({{"channelSuggestions", entries}, {"defaultChannelSuggestionIdentifiers", "https://www.hulu.com/"}})
                    .channelSuggestions()
                    .isEmpty());
    EXPECT_TRUE(properties({{"channelSuggestions", QVariantList{}},
                            {"defaultChannelSuggestionIdentifiers", QVariantList{"https://www.hulu.com/"}}})
                    .channelSuggestions()
                    .isEmpty());
    // The same entry with a proper list is accepted, so the empty results above are due to the
    // lists and not to the entry.
    EXPECT_EQ(properties({{"channelSuggestions", entries},
                          {"defaultChannelSuggestionIdentifiers", QVariantList{"https://www.hulu.com/"}}})
                  .channelSuggestions()
                  .size(),
              1);
}

TEST_F(AppPropertiesTest, channelSuggestionUrlsComeFromTheRegionsSiteTable)
{
    // Here `url` holds a key of the site table. The identifiers are compared with that key and not
    // with the address it resolves to, so one list of identifiers serves all regions.
    const QVariantMap dictionary{
        {"channelSuggestions", QVariantList{suggestion("Netflix", "NETFLIX_URL", "netflix"),
                                            suggestion("Broken", "BROKEN_URL", "broken")}},
        {"defaultChannelSuggestionIdentifiers", QVariantList{"NETFLIX_URL", "BROKEN_URL"}},
    };
    const struct {
        QString region;
        QString netflix;
    } cases[] = {
        {"US", "https://www.netflix.com/us/"},
        {"", "https://www.netflix.com/us/"},   // no region reads as US
        {"DE", "https://www.netflix.com/de/"},
        {"FR", "https://www.netflix.com/"},    // no "en" folder: the package's own table
    };
    for (const auto& c : cases) {
        const QList<ChannelSuggestion> suggestions = properties(dictionary, c.region).channelSuggestions();
        // Two suggestions in each region show that an entry whose address can't be resolved is
        // kept and not dropped.
        ASSERT_EQ(suggestions.size(), 2) << c.region.toStdString();
        EXPECT_EQ(suggestions[0].url.absoluteString(), c.netflix) << c.region.toStdString();
        // A table entry that is no URL falls back to the key itself.
        EXPECT_EQ(suggestions[1].url.absoluteString(), "BROKEN_URL") << c.region.toStdString();
    }
}

TEST_F(AppPropertiesTest, propertyListFromThePackage)
{
    writePropertyList(folder.filePath("AppProperties.plist"), feedback);
    // A valid property list whose top level is an array, and one that breaks off in the middle.
    // Neither gives a dictionary to read from.
    writePropertyList(folder.filePath("Array.plist"), QVariantList{"a"});
    writeFile(folder.filePath("Garbage.plist"), "<plist><dict><key>x</key>");

    const std::shared_ptr<PListBasedAppProperties> app = PListBasedAppProperties::make("AppProperties", environment());
    ASSERT_TRUE(app);
    EXPECT_EQ(app->itcID(), "0000000000");

    // Installed after the successful load, so the log holds just the three failures. They share
    // one message, whether the file is absent or unusable.
    CapturedSystemLog log;
    EXPECT_FALSE(PListBasedAppProperties::make("Missing", environment()));
    EXPECT_FALSE(PListBasedAppProperties::make("Array", environment()));
    EXPECT_FALSE(PListBasedAppProperties::make("Garbage", environment()));
    EXPECT_EQ(log.lines, (QStringList{"[ERROR] No such file: Missing found", "[ERROR] No such file: Array found",
                                      "[ERROR] No such file: Garbage found"}));
}

TEST(ShippedAppProperties, holdEveryKeyTheApplicationReads)
{
    // Without an environment argument the list comes from the program's own package, so this test
    // checks the shipped data and not the fixture's.
    const std::shared_ptr<PListBasedAppProperties> app = PListBasedAppProperties::make("AppProperties");
    ASSERT_TRUE(app);
    EXPECT_EQ(app->itcID(), "0000000000") << "a placeholder of the identifier's form, no product's own";
    EXPECT_FALSE(app->feedbackEmail().isEmpty());
    EXPECT_TRUE(app->issueReportMailURL(QString("M")));
    EXPECT_TRUE(app->appStoreReviewURL());
    EXPECT_TRUE(app->supportURL());
    EXPECT_EQ(app->defaultSite().scheme(), "https");
    EXPECT_EQ(app->defaultSiteProd().scheme(), "https");
    EXPECT_FALSE(app->channelSuggestions().isEmpty());
}

// Every shipped suggestion names a key of the site tables, so each region gets a web address
// rather than the bare key.
TEST(ShippedAppProperties, theHomePageSettingReplacesBothHomePages)
{
    {
        // Set before make() so that the new object sees it. The enclosing block ends the override
        // before the blank value below is set.
        const test::ScopedEnvironment home("LUMIVAST_DEFAULT_SITE", "http://127.0.0.1:9/home");
        const std::shared_ptr<PListBasedAppProperties> app = PListBasedAppProperties::make("AppProperties");
        ASSERT_TRUE(app);
        EXPECT_EQ(app->defaultSite().absoluteString(), "http://127.0.0.1:9/home");
        EXPECT_EQ(app->defaultSiteProd().absoluteString(), "http://127.0.0.1:9/home");
    }
    // A blank setting counts as none. The override above used http, so https here shows that the
    // address comes from the property list again.
    const test::ScopedEnvironment blank("LUMIVAST_DEFAULT_SITE", "");
    EXPECT_EQ(PListBasedAppProperties::make("AppProperties")->defaultSite().scheme(), "https");
}

TEST(ShippedAppProperties, everySuggestionResolvesToAWebAddressInEveryRegion)
{
    const std::shared_ptr<PListBasedAppProperties> app = PListBasedAppProperties::make("AppProperties");
    ASSERT_TRUE(app);
    // The number of listed identifiers is the expected result: each must find a complete
    // suggestion, so a mistyped key or a missing image name shows up as a smaller count.
    const qsizetype listed = app->dictionary().value("defaultChannelSuggestionIdentifiers").toList().size();
    for (const QString region : {"US", "DE", "GB", "JP", "FR", ""}) {
        SCOPED_TRACE(region.toStdString());
        BaseAppProperties::Environment environment;
        // Replaces just the region and keeps the default package, so the shipped site tables are
        // the ones searched. The empty region stands for a system that reports none.
        environment.regionCode = [region] { return region; };
        const QList<ChannelSuggestion> suggestions =
            BaseAppProperties(app->dictionary(), environment).channelSuggestions();
        EXPECT_EQ(suggestions.size(), listed);
        // A key that was not resolved would come back as a bare word without a scheme, which the
        // https check catches.
        for (const ChannelSuggestion& suggestion : suggestions)
            EXPECT_EQ(suggestion.url.scheme(), "https") << suggestion.url.absoluteString().toStdString();
    }
}

TEST(RunningSystem, namesTheRunningSystem)
{
    const RunningSystem system = RunningSystem::current();
    EXPECT_FALSE(system.name.isEmpty());
    // "MacOS" is the name the fixture supplies; the real lookup has to report the system the tests
    // run on.
    EXPECT_NE(system.name, "MacOS");
}

using AppPropertiesDeathTest = AppPropertiesTest;

// GoogleTest runs suites whose names end in DeathTest before the others, which is why this test
// uses the fixture under an alias.
TEST_F(AppPropertiesDeathTest, missingHomePageStopsWithItsLine)
{
    // In this style the child process starts the test program afresh and runs this test up to the
    // checked statement, which avoids forking a process that already has threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // One value has the wrong type and the other is text that makes no URL. Either way there is no
    // home page to return, and the process ends with the line naming the key.
    const BaseAppProperties app = properties({{"defaultSite", 3}, {"defaultSiteProd", "not a url"}});
    // The expected text is a regular expression, so the square brackets are escaped to be matched
    // literally.
    EXPECT_DEATH(app.defaultSite(), "\\[ERROR\\] missing URL for key `defaultSite` in AppProperties.plist file");
    EXPECT_DEATH(app.defaultSiteProd(), "\\[ERROR\\] missing URL for key `defaultSiteProd` in AppProperties.plist file");
}

} // namespace
