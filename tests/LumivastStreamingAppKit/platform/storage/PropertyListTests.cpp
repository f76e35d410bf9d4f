/*
 * Checks the path of a value into XML and back, and what happens to values and documents that do
 * not fit. normalized converts a value to the types a property list holds, leaving out parts it
 * cannot hold and noting their places. toXml is stricter and refuses the whole value if one part
 * does not fit. parse gives either the complete value or nothing. Comparisons go through
 * sameValue, which tells types apart as well as contents, and a shared table supplies many of the
 * values.
 */
#include "LumivastStreamingAppKit/platform/storage/PropertyList.h"

#include "PropertyListValues.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QUrl>

#include <cstring>

using namespace lumivast::platform;
using lumivast::platform::testing_support::propertyListValueCases;
using lumivast::platform::testing_support::sameValue;
using lumivast::platform::testing_support::utc;

namespace {

// Puts `depth` arrays inside one another, with `between` after each opening tag. Depth 2 gives two
// opening tags followed by two closing ones.
QByteArray nestedArrays(int depth, const QByteArray& between = {})
{
    return "<plist>" + QByteArray("<array>" + between).repeated(depth) + QByteArray("</array>").repeated(depth)
        + "</plist>";
}

} // namespace

TEST(PropertyList, everyValueComesBackFromXmlWithItsType)
{
    for (const auto& valueCase : propertyListValueCases()) {
        SCOPED_TRACE(valueCase.what);
        const std::optional<QVariant> normalized = PropertyList::normalized(valueCase.given);
        ASSERT_TRUE(normalized);
        // Normalizing and the trip through XML are held to the same expected value, so a caller
        // gets the same types from either.
        EXPECT_TRUE(sameValue(*normalized, valueCase.expected));

        const std::optional<QByteArray> xml = PropertyList::toXml(valueCase.given);
        ASSERT_TRUE(xml);
        EXPECT_TRUE(xml->startsWith("<?xml")) << xml->toStdString();
        const std::optional<QVariant> parsed = PropertyList::parse(*xml);
        ASSERT_TRUE(parsed) << xml->toStdString();
        EXPECT_TRUE(sameValue(*parsed, valueCase.expected)) << xml->toStdString();
    }
}

TEST(PropertyList, datesRoundTripOverTheWholeRangeOfFourDigitYears)
{
    // Signed 32-bit seconds counted from 2001 run from 1932-12-13 20:45:52 (-2147483648) to
    // 2069-01-19 03:14:07 (2147483647). The list has both ends and the second beyond each, as well
    // as the first second past the same range counted from 1970.
    const QDateTime dates[] = {
        utc(1, 1, 1, 0, 0, 0),
        utc(1066, 10, 14, 9, 0, 0),
        utc(1900, 1, 1, 0, 0, 0),
        utc(1932, 12, 13, 20, 45, 51), // a second before what 32-bit seconds from 2001 reach
        utc(1932, 12, 13, 20, 45, 52),
        utc(1970, 1, 1, 0, 0, 0),
        utc(2038, 1, 19, 3, 14, 8),
        utc(2069, 1, 19, 3, 14, 7),
        utc(2069, 1, 19, 3, 14, 8), // a second after: read back as 1932 once
        utc(2099, 12, 31, 23, 59, 59),
        utc(9999, 12, 31, 23, 59, 59),
    };
    for (const QDateTime& date : dates) {
        SCOPED_TRACE(date.toString(Qt::ISODate).toStdString());
        // The date stands once as a list element and once under a key, so both positions are
        // tried.
        const std::optional<QByteArray> xml = PropertyList::toXml(QVariantList{date, QVariantMap{{"when", date}}});
        ASSERT_TRUE(xml);
        const std::optional<QVariant> parsed = PropertyList::parse(*xml);
        ASSERT_TRUE(parsed) << xml->toStdString();
        EXPECT_TRUE(sameValue(*parsed, QVariantList{date, QVariantMap{{"when", date}}})) << xml->toStdString();
    }

    // Written by another program, with its year in four digits.
    const std::optional<QVariant> read = PropertyList::parse(
        "<plist version=\"1.0\"><array><date>2099-01-01T00:00:00Z</date><date>0001-01-01T00:00:00Z</date></array></plist>");
    ASSERT_TRUE(read);
    EXPECT_TRUE(sameValue(*read, QVariantList{utc(2099, 1, 1, 0, 0, 0), utc(1, 1, 1, 0, 0, 0)}));
}

