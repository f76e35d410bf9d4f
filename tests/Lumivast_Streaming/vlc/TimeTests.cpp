#include "Lumivast_Streaming/vlc/Time.h"

#include <gtest/gtest.h>

#include <limits>

using lumivast::vlc::Time;

namespace {

TEST(VlcTime, readsAsMinutesAndSecondsAndFromAnHourOnWithHours)
{
    const struct {
        qint64 milliseconds;
        QString text;
    } cases[] = {
        {0, "00:00"},
        {999, "00:00"},
        // The time left at the end of a medium is a few negative milliseconds.
        {-40, "00:00"},
        {-999, "00:00"},
        {1000, "00:01"},
        {-1000, "-00:01"},
        {95'400, "01:35"},
        {-95'400, "-01:35"},
        {3'599'999, "59:59"},
        {3'600'000, "1:00:00"},
        {-3'725'000, "-1:02:05"},
        {36'000'000 + 61'000, "10:01:01"},
        {std::numeric_limits<qint64>::min(), "-2562047788015:12:55"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.milliseconds);
        EXPECT_EQ(Time(c.milliseconds).stringValue(), c.text);
    }
}

TEST(VlcTime, comparesByMilliseconds)
{
    EXPECT_EQ(Time(4'000).compare(Time(10'000)), -1);
    EXPECT_EQ(Time(25'000).compare(Time(10'000)), 1);
    EXPECT_EQ(Time(10'000).compare(Time(10'000)), 0);
    // The time left is negative: more left is smaller.
    EXPECT_EQ(Time(-95'000).compare(Time(-30'000)), -1);
}

} // namespace
