#include "LumivastStreamingAppKit/widgets/PlainText.h"

#include "LumivastStreamingAppKit/widgets/ElidedText.h"
#include "LumivastStreamingAppKit/widgets/StorageMessageBox.h"

#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace lumivast;

namespace {

// What a tool tip shows: Qt reads a text that looks like markup as rich text.
QString shownAsToolTip(const QString& toolTip)
{
    if (!Qt::mightBeRichText(toolTip))
        return toolTip;
    QTextDocument document;
    document.setHtml(toolTip);
    return document.toPlainText();
}

const QString texts[] = {
    "Kestrel",
    "<b>Bold</b> & x",
    "<img src=\"file:///etc/hostname\">",
    "a &amp; b",
    "<p>two</p>\nlines",
    "Tom & Jerry <3",
};

} // namespace

// A name or title that looked like markup lost its tags (and loaded what an <img> named) in a
// tool tip.
TEST(PlainToolTip, showsEveryTextAsWritten)
{
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const QString toolTip = plainToolTip(text);
        EXPECT_EQ(shownAsToolTip(toolTip).replace(QChar::LineSeparator, u'\n'), text);
        if (!Qt::mightBeRichText(text))
            EXPECT_EQ(toolTip, text) << "a plain text is left alone";
    }
    EXPECT_EQ(plainToolTip(QString()), QString()) << "no tool tip stays none";
}

TEST(PlainToolTip, elidedLabelsShowTheirTextAndToolTipAsWritten)
{
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        QWidget owner;
        QLabel oneLine;
        oneLine.resize(40, 20);
        showElidedText(oneLine, text, &owner);
        EXPECT_EQ(oneLine.textFormat(), Qt::PlainText);
        EXPECT_EQ(shownAsToolTip(owner.toolTip()).replace(QChar::LineSeparator, u'\n'), text);

        QWidget linesOwner;
        QLabel lines;
        lines.resize(30, 20);
        showWholeLines(lines, text + " and more words than the label can hold", &linesOwner);
        EXPECT_EQ(lines.textFormat(), Qt::PlainText);
        EXPECT_EQ(shownAsToolTip(linesOwner.toolTip()), text + " and more words than the label can hold");
    }
}

// The storage alerts name files and what the system said of them; Qt's second label took such a
// text for markup.
TEST(StorageMessageBox, itsDetailsAreShownAsWritten)
{
    QWidget window;
    QMessageBox* box = makeStorageMessageBox(&window, "Channels not stored", "/home/<b>me</b>/default.realm: disk I/O error");
    auto* details = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    ASSERT_TRUE(details);
    EXPECT_EQ(details->textFormat(), Qt::PlainText);
    EXPECT_EQ(details->text(), "/home/<b>me</b>/default.realm: disk I/O error");
    delete box;
}