TEST(PropertyList, aValueAlreadyInNormalFormIsKeptSharedAndNothingElseIs)
{
    // Inside lists and dictionaries too, each value comes back as normalize would make it.
    QVariantList given;
    // Both lists grow by one entry per case and serve below as one large value with its expected
    // normal form.
    QVariantList expected;
    for (const auto& valueCase : propertyListValueCases()) {
        SCOPED_TRACE(valueCase.what);
        const QVariant wrapped = QVariantList{QVariantMap{{QStringLiteral("k"), valueCase.given}}};
        const std::optional<QVariant> normalized = PropertyList::normalized(wrapped);
        ASSERT_TRUE(normalized);
        EXPECT_TRUE(sameValue(*normalized, QVariantList{QVariantMap{{QStringLiteral("k"), valueCase.expected}}}));
        given.append(valueCase.given);
        expected.append(valueCase.expected);
    }
    // Close to normal form but not in it. Noon an hour east has to become 11:00 UTC, and the int 1
    // a qint64, so sameValue must see a difference in each row.
    const std::vector<std::pair<const char*, QVariant>> nearlyNormal = {
        {"date an hour east", QDateTime(QDate(2020, 6, 1), QTime(12, 0), Qt::OffsetFromUTC, 3600)},
        {"local date", QDateTime(QDate(2020, 6, 1), QTime(12, 0), Qt::LocalTime)},
        {"UTC date with milliseconds", utc(2020, 6, 1, 12, 0, 0, 1)},
        {"int", 1},
        {"float", 1.5f},
        {"string list", QStringList{QStringLiteral("a")}},
        {"text with a lone surrogate", QString(QChar(0xD800))},
    };
    for (const auto& [what, value] : nearlyNormal) {
        SCOPED_TRACE(what);
        const std::optional<QVariant> alone = PropertyList::normalized(value);
        ASSERT_TRUE(alone);
        EXPECT_FALSE(sameValue(*alone, value)) << "kept as it was";
        // Pairs the value with one that is already normal, so changing one element must leave its
        // neighbour intact.
        const std::optional<QVariant> inList = PropertyList::normalized(QVariantList{QVariantList{true, value}});
        ASSERT_TRUE(inList);
        EXPECT_TRUE(sameValue(*inList, QVariantList{QVariantList{true, *alone}}));
    }

    // The whole normal form is kept as it is, shared rather than copied.
    const std::optional<QVariant> first = PropertyList::normalized(QVariant(given));
    ASSERT_TRUE(first);
    EXPECT_TRUE(sameValue(*first, expected));
    const QVariantList firstList = first->toList();
    const std::optional<QVariant> again = PropertyList::normalized(*first);
    ASSERT_TRUE(again);
    // Equal data pointers mean that both lists share one buffer. constData is needed for this, as
    // data() could detach and make a copy.
    EXPECT_EQ(again->toList().constData(), firstList.constData());
    EXPECT_NE(firstList.constData(), given.constData()) << "the given form needed changes";

    // Nested as deep as a document allows, counted from where the value will sit.
    QVariant deepest = QVariantList();
    // The empty list is level 1 and each turn wraps it once more: with a limit of 3, the turns for
    // 2 and 3 give three levels.
    for (int level = 2; level <= PropertyList::maximumDepth; ++level)
        deepest = QVariantList{deepest};
    QStringList dropped;
    EXPECT_TRUE(sameValue(*PropertyList::normalizedAtDepth(deepest, 0, &dropped), deepest));
    EXPECT_TRUE(dropped.isEmpty());
    // Starting at depth 1 leaves room for one container around the value, so the innermost list is
    // now a level too deep and is the one thing dropped.
    const std::optional<QVariant> inside = PropertyList::normalizedAtDepth(deepest, 1, &dropped);
    ASSERT_TRUE(inside);
    EXPECT_EQ(dropped.size(), 1);
    // The dictionary takes up the level reserved above: the trimmed value fits inside it, the
    // untrimmed one is a level over.
    EXPECT_TRUE(PropertyList::toXml(QVariantMap{{QStringLiteral("k"), *inside}}));
    EXPECT_FALSE(PropertyList::toXml(QVariantMap{{QStringLiteral("k"), deepest}}));
}

TEST(PropertyList, readsHandWrittenXmlWithItsTypes)
{
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<!-- a comment with <array> inside is no structure -->
	<key>whole</key><integer>3</integer>
	<key>negative</key><integer>-42</integer>
	<key>real</key><real>3</real>
	<key>fraction</key><real>2.25</real>
	<key>yes</key><true/>
	<key>text</key><string>caf&#233; &lt;b&gt; &amp; <![CDATA[<raw>]]></string>
	<key>when</key><date>2001-01-01T00:00:10Z</date>
	<key>bytes</key><data>AAEC/w==</data>
	<key>empty</key><array/>
</dict>
</plist>
)";
    const std::optional<QVariant> parsed = PropertyList::parse(xml);
    ASSERT_TRUE(parsed);
    // An integer and a real that are both written as 3 must stay apart as qint64 and double. The
    // explicit length 4 keeps the bytes after the leading zero.
    const QVariantMap expected{
        {"whole", qint64(3)},
        {"negative", qint64(-42)},
        {"real", 3.0},
        {"fraction", 2.25},
        {"yes", true},
        {"text", QStringLiteral("café <b> & <raw>")},
        {"when", utc(2001, 1, 1, 0, 0, 10)},
        {"bytes", QByteArray("\x00\x01\x02\xff", 4)},
        {"empty", QVariantList()},
    };
    EXPECT_TRUE(sameValue(*parsed, expected));
}

