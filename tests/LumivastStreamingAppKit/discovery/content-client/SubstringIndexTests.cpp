/*
 * Checks an index that tells whether a text occurs inside any of the texts inserted so far. Its
 * answers are compared with a plain search through a list of the same texts, first on hand-picked
 * rows and then on random input. Index and list must receive the same insertions in step, or the
 * comparison means nothing.
 */
#include "LumivastStreamingAppKit/discovery/content-client/SubstringIndex.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <random>

using lumivast::tavrin::SubstringIndex;

namespace {

// The rule the index stands in for: ask every text added.
bool naivelyHeld(const QStringList& added, const QString& text)
{
    // With nothing added the answer is false even for the empty text. After any insertion the
    // empty text is held, because QString::contains finds it in every string.
    for (const QString& entry : added) {
        if (entry.contains(text))
            return true;
    }
    return false;
}

TEST(SubstringIndex, answersAsQStringContainsAgainstEveryTextAdded)
{
    struct Row {
        const char* name;
        QStringList added;
        QString asked;
        bool held;
    };
    const QString surrogatePair = QString::fromUtf8("\xF0\x9F\x8E\xAC"); // one character, two code units
    // Several rows guard the borders between texts: after "abc" and "def", "cd" must not be found,
    // although the two would contain it if joined. The surrogate rows show that matching goes by
    // code unit, so half a character counts as held.
    const Row rows[] = {
        {"nothing added", {}, "a", false},
        {"nothing added, asked the empty text", {}, "", false},
        {"the empty text, once anything was added", {"amazon"}, "", true},
        {"the empty text added", {""}, "", true},
        {"the empty text holds nothing else", {""}, "a", false},
        {"the text itself", {"amazon video"}, "amazon video", true},
        {"a shorter one inside a longer one", {"amazon video"}, "amazon", true},
        {"not the other way", {"amazon"}, "amazon video", false},
        {"the middle of a text", {"google play movies"}, "play", true},
        {"across two texts is not inside either", {"amazon", "video"}, "amazonvideo", false},
        {"the end of one text and the start of the next", {"abc", "def"}, "cd", false},
        {"case counts", {"Amazon"}, "amazon", false},
        {"a later text", {"starz", "netflix", "hulu"}, "flix", true},
        {"a text that grew out of an earlier one", {"ab", "abab"}, "bab", true},
        {"a text inside an earlier one", {"abcabc", "bca"}, "cab", true},
        {"half a character", {"film " + surrogatePair}, surrogatePair.left(1), true},
        {"a whole character", {"film " + surrogatePair}, " " + surrogatePair, true},
        {"the other half first", {"film " + surrogatePair}, surrogatePair.right(1) + surrogatePair.left(1), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SubstringIndex index;
        for (const QString& text : row.added)
            index.insert(text);
        EXPECT_EQ(index.isSubstringOfAny(row.asked), row.held);
        // Tests the row itself against the plain search, so a wrong expectation in the table isn't
        // mistaken for an error in the index.
        EXPECT_EQ(naivelyHeld(row.added, row.asked), row.held) << "the row contradicts the rule it checks";
    }
}

// Texts over a small alphabet share many substrings, so that most states of the index are
// split and shared between texts, which is where such an index goes wrong.
TEST(SubstringIndex, agreesWithAskingEveryTextOnRandomTexts)
{
    // A fixed seed makes a failing round come back on the next run with the same standard library.
    // The generator is shared by all alphabets, so a change to one shifts the texts drawn for
    // those after it.
    std::mt19937 random(20240611);
    const QString alphabets[] = {QStringLiteral("ab"), QStringLiteral("abc "), QStringLiteral("amzonvide"),
                                 QString::fromUtf8("a\xC3\xA9\xE2\x80\xA2\xF0\x9F\x8E\xAC")};
    for (const QString& alphabet : alphabets) {
        SCOPED_TRACE(alphabet.toStdString());
        // Draws code units, not characters, so the last alphabet also yields halves of surrogate
        // pairs in any order.
        std::uniform_int_distribution<qsizetype> unit(0, alphabet.size() - 1);
        std::uniform_int_distribution<int> length(0, 12);
        const auto randomText = [&] {
            QString text;
            for (int i = length(random); i > 0; --i)
                text += alphabet[unit(random)];
            return text;
        };
        SubstringIndex index;
        QStringList added;
        for (int round = 0; round < 400; ++round) {
            // Asked both random texts and pieces of texts added, which are held.
            QString asked = randomText();
            // Random texts alone would seldom be held once they get long, so every third round
            // asks for a piece of an added text. With a source of 5 units and from = 3, the length
            // is 0 to 2. An empty source or from = size gives the empty text, which is held as
            // well.
            if (!added.isEmpty() && round % 3 == 0) {
                const QString& source = added[std::uniform_int_distribution<qsizetype>(0, added.size() - 1)(random)];
                const qsizetype from = std::uniform_int_distribution<qsizetype>(0, source.size())(random);
                asked = source.mid(from, std::uniform_int_distribution<qsizetype>(0, source.size() - from)(random));
            }
            // Asked before this round's text is inserted, so round 0 checks the empty index. The
            // test stops at the first disagreement and prints everything needed to repeat the
            // question by hand.
            ASSERT_EQ(index.isSubstringOfAny(asked), naivelyHeld(added, asked))
                << "round " << round << " asked \"" << asked.toStdString() << "\" of " << added.join('|').toStdString();
            const QString text = randomText();
            index.insert(text);
            added << text;
        }
    }
}

} // namespace
