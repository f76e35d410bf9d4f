#pragma once

#include <QByteArray>
#include <QImage>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class QLocale;

namespace lumivast::platform {

// The application package: resources compiled in with the Qt resource system, under
// ":/bundle/" (the files of LumivastStreamingAppKit/resources/).
class Bundle {
public:
    static Bundle& main();

    // A bundle rooted elsewhere (tests use a folder of their own).
    explicit Bundle(const QString& root);

    QString root() const { return m_root; }

    // "<root>/<subdirectory>/<name>.<extension>" when it exists; an empty extension leaves the
    // name as it is. A ".." component never reaches outside the root.
    std::optional<QString> pathForResource(const QString& name, const QString& extension,
                                           const QString& subdirectory = {}) const;
    std::optional<QByteArray> resourceData(const QString& name, const QString& extension,
                                           const QString& subdirectory = {}) const;
    // A named property list ("<name>.plist").
    std::optional<QVariant> propertyList(const QString& name) const;
    // The image asset of that name ("images/<name>.png"); nothing when missing or unreadable.
    std::optional<QImage> image(const QString& name) const;

    // From "Info.plist": identifier, short version, build version, name.
    QVariantMap infoDictionary() const;
    QString bundleIdentifier() const;
    QString shortVersion() const;
    QString buildVersion() const;
    QString name() const;

    // Languages with a "<lang>.lproj" folder.
    QStringList localizations() const;
    // "<language>.lproj/<table>.strings"; empty when the file is missing, unreadable or malformed.
    std::optional<QMap<QString, QString>> stringsTable(const QString& table, const QString& language) const;

private:
    QString m_root;
};

// Parses the `"KEY" = "value";` lines of a strings file, with /* */ and // comments and the
// escapes \" \\ \n \t \r \UXXXX. Keys and values made only of [A-Za-z0-9_.-] may go
// unquoted, and `"KEY";` maps the key to itself. The bytes are UTF-8, or UTF-8 / UTF-16 with a
// byte-order mark. Empty when the text is malformed; a repeated key keeps its last value.
std::optional<QMap<QString, QString>> parseStringsFile(const QByteArray& bytes);

// The user's region (ISO 3166 code such as "US") from the system locale; "US" when unknown.
QString currentRegionCode();
// The region of a given locale; "US" when it names no two-letter region.
QString regionCode(const QLocale& locale);

} // namespace lumivast::platform
