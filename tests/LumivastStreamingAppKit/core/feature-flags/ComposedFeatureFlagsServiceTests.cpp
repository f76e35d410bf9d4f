/*
 * Checks a service that goes through a list of services in order and lets the first one that
 * specifies a flag answer for it. The cases look at the answer, at the line printed about the
 * service found, at the question counters of the members and at the announcements passed up from
 * them.
 */
#include "LumivastStreamingAppKit/core/feature-flags/BaseFeatureFlagsService.h"
#include "LumivastStreamingAppKit/core/feature-flags/ComposedFeatureFlagsService.h"

#include "FeatureFlagsTestSupport.h"

#include <gtest/gtest.h>

using namespace lumivast;
using lumivast::test::CapturedOutput;
using lumivast::test::ChangeRecorder;
using lumivast::test::TableFeatureFlagsService;

TEST(ComposedFeatureFlagsService, theFirstServiceThatSpecifiesAFlagAnswersForIt)
{
    // The flag named both is false here and true in the second table, so the order decides. A
    // search for any true value would give the wrong answer.
    auto first = std::make_shared<TableFeatureFlagsService>(QMap<QString, bool>{{"both", false}, {"firstOnly", false}});
    auto second = std::make_shared<BaseFeatureFlagsService>(
        QMap<QString, FeatureFlag>{{"both", {"both", true}}, {"secondOnly", {"secondOnly", true}}});
    ComposedFeatureFlagsService service({first, second});

    CapturedOutput output;
    EXPECT_FALSE(service.isEnabled("both"));
    EXPECT_FALSE(service.isEnabled("firstOnly"));
    EXPECT_TRUE(service.isEnabled("secondOnly"));
    // With nobody responsible the answer is false, and the printed line ends in nil.
    EXPECT_FALSE(service.isEnabled("nobody"));
    EXPECT_EQ(output.lines(),
              (QStringList{"[FeatureFlagsService] first service responsible for both Optional(FeatureFlags.FeatureFlagsService)",
                           "[FeatureFlagsService] first service responsible for firstOnly Optional(FeatureFlags.FeatureFlagsService)",
                           "[FeatureFlagsService] first service responsible for secondOnly Optional(FeatureFlags.BaseFeatureFlagsService)",
                           "[FeatureFlagsService] first service responsible for nobody nil"}));

    EXPECT_TRUE(service.specifiesFeatureFlagValue("secondOnly"));
    EXPECT_FALSE(service.specifiesFeatureFlagValue("nobody"));
}

TEST(ComposedFeatureFlagsService, laterServicesAreNotAskedOnceOneSpecifiesTheFlag)
{
    auto first = std::make_shared<TableFeatureFlagsService>(QMap<QString, bool>{{"a", true}});
    auto second = std::make_shared<TableFeatureFlagsService>(QMap<QString, bool>{{"a", false}});
    ComposedFeatureFlagsService service({first, second});

    EXPECT_TRUE(service.isEnabled("a"));
    EXPECT_TRUE(service.specifiesFeatureFlagValue("a"));
    EXPECT_EQ(second->specifyQuestions, 0);
    EXPECT_EQ(second->enabledQuestions, 0);
    // Two questions were put to the composed service, but one value was read:
    // specifiesFeatureFlagValue stops at finding the responsible service.
    EXPECT_EQ(first->enabledQuestions, 1);
}

TEST(ComposedFeatureFlagsService, passesEveryServicesAnnouncementsOnAsItsOwn)
{
    auto first = std::make_shared<TableFeatureFlagsService>();
    auto second = std::make_shared<TableFeatureFlagsService>();
    // The vector type is spelled out because make_shared cannot deduce a constructor argument from
    // a bare braced list.
    auto service = std::make_shared<ComposedFeatureFlagsService>(std::vector<std::shared_ptr<FeatureFlagsService>>{first, second});
    const auto recorder = ChangeRecorder::observing(*service);

    first->announce(QStringList{"a"});
    second->announce(QStringList{"b"});
    // Adds no third event and leaves a at false, as the checks below show.
    service->force("a", true);

    ASSERT_EQ(recorder->events.size(), 2u);
    EXPECT_EQ(recorder->events[0].sender, service.get());
    EXPECT_EQ(recorder->events[0].change, QStringList{"a"});
    EXPECT_EQ(recorder->events[1].sender, service.get());
    EXPECT_EQ(recorder->events[1].change, QStringList{"b"});
    EXPECT_FALSE(service->isEnabled("a"));

    const std::weak_ptr<TableFeatureFlagsService> weakFirst = first;
    first.reset();
    service.reset();
    EXPECT_TRUE(weakFirst.expired());
    // This member is still alive and announces after the composed service has gone. The event
    // count must stay at two, so nothing may be forwarded on behalf of the destroyed service.
    second->announce(QStringList{"b"});
    EXPECT_EQ(recorder->events.size(), 2u);
}
