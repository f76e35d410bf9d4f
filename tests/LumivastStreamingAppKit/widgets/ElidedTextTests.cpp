#include "LumivastStreamingAppKit/widgets/ElidedText.h"

#include "support/ElidedLabels.h"
#include "support/EventLoop.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace lumivast;

namespace {

const QString whole = QStringLiteral("A title far too long for the little room it is given");

} // namespace

// Measured in the application's font, a label whose style sheet draws larger letters was cut
// too late and clipped the last ones.
TEST(ElidedText, aLabelIsCutInTheFontItDrawsAndCutAgainAsItsWidthChanges)
{
    QWidget window;
    window.resize(400, 60);
    auto* label = new QLabel(&window);
    label->setStyleSheet(QStringLiteral("font-size: 22px;"));
    label->setGeometry(0, 0, 150, 40);
    showElidedText(*label, whole, nullptr);
    window.show();
    ASSERT_TRUE(test::runMainQueueUntil([&] { return window.isVisible(); }));

    EXPECT_TRUE(test::showsCut(*label, whole));
    EXPECT_EQ(elidedTextSource(*label), whole);

    label->resize(2000, 40);
    EXPECT_EQ(label->text(), whole) << "room enough: the text whole";
    label->resize(90, 40);
    EXPECT_TRUE(test::showsCut(*label, whole));
    label->setStyleSheet(QStringLiteral("font-size: 30px;"));
    EXPECT_TRUE(test::showsCut(*label, whole)) << "a larger font cuts earlier";

    showElidedText(*label, QStringLiteral("Short"), nullptr);
    EXPECT_EQ(label->text(), "Short");
}

TEST(ElidedText, theWholeTextIsTheToolTipOfWhatThePointerFindsThere)
{
    QWidget window;
    window.resize(200, 40);
    auto* label = new QLabel(&window);
    label->setGeometry(0, 0, 60, 40);
    // As in the grids: the label lets the pointer through to its tile.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    showElidedText(*label, whole, &window);
    EXPECT_EQ(test::toolTipUnder(window, label->geometry().center()), whole);
    EXPECT_TRUE(label->toolTip().isEmpty());
}
