#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace lumivast::platform {

// Whether the text is a URL scheme as RFC 3986 writes it: a letter, then letters, digits, "+",
// "-" and ".". Nothing looks up or opens a scheme that is not.
bool isValidUrlScheme(const QString& scheme);

// Where the desktop keeps configuration and data (XDG Base Directory), so that tests can point
// every look-up at temporary folders.
struct XdgDirectories {
    QString configHome;
    QStringList configDirs;
    QString dataHome;
    QStringList dataDirs;
    // Lower-case names from XDG_CURRENT_DESKTOP, most preferred first.
    QStringList currentDesktops;

    // From the XDG_* variables, with the XDG defaults for those unset or empty.
    static XdgDirectories fromEnvironment();
};

// What the desktop entry of an application says of it.
struct DesktopEntry {
    QString path;
    // "Name" of the [Desktop Entry] group, unlocalised.
    QString name;
    // "Icon": an absolute file path or a name in the icon theme; empty when absent.
    QString icon;
    // "Hidden=true": the entry counts as removed.
    bool hidden = false;

    // The icon file, else the theme's icon of that name; a null icon when neither exists.
    QIcon loadIcon() const;
};

// Reads a .desktop file; empty when the file cannot be read or has no [Desktop Entry] group.
// Values are unescaped (\s \n \t \r \\); of a repeated key the first counts.
std::optional<DesktopEntry> readDesktopEntry(const QString& path);

// The desktop's default application for a URL scheme, the "x-scheme-handler/<scheme>" type of
// the XDG MIME-applications rules, read from files only (no program runs): the first installed
// entry of [Default Applications] in the mimeapps.list files in their order of precedence
// (desktop-specific lists first in each folder), else the first of [Added Associations], else
// the first of the applications' mimeinfo.cache; associations a list removes are skipped. A
// listed application counts when its .desktop file is found in an applications folder and is
// not hidden.
//
// The files are read on the background pool by findDefaultApplication(), whose answer is kept:
// the main thread asks knownDefaultApplication(), which reads nothing. Copies share what was
// found.
class DefaultApplications {
public:
    explicit DefaultApplications(XdgDirectories directories = XdgDirectories::fromEnvironment());

    // The path of the application's .desktop file; none for an invalid scheme or when no
    // application handles it. Reads the files on the calling thread: not for the main thread.
    std::optional<QString> defaultApplicationPath(const QString& scheme) const;

    // The scheme's default application as defaultApplicationPath() finds it, with its entry read
    // (none when no application handles the scheme; an entry that cannot be read has no name),
    // looked up on the background pool each time, so that an application installed meanwhile
    // counts. `found` runs on the main queue; the answer is kept for knownDefaultApplication().
    using Found = std::function<void(const std::optional<DesktopEntry>& application)>;
    void findDefaultApplication(const QString& scheme, Found found) const;
    // What the last look-up of the scheme found, reading nothing: none when there has been no
    // look-up yet, an empty answer when it found no application.
    std::optional<std::optional<DesktopEntry>> knownDefaultApplication(const QString& scheme) const;

    // The .desktop file of a desktop-file id ("org.example.Mail.desktop", or "kde-mail.desktop"
    // for kde/mail.desktop), in the applications folders by precedence; none for an id that is
    // not a plain file name ending in ".desktop".
    std::optional<QString> desktopFilePath(const QString& desktopId) const;

private:
    struct Known;

    XdgDirectories m_directories;
    std::shared_ptr<Known> m_known;
};

} // namespace lumivast::platform