TEST(PropertyList, bytesThatAreNoXmlPropertyListGiveNothing)
{
    const QByteArray valid = *PropertyList::toXml(QVariantMap{{"key", QStringLiteral("value")}, {"n", 1}});
    QByteArray randomBytes(4096, '\0');
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator generator(20240229);
    for (char& byte : randomBytes)
        byte = char(generator.bounded(256));

    // If the stray closing tags pulled a depth count down to -10, the nesting after them would
    // look ten levels shallower than it is.
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"empty", QByteArray()},
        {"plain text", "hello"},
        {"truncated", valid.left(valid.size() / 2)},
        {"random bytes", randomBytes},
        {"binary property list", QByteArray("bplist00") + randomBytes.left(64)},
        {"nesting deeper than the limit", nestedArrays(PropertyList::maximumDepth + 1)},
        {"nesting that would overflow the stack", nestedArrays(100000)},
        {"stray closing tags before deep nesting", QByteArray("</array>").repeated(10) + nestedArrays(300)},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(PropertyList::parse(bytes));
    }
    // The limit itself is still allowed; the case above with one level more is not.
    EXPECT_TRUE(PropertyList::parse(nestedArrays(PropertyList::maximumDepth)));
    // Every level carries a comment with an opening tag in it. Counting those as structure would
    // double the depth and go over the limit.
    EXPECT_TRUE(PropertyList::parse(nestedArrays(PropertyList::maximumDepth, "<!-- <array> -->")));
}

TEST(PropertyList, aDocumentCutAnywhereBeforeTheEndOfItsTopValueGivesNothing)
{
    // A partly read file must not pass for a smaller set of values.
    const QByteArray xml = *PropertyList::toXml(QVariantMap{
        {"list", QVariantList{1, 2.5, QStringLiteral("three"), QVariantMap{{"four", true}}}},
        {"text", QStringLiteral("some text")},
        {"when", utc(2020, 1, 1, 0, 0, 0)},
    });
    // Searches from the end because the dictionary inside the list closes with the same tag
    // earlier on. The result is the length up to and including the outer closing tag.
    const qsizetype topEnd = xml.lastIndexOf("</dict>") + qsizetype(strlen("</dict>"));
    // Tries each shorter length from 0 on, including cuts inside a tag, a number or the last
    // closing tag.
    for (qsizetype length = 0; length < topEnd; ++length)
        EXPECT_FALSE(PropertyList::parse(xml.left(length))) << "cut at " << length << ": " << xml.left(length).toStdString();
    EXPECT_TRUE(PropertyList::parse(xml.left(topEnd))) << "a missing </plist> loses nothing";
}

TEST(PropertyList, valuesItCannotHoldAreRefusedOrLeftOutWithTheirPlace)
{
    QVariant deep = QVariantList();
    for (int level = 2; level <= PropertyList::maximumDepth; ++level)
        deep = QVariantList{deep};

    // The dates lie just outside the range that round-trips above: Qt has no year 0, so the last
    // second of year -1 comes directly before year 1. The unsigned value is above the largest
    // qint64, 9223372036854775807.
    const std::vector<std::pair<const char*, QVariant>> refused = {
        {"null", QVariant()},
        {"custom type", QUrl(QStringLiteral("https://example.com"))},
        {"invalid date", QDateTime()},
        {"date after the year 9999", utc(10000, 1, 1, 0, 0, 0)},
        {"date before the year 1", utc(-1, 12, 31, 23, 59, 59)},
        {"text with NUL", QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b")},
        {"unsigned above the signed range", std::numeric_limits<quint64>::max()},
    };
    for (const auto& [what, value] : refused) {
        SCOPED_TRACE(what);
        QStringList dropped;
        EXPECT_FALSE(PropertyList::normalized(value, &dropped));
        EXPECT_EQ(dropped.size(), 1);
        EXPECT_FALSE(PropertyList::toXml(value));
        // One value that does not fit is enough for toXml to refuse the list around it, where
        // normalized would leave it out.
        EXPECT_FALSE(PropertyList::toXml(QVariantList{1, value}));
    }

    QStringList dropped;
    const QVariantList mixed{1, QVariant(), QUrl(QStringLiteral("x")), QVariantMap{{"a", QVariant()}, {"b", 2}}};
    const std::optional<QVariant> kept = PropertyList::normalized(mixed, &dropped);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(sameValue(*kept, QVariantList{qint64(1), QVariantMap{{"b", qint64(2)}}}));
    // Places count in the given list, not the result: the dictionary moves from index 3 to 1 once
    // two elements are gone, yet its null is reported at [3].a.
    EXPECT_EQ(dropped, QStringList({"a null at [1]", "a QUrl at [2]", "a null at [3].a"}));
    EXPECT_FALSE(PropertyList::toXml(mixed));

    dropped.clear();
    // The extra list pushes the innermost one past the limit, so just that one is dropped and the
    // outer levels survive.
    const std::optional<QVariant> tooDeep = PropertyList::normalized(QVariantList{deep}, &dropped);
    ASSERT_TRUE(tooDeep);
    EXPECT_EQ(dropped.size(), 1);
    // Without the extra list the same value is exactly at the limit and can be written.
    EXPECT_TRUE(PropertyList::toXml(deep));
}
