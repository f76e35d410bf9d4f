/*
 * Checks a wrapper that keeps answers of an inner service in UserDefaults and reads them back in
 * later runs. The inner service is a table that counts its questions, so a case can change its
 * answers and see whether the wrapper asked it at all. A restart is played by putting a new
 * UserDefaults on the same file, after storedCache has waited for the write. Cases that start from
 * a filled cache store it before they construct the service.
 */
#include "LumivastStreamingAppKit/core/feature-flags/CachingFeatureFlagsService.h"

#include "FeatureFlagsTestSupport.h"
#include "support/StoredSettings.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace lumivast;
using lumivast::test::CapturedOutput;
using lumivast::test::ChangeRecorder;
using lumivast::test::TableFeatureFlagsService;

namespace {

// Has to equal the key the service itself uses, because the tests both fill and read the store
// through it.
const QString kCacheKey = "FeatureFlagsCache";

class CachingFeatureFlagsServiceTest : public testing::Test {
protected:
    QString defaultsPath() const { return m_dir.filePath("defaults.plist"); }

    // What a later run of the program finds in the file, once the store's writer has written
    // what it holds (it does at once, off the main thread).
    QVariant storedCache() const { return test::storedValueOnceWritten(defaultsPath(), *defaults, kCacheKey); }

    // Declared before defaults because members are initialised in order and defaultsPath() reads
    // this one. It is also destroyed after the store, so the directory outlives it.
    QTemporaryDir m_dir;
    std::unique_ptr<platform::UserDefaults> defaults = std::make_unique<platform::UserDefaults>(defaultsPath());
    std::shared_ptr<TableFeatureFlagsService> inner = std::make_shared<TableFeatureFlagsService>();
};

} // namespace

TEST_F(CachingFeatureFlagsServiceTest, latchesTheFirstTrueOfAListedFlagAcrossRuns)
{
    inner->values = {{"inProductionMode", true}};
    {
        CapturedOutput output;
        CachingFeatureFlagsService service(inner, {"inProductionMode"}, *defaults);
        // The inner table already holds true, yet the answer is false: the wrapper reports what is
        // in its cache, and nothing is cached before the first isEnabled.
        EXPECT_FALSE(service.specifiesFeatureFlagValue("inProductionMode"));
        EXPECT_TRUE(service.isEnabled("inProductionMode"));
        EXPECT_EQ(storedCache(), QVariant(QVariantMap{{"inProductionMode", true}}));

        inner->values = {{"inProductionMode", false}};
        // The inner service now says false, so true can come only from the cache.
        EXPECT_TRUE(service.isEnabled("inProductionMode"));
        EXPECT_TRUE(service.specifiesFeatureFlagValue("inProductionMode"));
        EXPECT_EQ(output.lines(), (QStringList{"[FeatureFlags] cached flags [:]",
                                               "[FeatureFlags] Caching flag inProductionMode : true",
                                               "[FeatureFlags] Reading Cached flag inProductionMode : true"}));
    }

    // Opens the same file anew, as a second run would. storedCache above has already waited for
    // the write; without that wait the new store could read the file too early.
    defaults = std::make_unique<platform::UserDefaults>(defaultsPath());
    const int questionsBefore = inner->enabledQuestions;
    CapturedOutput output;
    CachingFeatureFlagsService restarted(inner, {"inProductionMode"}, *defaults);
    EXPECT_TRUE(restarted.isEnabled("inProductionMode"));
    // The counter lives in the shared inner service, so an unchanged number shows that the
    // restarted wrapper answered without asking it.
    EXPECT_EQ(inner->enabledQuestions, questionsBefore);
    EXPECT_EQ(output.lines().first(), R"([FeatureFlags] cached flags ["inProductionMode": true])");
}

TEST_F(CachingFeatureFlagsServiceTest, cachesOnlyTrueAnswersForListedFlags)
{
    inner->values = {{"listedOff", false}, {"unlisted", true}};
    CachingFeatureFlagsService service(inner, {"listedOff", "listedUnknown"}, *defaults);

    EXPECT_FALSE(service.isEnabled("listedOff"));
    EXPECT_FALSE(service.isEnabled("listedUnknown"));
    EXPECT_TRUE(service.isEnabled("unlisted"));
    EXPECT_FALSE(service.specifiesFeatureFlagValue("unlisted"));
    // An invalid QVariant means that there is no entry at all, not an empty dictionary. Two false
    // answers and one true answer for an unlisted flag have left nothing behind.
    EXPECT_FALSE(storedCache().isValid());

    inner->values["listedOff"] = true;
    // The earlier false was not kept, so the inner service is asked again and its new answer gets
    // through.
    EXPECT_TRUE(service.isEnabled("listedOff"));
    EXPECT_EQ(storedCache(), QVariant(QVariantMap{{"listedOff", true}}));
}

