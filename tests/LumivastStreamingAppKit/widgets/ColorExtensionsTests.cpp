/*
 * Feeds texts to colorFromHexString and compares the resulting colours, including the opaque black
 * that stands in for unreadable input.
 */
#include "LumivastStreamingAppKit/widgets/ColorExtensions.h"

#include <gtest/gtest.h>

using lumivast::colorFromHexString;

TEST(ColorFromHexString, readsThreeAndSixDigitTextsAndGivesBlackForAnythingElse)
{
    struct Case {
        QString text;
        QColor color;
    };
    const QColor black(0, 0, 0);
    // Three digits are doubled, so "#F0A" reads as FF, 00, AA, which is 255, 0, 170. A sign or an
    // "0x" prefix fills up six characters but must still be refused, though common number parsers
    // accept both.
    const Case cases[] = {
        {"272524", QColor(39, 37, 36)},
        {"#272524", QColor(39, 37, 36)},
        {"fff", QColor(255, 255, 255)},
        {"#F0A", QColor(255, 0, 170)},
        {"1e6adc", QColor(0x1e, 0x6a, 0xdc)},
        {"1E6ADC", QColor(0x1e, 0x6a, 0xdc)},
        {"#65D36E", QColor(0x65, 0xd3, 0x6e)},
        {"000000", black},
        {"", black},
        {"#", black},
        {"ffff", black},
        {"1234567", black},
        {"##abc", black}, // only one "#" is dropped
        {"#ab", black},
        // Right length, but not a hexadecimal number.
        {"zzzzzz", black},
        {"12 456", black},
        {"-12345", black},
        {"0x1234", black},
        {"ffé", black},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QColor color = colorFromHexString(c.text);
        EXPECT_EQ(color.rgba(), c.color.rgba());
        EXPECT_EQ(color.alpha(), 255);
    }
}
