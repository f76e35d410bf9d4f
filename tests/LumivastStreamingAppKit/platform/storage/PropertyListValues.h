/*
 * Supplies a table of values to put into a property list, each with what a reload gives back, and
 * a strict comparison to check the two. The comparison recurses through lists and dictionaries and
 * carries a path along, so that a failure names the exact element, such as value[1][0]. Types are
 * compared before values, so the expected column has to be written in the types a reload yields,
 * for example qint64 where an int was given. The functions are inline because the header defines
 * them and more than one source file may include it.
 */
#pragma once

#include <gtest/gtest.h>

#include <QDateTime>
#include <QVariant>

#include <cmath>
#include <limits>
#include <vector>

namespace lumivast::platform::testing_support {

// An invalid QVariant holds no type to name, so a fixed word stands for it in the failure
// messages.
inline const char* typeNameOf(const QVariant& value)
{
    return value.isValid() ? value.typeName() : "invalid";
}

// Equal values of exactly the same types, all the way down (QVariant's own == calls 1 and 1.0
// equal, which would hide an integer turned into a real).
inline testing::AssertionResult sameValue(const QVariant& actual, const QVariant& expected,
                                          const QString& path = QStringLiteral("value"))
{
    // Once the types agree, the cases below can convert both sides with the same accessor. An int
    // 1 against a qint64 1 already fails here, before any value is looked at.
    if (actual.typeId() != expected.typeId())
        return testing::AssertionFailure() << path.toStdString() << " is a " << typeNameOf(actual) << ", expected a "
                                           << typeNameOf(expected);
    switch (expected.typeId()) {
    case QMetaType::QVariantList: {
        const QVariantList a = actual.toList();
        const QVariantList e = expected.toList();
        // The loop below runs to the expected size and indexes the actual list with it, so a
        // shorter actual list has to be turned away first.
        if (a.size() != e.size())
            return testing::AssertionFailure() << path.toStdString() << " has " << a.size() << " items, expected "
                                               << e.size();
        // The path grows by the index at each level: in a list holding 1 and a list of 2.5, a
        // wrong 2.5 is reported at value[1][0]. The first difference ends the walk.
        for (qsizetype i = 0; i < e.size(); ++i)
            if (auto result = sameValue(a[i], e[i], path + QStringLiteral("[%1]").arg(i)); !result)
                return result;
        return testing::AssertionSuccess();
    }
    case QMetaType::QVariantMap: {
        const QVariantMap a = actual.toMap();
        const QVariantMap e = expected.toMap();
        // QVariantMap keeps its keys sorted, so the order of insertion plays no part here. With
        // equal keys, each lookup in the loop below finds an entry instead of an invalid default.
        if (a.keys() != e.keys())
            return testing::AssertionFailure() << path.toStdString() << " has keys ["
                                               << a.keys().join(QStringLiteral(", ")).toStdString() << "], expected ["
                                               << e.keys().join(QStringLiteral(", ")).toStdString() << "]";
        for (auto it = e.cbegin(); it != e.cend(); ++it)
            if (auto result = sameValue(a.value(it.key()), it.value(), path + QLatin1Char('.') + it.key()); !result)
                return result;
        return testing::AssertionSuccess();
    }
    case QMetaType::Double: {
        const double a = actual.toDouble();
        const double e = expected.toDouble();
        // NaN is unequal to itself under ==, so two NaNs are accepted as the same by a test of
        // their own. Positive and negative zero count as equal.
        if (a == e || (std::isnan(a) && std::isnan(e)))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << path.toStdString() << " is " << a << ", expected " << e;
    }
    case QMetaType::QDateTime: {
        const QDateTime a = actual.toDateTime();
        const QDateTime e = expected.toDateTime();
        // QDateTime's == compares moments: 12:00 at +02:00 equals 10:00 UTC. Comparing the time
        // spec too makes a date that came back in another spec fail.
        if (a == e && a.timeSpec() == e.timeSpec())
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << path.toStdString() << " is " << a.toString(Qt::ISODateWithMs).toStdString()
                                           << ", expected " << e.toString(Qt::ISODateWithMs).toStdString();
    }
    default:
        // Text, data, booleans and integers end here. Their types are known to agree, so
        // QVariant's == has nothing to convert and compares plain values.
        if (actual == expected)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << path.toStdString() << " is " << actual.toString().toStdString()
                                           << ", expected " << expected.toString().toStdString();
    }
}

// The store test uses the description as the key too and expects as many stored values as there
// are rows, so each row needs a description of its own.
struct ValueCase {
    const char* what;
    QVariant given;
    QVariant expected; // as a reload gives it back
};

// The UTC spec is part of the result that sameValue checks; without it the date would be taken in
// the local time zone of the machine.
inline QDateTime utc(int year, int month, int day, int hour, int minute, int second, int millisecond = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, millisecond), Qt::UTC);
}