TEST_F(CachingFeatureFlagsServiceTest, oneValueThatIsNoBooleanEmptiesTheWholeCache)
{
    struct Case {
        const char* name;
        QVariant stored;
    };
    const Case cases[] = {
        {"text among Booleans", QVariantMap{{"inProductionMode", true}, {"other", QString("yes")}}},
        {"number among Booleans", QVariantMap{{"inProductionMode", true}, {"other", qint64(1)}}},
        {"not a dictionary", QVariantList{true}},
    };
    // Differs from the stored true on purpose: a service that kept the good entry beside the bad
    // one would answer true below.
    inner->values = {{"inProductionMode", false}};
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        defaults->set(kCacheKey, testCase.stored);
        CapturedOutput output;
        CachingFeatureFlagsService service(inner, {"inProductionMode"}, *defaults);
        EXPECT_FALSE(service.specifiesFeatureFlagValue("inProductionMode"));
        EXPECT_FALSE(service.isEnabled("inProductionMode"));
        EXPECT_EQ(output.lines(), QStringList{"[FeatureFlags] cached flags [:]"});
    }
}

TEST_F(CachingFeatureFlagsServiceTest, forcingWritesTheValueAndAnnouncesIt)
{
    // Both the cache and the inner service start with true, so a false answer afterwards can come
    // only from the forced value.
    defaults->set(kCacheKey, QVariantMap{{"inProductionMode", true}});
    inner->values = {{"inProductionMode", true}, {"unlisted", true}};
    CachingFeatureFlagsService service(inner, {"inProductionMode"}, *defaults);
    const auto recorder = ChangeRecorder::observing(service);

    service.force("inProductionMode", false);
    // This flag is not in the service's list, yet its value is stored too. The list limits what
    // isEnabled latches, not what force writes.
    service.force("unlisted", false);

    EXPECT_FALSE(service.isEnabled("inProductionMode"));
    EXPECT_FALSE(service.isEnabled("unlisted"));
    EXPECT_EQ(storedCache(), QVariant(QVariantMap{{"inProductionMode", false}, {"unlisted", false}}));
    ASSERT_EQ(recorder->events.size(), 2u);
    EXPECT_EQ(recorder->events[0].sender, &service);
    EXPECT_EQ(recorder->events[0].change, QStringList{"inProductionMode"});
    EXPECT_EQ(recorder->events[1].change, QStringList{"unlisted"});

    defaults = std::make_unique<platform::UserDefaults>(defaultsPath());
    CachingFeatureFlagsService restarted(inner, {"inProductionMode"}, *defaults);
    // A forced false survives the restart, although the inner service still says true and
    // isEnabled does not cache a false by itself.
    EXPECT_FALSE(restarted.isEnabled("inProductionMode"));
}

TEST_F(CachingFeatureFlagsServiceTest, passesTheInnerAnnouncementsOnAsItsOwn)
{
    // The empty list shows that forwarding does not depend on which flags may be cached.
    auto service = std::make_shared<CachingFeatureFlagsService>(inner, QStringList{}, *defaults);
    const auto recorder = ChangeRecorder::observing(*service);

    inner->announce(QStringList{"a", "b"});
    // A change without a list must arrive as nullopt and not as an empty list, which would mean
    // that nothing changed.
    inner->announce(std::nullopt);

    ASSERT_EQ(recorder->events.size(), 2u);
    EXPECT_EQ(recorder->events[0].sender, service.get());
    EXPECT_EQ(recorder->events[0].change, (QStringList{"a", "b"}));
    EXPECT_EQ(recorder->events[1].change, std::nullopt);

    // The inner service holds its wrapper only weakly.
    const std::weak_ptr<TableFeatureFlagsService> weakInner = inner;
    // If both services owned each other, the cycle would keep them alive and weakInner would still
    // be set after the two resets.
    inner.reset();
    service.reset();
    EXPECT_TRUE(weakInner.expired());
}
