/*
 * Checks how menu entries get the letters that pick them from the keyboard. assignMnemonics
 * rewrites the texts of a menu's actions in place, adding an "&" before the chosen letter, while
 * withoutMnemonic and mnemonicOf read such a text back as what is shown and which letter it has.
 * The tables list texts before and after, and marking an entry must not change what it shows.
 */
#include "LumivastStreamingAppKit/platform/keys/MenuItems.h"

#include <gtest/gtest.h>

#include <QMenu>

using namespace lumivast;

namespace {

QStringList texts(const QMenu& menu)
{
    QStringList found;
    for (const QAction* entry : menu.actions())
        found << entry->text();
    return found;
}

} // namespace

TEST(MenuMnemonics, eachEntryGetsALetterNoOtherEntryOfItsMenuHas)
{
    struct Row {
        const char* name;
        QStringList before;
        QStringList after;
    };
    // In the first row Netflix takes N and Hulu takes H. HBO Max finds its H gone and moves on to
    // the next word start, M. In the second, E is taken by the given mark and N by Netflix, which
    // leaves W for New.
    const Row rows[] = {
        {"word starts first", {"Netflix", "Hulu", "HBO Max"}, {"&Netflix", "&Hulu", "HBO &Max"}},
        {"a mnemonic given is kept, and its letter taken", {"N&ew", "Netflix", "New"}, {"N&ew", "&Netflix", "Ne&w"}},
        // Data with an "&" comes doubled: it stays a literal "&", and is never marked.
        {"a literal ampersand", {"&&Co", "AT&&T"}, {"&&&Co", "&AT&&T"}},
        {"letters inside a word once the starts are taken", {"Disney", "Dazn"}, {"&Disney", "D&azn"}},
        {"digits count", {"1 /home", "2 /home"}, {"&1 /home", "&2 /home"}},
        {"an entry whose letters are all taken has none", {"Ab", "Ba", "ab"}, {"&Ab", "&Ba", "ab"}},
        {"case does not tell letters apart", {"apple", "Avocado"}, {"&apple", "A&vocado"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QMenu menu;
        for (const QString& text : row.before)
            menu.addAction(text);
        menu.addSeparator();
        platform::assignMnemonics(menu);
        // The separator is an action too: texts lists it as an empty string, and it must stay
        // unmarked.
        QStringList expected = row.after;
        expected << QString();
        EXPECT_EQ(texts(menu), expected);
        // Shown as the data had it.
        for (qsizetype i = 0; i < row.before.size(); ++i)
            EXPECT_EQ(platform::withoutMnemonic(menu.actions()[i]->text()), platform::withoutMnemonic(row.before[i]));
    }
}

TEST(MenuMnemonics, submenusGetTheirOwn)
{
    QMenu menu;
    // The S marked here belongs to the parent menu, so the submenu is still free to give S to one
    // of its own entries.
    QMenu* share = menu.addMenu(QStringLiteral("&Share"));
    share->addAction(QStringLiteral("Copy App Store Link"));
    share->addAction(QStringLiteral("Send by Mail"));
    platform::assignMnemonics(menu);
    EXPECT_EQ(texts(*share), (QStringList{"&Copy App Store Link", "&Send by Mail"}));
}

TEST(MenuMnemonics, aTextReadsWithoutItsMarks)
{
    // The letter is reported in lower case whatever the text has. In "&&&Co" the first two signs
    // make one literal "&" and the third marks the C.
    const struct {
        const char* text;
        const char* shown;
        std::optional<QChar> mnemonic;
    } rows[] = {
        {"&File", "File", QChar(u'f')},
        {"Hi&story", "History", QChar(u's')},
        {"Tom && Jerry", "Tom & Jerry", std::nullopt},
        {"&&&Co", "&Co", QChar(u'c')},
        {"Plain", "Plain", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(platform::withoutMnemonic(QString::fromUtf8(row.text)), QString::fromUtf8(row.shown));
        EXPECT_EQ(platform::mnemonicOf(QString::fromUtf8(row.text)), row.mnemonic);
    }
}