// One of every kind of value a property list holds, and what comes back from the file.
inline std::vector<ValueCase> propertyListValueCases()
{
    // The counter is an int because it has to reach 256 to end the loop, which a char cannot hold.
    // Values from 128 on keep their bit pattern when narrowed to char.
    QByteArray allBytes;
    for (int byte = 0; byte < 256; ++byte)
        allBytes.append(char(byte));
    // This map serves as both the given and the expected value, so its integer is already a
    // qint64; a plain int would fail the type check after a reload.
    const QVariantMap nestedMap{
        {QStringLiteral("list"), QVariantList{qint64(1), QVariantList{2.0, QVariantList{QStringLiteral("deep")}}}},
        {QStringLiteral("map"), QVariantMap{{QStringLiteral("flag"), true}, {QStringLiteral("empty"), QVariantMap()}}},
    };
    // The columns differ where a property list knows fewer types: int and unsigned become qint64,
    // float becomes double, a string list a plain list and a hash a map. Dates keep whole seconds,
    // rounded down: 10:00:00.750 in 1990 lies before the 2001 reference date, where cutting the
    // negative offset towards zero would give 10:00:01 instead of 10:00:00. The local date is
    // 12:00 at 7200 seconds east of UTC, hence 10:00 UTC.
    return {
        {"true", true, true},
        {"false", false, false},
        {"int", 42, qint64(42)},
        {"negative integer", qint64(-5), qint64(-5)},
        {"smallest integer", std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::min()},
        {"largest integer", std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max()},
        {"unsigned", 7u, qint64(7)},
        {"real zero stays a real", 0.0, 0.0},
        {"whole real stays a real", 3.0, 3.0},
        {"real one tenth", 0.1, 0.1},
        {"negative real", -2.5, -2.5},
        {"tiny real", 1e-300, 1e-300},
        {"largest real", std::numeric_limits<double>::max(), std::numeric_limits<double>::max()},
        {"infinity", std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()},
        {"float", 0.5f, 0.5},
        {"empty text", QString(), QString()},
        {"unicode text", QStringLiteral("héllo ✓ 😀 日本"), QStringLiteral("héllo ✓ 😀 日本")},
        {"markup text", QStringLiteral("<a href=\"x\">&amp;</a> ]]>"), QStringLiteral("<a href=\"x\">&amp;</a> ]]>")},
        {"spaces and line ends", QStringLiteral("  lead\n\ttrail \r\n"), QStringLiteral("  lead\n\ttrail \r\n")},
        {"control characters", QStringLiteral("a\x01b\x1f"), QStringLiteral("a\x01b\x1f")},
        {"reference date", utc(2001, 1, 1, 0, 0, 0), utc(2001, 1, 1, 0, 0, 0)},
        {"date keeps whole seconds", utc(2024, 2, 29, 12, 34, 56, 789), utc(2024, 2, 29, 12, 34, 56)},
        {"date before the reference date", utc(1969, 7, 20, 20, 17, 40), utc(1969, 7, 20, 20, 17, 40)},
        {"fraction before the reference date rounds down", utc(1990, 5, 1, 10, 0, 0, 750), utc(1990, 5, 1, 10, 0, 0)},
        {"local date becomes UTC",
         QDateTime(QDate(2020, 6, 1), QTime(12, 0), Qt::OffsetFromUTC, 7200), utc(2020, 6, 1, 10, 0, 0)},
        {"empty data", QByteArray(""), QByteArray("")},
        {"every byte", allBytes, allBytes},
        {"empty list", QVariantList(), QVariantList()},
        {"string list", QStringList{QStringLiteral("a"), QStringLiteral("b")},
         QVariantList{QStringLiteral("a"), QStringLiteral("b")}},
        {"nested list", QVariantList{1, QVariantList{2.5, QVariantList{QStringLiteral("x")}}, QVariantMap{{"k", true}}},
         QVariantList{qint64(1), QVariantList{2.5, QVariantList{QStringLiteral("x")}}, QVariantMap{{"k", true}}}},
        {"empty dictionary", QVariantMap(), QVariantMap()},
        {"nested dictionary", nestedMap, nestedMap},
        {"awkward keys", QVariantMap{{QString(), 1}, {QStringLiteral("<&>\"'"), 2}, {QStringLiteral("ключ ✓"), 3}},
         QVariantMap{{QString(), qint64(1)}, {QStringLiteral("<&>\"'"), qint64(2)}, {QStringLiteral("ключ ✓"), qint64(3)}}},
        {"hash", QVariantHash{{QStringLiteral("a"), 1}}, QVariantMap{{QStringLiteral("a"), qint64(1)}}},
    };
}

} // namespace lumivast::platform::testing_support
