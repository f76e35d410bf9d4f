#include "LumivastStreamingAppKit/widgets/style/StyleSheet.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace lumivast;

// A colour goes through the sheet's text and Qt's parser: an alpha written on the wrong scale
// would come back all but invisible.
TEST(StyleSheet, aTextColourComesBackFromTheSheetAsItWasGiven)
{
    const struct {
        const char* name;
        QColor color;
    } rows[] = {
        {"opaque", QColor(225, 225, 225)},
        {"translucent", QColor(255, 255, 255, 150)},
        {"nearly clear", QColor(0, 0, 0, 1)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QLabel label;
        style::apply(label, style::SheetRule{.text = row.color});
        label.ensurePolished();
        EXPECT_EQ(label.palette().color(QPalette::WindowText).rgba(), row.color.rgba());
    }
}
