/*
 * Checks the text form of a rectangle in both directions: the exact text written, the exact values
 * read back, and how loosely other text is read.
 */
#include "LumivastStreamingAppKit/platform/windowing/Rect.h"

#include <gtest/gtest.h>

using namespace lumivast::platform;

TEST(Rect, printsTheTextFormWithShortNumbers)
{
    struct Case {
        Rect rect;
        const char* expected;
    };
    // Numbers take their shortest form: negative zero prints as 0, 1234567 stays whole, and very
    // large or small values get an exponent.
    const Case cases[] = {
        {{0, 0, 0, 0}, "{{0, 0}, {0, 0}}"},
        {{10, -10, 0.5, 1920}, "{{10, -10}, {0.5, 1920}}"},
        {{0.1, -0.0, 1234567, 1e20}, "{{0.1, 0}, {1234567, 1e+20}}"},
        {{-1440.25, 900, 1e-7, 2560}, "{{-1440.25, 900}, {1e-07, 2560}}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.rect.toString().toStdString(), c.expected);
}

TEST(Rect, readsItsOwnTextBackExactly)
{
    // Values whose digits would be lost by rounding: 0.30000000000000004 is a different double
    // from 0.3, and 1.0 / 3 has no short decimal form.
    const Rect rects[] = {
        {0, 0, 0, 0},
        {100.5, -23, 1280, 720},
        {1.0 / 3, 2.0 / 3, 1e-9, 123456789.125},
        {-0.1, 0.2, 0.30000000000000004, 1e300},
    };
    for (const Rect& rect : rects) {
        const std::optional<Rect> reread = Rect::fromString(rect.toString());
        ASSERT_TRUE(reread.has_value()) << rect.toString().toStdString();
        EXPECT_EQ(*reread, rect) << rect.toString().toStdString();
    }
}

TEST(Rect, readsLenientlyAndRefusesTextWithoutNumbers)
{
    struct Case {
        const char* text;
        std::optional<Rect> expected;
    };
    // The first four numbers count, whatever stands between them, and missing ones become 0. So
    // "{{a, 2}, {3, 4}}" gives 2, 3, 4, 0: the letter holds no place. Text with no number gives no
    // value, nor does 1e999, which overflows a double.
    const Case cases[] = {
        {"{{10, -10}, {0.5, 1920}}", Rect{10, -10, 0.5, 1920}},
        {"{{1,2},{3,4}}", Rect{1, 2, 3, 4}},
        {"1 2 3 4", Rect{1, 2, 3, 4}},
        {"{{1, 2}}", Rect{1, 2, 0, 0}},
        {"7", Rect{7, 0, 0, 0}},
        {"{{1, 2}, {3, 4}} 5", Rect{1, 2, 3, 4}},
        {"x=.5 y=-.25 w=+3 h=1e3", Rect{0.5, -0.25, 3, 1000}},
        {"{{a, 2}, {3, 4}}", Rect{2, 3, 4, 0}},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"{{, }, {, }}", std::nullopt},
        {"- . e + -.", std::nullopt},
        {"{{1e999, 0}, {0, 0}}", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rect::fromString(QString::fromUtf8(c.text)), c.expected) << c.text;
}
