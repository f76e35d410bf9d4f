#pragma once

#include <QByteArray>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace lumivast::platform {

// XML property lists as QVariant values:
//   bool <-> bool, integer <-> qint64, real <-> double, string <-> QString,
//   date <-> QDateTime (UTC), data <-> QByteArray, array <-> QVariantList,
//   dict <-> QVariantMap.
// Limits of the XML form as libplist writes it: dates keep whole seconds and lie in the years 1
// to 9999; text holds no NUL character; lists and dictionaries nest at most `maximumDepth` deep.
namespace PropertyList {

inline constexpr int maximumDepth = 256;

// Empty when the bytes are no XML property list. Binary property lists are refused: nothing of
// ours writes them, and libplist's binary reader expands shared objects without bound.
std::optional<QVariant> parse(const QByteArray& bytes);

// Empty when the value holds anything a property list cannot (a null, a custom type, an
// out-of-range date...).
std::optional<QByteArray> toXml(const QVariant& value);

// The value as parse(toXml(value)) would give it back: any integer type becomes qint64, float
// becomes double, QStringList a QVariantList, QVariantHash a QVariantMap, a date whole UTC seconds.
// Entries of lists and dictionaries that a property list cannot hold are left out and described
// in `dropped` ("a QUrl at [2].title", "a null at .name"); empty when the value itself cannot be held.
std::optional<QVariant> normalized(const QVariant& value, QStringList* dropped = nullptr);
// As normalized(), for a value that will sit inside `depth` lists and dictionaries (a value of
// a dictionary sits inside one), so the nesting limit counts from the top of the document.
std::optional<QVariant> normalizedAtDepth(const QVariant& value, int depth, QStringList* dropped = nullptr);
// As normalizedAtDepth(), for a value that replaces `previous`, a value normalizedAtDepth() gave
// at the same depth: entries of a list that it shares with the previous list (copies, not
// equal values) are not walked again, so that storing a long list changed in a few places costs
// what changed.
std::optional<QVariant> normalizedReplacing(const QVariant& value, const QVariant& previous, int depth,
                                            QStringList* dropped = nullptr);

} // namespace PropertyList

// One line in the dictionary notation of property lists, for log lines:
// {key = value; "other key" = (1, 2); flag = 1; missing = nil; }; texts other than plain words
// are quoted.
QString propertyListDescription(const QVariant& value);

// The value when it holds exactly a T, without the conversions QVariant would make
// (a number read as text, text read as a number).
template <class T>
std::optional<T> exactValue(const QVariant& value)
{
    if (value.metaType() != QMetaType::fromType<T>())
        return std::nullopt;
    return value.value<T>();
}

// The texts of a list that holds texts only; a list with any other entry is of another type
// as a whole, and gives none.
inline std::optional<QStringList> exactTextList(const QVariantList& list)
{
    QStringList texts;
    texts.reserve(list.size());
    for (const QVariant& value : list) {
        const std::optional<QString> text = exactValue<QString>(value);
        if (!text)
            return std::nullopt;
        texts << *text;
    }
    return texts;
}

} // namespace lumivast::platform
