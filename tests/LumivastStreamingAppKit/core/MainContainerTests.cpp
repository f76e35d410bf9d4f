/*
 * Checks how services are defined in a dependency container and read back through requirements. A
 * requirement built without a container reads from the process-wide one, while the other tests
 * pass in a private container whose log callback discards its text. A definition made in the
 * process-wide container may outlast its test, so Missing has to stay undefined there for the
 * optional read to find nothing.
 */
#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace wrappers {
struct Clock {
    int ticks = 0;
};
LUMIVAST_DI_TYPE(LumivastStreamingAppKit, Clock)
struct Missing {};
LUMIVAST_DI_TYPE(LumivastStreamingAppKit, Missing)
} // namespace wrappers

using namespace lumivast;
using wrappers::Clock;
using wrappers::Missing;

namespace {

struct CapturedSystemLog {
    // Declared before the sink so that it exists before the first line arrives and is destroyed
    // after the sink that writes into it.
    QStringList lines;
    platform::ScopedLogSink sink{platform::ScopedLogSink::Channel::systemLog,
                                 [this](const QString& line) { lines << line; }};
};

TEST(MainContainer, writesItsLinesToTheSystemLog)
{
    CapturedSystemLog log;
    mainContainer().containerScope()->define<Clock>([](di::Resolver&) { return std::make_shared<Clock>(); });

    Requirement<Clock> clock;
    // Two reads give one instance, and the single log line below shows that the later read writes
    // nothing.
    EXPECT_EQ(clock.get(), clock.get());
    EXPECT_EQ(&mainContainer(), sharedMainContainer().get());
    EXPECT_EQ(log.lines, QStringList{"Cached Instance of type [Clock] "});
}

TEST(Requirement, transientServicesAreNewOnEveryRead)
{
    auto container = std::make_shared<di::Container>([](const std::string&) {});
    container->transientScope()->define<Clock>([](di::Resolver&) { return std::make_shared<Clock>(); });
    Requirement<Clock> clock(container);
    EXPECT_NE(clock.get(), clock.get());
}

TEST(OptionalRequirement, yieldsNothingAndLogsEveryReadOfAnUndefinedType)
{
    CapturedSystemLog log;
    OptionalRequirement<Missing> missing;
    EXPECT_FALSE(missing.get());
    EXPECT_FALSE(missing.get());
    const QString line = "No factory for key: FactoryKey(factoryType: LumivastStreamingAppKit.Missing, tag: nil)";
    EXPECT_EQ(log.lines, (QStringList{line, line}));
}

TEST(RequirementDeathTest, aReadThatResolvesNothingStopsTheProcess)
{
    // This style runs the test binary again for the child process instead of only forking, which
    // matters once other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto container = std::make_shared<di::Container>([](const std::string&) {});
    Requirement<Missing> missing(container);
    EXPECT_DEATH(missing.get(), "");
}

} // namespace
