/*
 * Finds the application that handles a URL scheme by parsing the desktop's ini-style files.
 * XdgDirectories fixes the folders and their order, defaultApplicationPath() walks the lists in
 * them, and desktopFilePath() turns each listed id into a file. findDefaultApplication() does this
 * on the background queue, stores the answer in the mutex-guarded Known that copies share, and
 * then posts the callback to the main queue. knownDefaultApplication() only reads that store, so
 * it has an answer only after a search for the scheme has finished.
 */
#include "LumivastStreamingAppKit/platform/desktop/DefaultApplications.h"

#include "LumivastStreamingAppKit/platform/events/MainQueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>

#include <mutex>

namespace lumivast::platform {

namespace {

// Groups of an ini-style file (mimeapps.list, mimeinfo.cache, .desktop): group → key → value,
// the first value of a repeated key kept.
using IniGroups = QHash<QString, QHash<QString, QString>>;

// A file that cannot be opened gives the same empty result as an empty one, so callers can try
// every possible list without checking that it exists.
IniGroups readIniFile(const QString& path)
{
    IniGroups groups;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return groups;
    QString group;
    const QString text = QString::fromUtf8(file.readAll());
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            group = line.mid(1, line.size() - 2).toString();
            // A header that appears twice continues the same group, because operator[] creates the
            // group only when it is absent.
            groups[group]; // an empty group still exists
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Entries before the first header, lines without "=" and lines with an empty key are
        // dropped. Only the first "=" splits: "Exec=app --x=1" has the value "app --x=1".
        if (group.isEmpty() || equals <= 0)
            continue;
        QHash<QString, QString>& entries = groups[group];
        const QString key = line.left(equals).trimmed().toString();
        if (!entries.contains(key))
            entries.insert(key, line.mid(equals + 1).trimmed().toString());
    }
    return groups;
}

QString unescaped(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (value[i] != QLatin1Char('\\') || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        // The escaped character is consumed together with its backslash, so in "\\s" the first
        // pair becomes one backslash and the "s" stays a letter.
        const QChar next = value[++i];
        if (next == QLatin1Char('s'))
            out += QLatin1Char(' ');
        else if (next == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (next == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else if (next == QLatin1Char('r'))
            out += QLatin1Char('\r');
        else if (next == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        else
            out += QLatin1Char('\\') + next;
    }
    return out;
}

// Desktop-file ids of a "type=a.desktop;b.desktop;" value, of the MIME type in any case.
QStringList idsFor(const QHash<QString, QString>& group, const QString& mimeType)
{
    for (auto it = group.cbegin(); it != group.cend(); ++it) {
        // Keys keep the case of the file, so a direct hash look-up could miss; hence the scan.
        // Skipping empty parts means the closing ";" yields no empty id.
        if (it.key().compare(mimeType, Qt::CaseInsensitive) == 0)
            return it.value().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }
    return {};
}

QStringList absoluteOnly(const QStringList& paths)
{
    QStringList kept;
    for (const QString& path : paths) {
        if (QDir::isAbsolutePath(path))
            kept.append(path);
    }
    return kept;
}

// The fallback also applies when the variable is set but holds no absolute path: "rel:/opt/share"
// gives only "/opt/share", while "rel" alone gives the fallback list.
QStringList pathList(const char* variable, const QString& fallback)
{
    const QString value = qEnvironmentVariable(variable);
    const QStringList paths = absoluteOnly((value.isEmpty() ? fallback : value).split(QLatin1Char(':'), Qt::SkipEmptyParts));
    return paths.isEmpty() ? absoluteOnly(fallback.split(QLatin1Char(':'))) : paths;
}

QString homePath(const char* variable, const QString& fallbackBelowHome)
{
    const QString value = qEnvironmentVariable(variable);
    // An unset variable reads as an empty string, which is not absolute, so it takes the same
    // fallback as a relative path.
    return QDir::isAbsolutePath(value) ? value : QDir::homePath() + QLatin1Char('/') + fallbackBelowHome;
}

// A desktop-file id names "kde/mail.desktop" as "kde-mail.desktop": try each "-" that has a
// folder in front of it.
std::optional<QString> findDesktopFile(const QString& folder, const QString& id)
{
    const QString direct = folder + QLatin1Char('/') + id;
    if (QFileInfo(direct).isFile())
        return direct;
    // Each recursion gets a shorter id, so the search ends. For "a-b-c.desktop" the order is
    // a/b-c.desktop, a/b/c.desktop, then a-b/c.desktop, as far as those folders exist.
    for (qsizetype dash = id.indexOf(QLatin1Char('-')); dash > 0; dash = id.indexOf(QLatin1Char('-'), dash + 1)) {
        const QString subfolder = folder + QLatin1Char('/') + id.left(dash);
        if (QFileInfo(subfolder).isDir()) {
            if (auto found = findDesktopFile(subfolder, id.mid(dash + 1)))
                return found;
        }
    }
    return std::nullopt;
}

} // namespace

bool isValidUrlScheme(const QString& scheme)
{
    // "\z" matches only at the very end, whereas "$" would also accept a line break after the
    // scheme.
    static const QRegularExpression pattern(QStringLiteral("\\A[A-Za-z][A-Za-z0-9+.\\-]*\\z"));
    return pattern.match(scheme).hasMatch();
}

XdgDirectories XdgDirectories::fromEnvironment()
{
    XdgDirectories directories;
    directories.configHome = homePath("XDG_CONFIG_HOME", QStringLiteral(".config"));
    directories.configDirs = pathList("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
    directories.dataHome = homePath("XDG_DATA_HOME", QStringLiteral(".local/share"));
    directories.dataDirs = pathList("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
    // The names become part of list file names: "ubuntu:GNOME" leads to "ubuntu-mimeapps.list" and
    // then "gnome-mimeapps.list".
    for (const QString& desktop : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        directories.currentDesktops.append(desktop.toLower());
    return directories;
}

QIcon DesktopEntry::loadIcon() const
{
    if (icon.isEmpty())
        return {};
    // Probing the file first gives a null icon, which callers can test for, when the image is
    // missing or unreadable.
    if (QDir::isAbsolutePath(icon))
        return QImageReader(icon).canRead() ? QIcon(icon) : QIcon();
    return QIcon::fromTheme(icon);
}

std::optional<DesktopEntry> readDesktopEntry(const QString& path)
{
    const IniGroups groups = readIniFile(path);
    const auto group = groups.constFind(QStringLiteral("Desktop Entry"));
    // Only a missing group makes the entry unreadable; missing keys just leave their fields empty.
    if (group == groups.cend())
        return std::nullopt;
    DesktopEntry entry;
    entry.path = path;
    entry.name = unescaped(group->value(QStringLiteral("Name")));
    entry.icon = unescaped(group->value(QStringLiteral("Icon")));
    entry.hidden = group->value(QStringLiteral("Hidden")) == QLatin1String("true");
    return entry;
}

// The background queue writes while other threads read, so every access to the map takes the
// mutex. An empty optional as a value means that a search ran and found nothing, which differs
// from a missing key.
struct DefaultApplications::Known {
    std::mutex mutex;
    // By lower-case scheme.
    QHash<QString, std::optional<DesktopEntry>> applications;
};

DefaultApplications::DefaultApplications(XdgDirectories directories)
    : m_directories(std::move(directories)), m_known(std::make_shared<Known>())
{
}

void DefaultApplications::findDefaultApplication(const QString& scheme, Found found) const
{
    // The job captures a copy of the object, so it may outlive the original and still write to the
    // same Known.
    BackgroundQueue::async([reader = *this, scheme, found = std::move(found)] {
        std::optional<DesktopEntry> application;
        if (const std::optional<QString> path = reader.defaultApplicationPath(scheme)) {
            // A listed file that cannot be read as an entry still counts, without a name.
            DesktopEntry unnamed;
            unnamed.path = *path;
            application = readDesktopEntry(*path).value_or(unnamed);
        }
        {
            // The answer is stored before the callback is posted, so a callback that asks
            // knownDefaultApplication() finds one. The block releases the lock first. A later
            // search replaces the earlier answer.
            const std::lock_guard lock(reader.m_known->mutex);
            reader.m_known->applications.insert(scheme.toLower(), application);
        }
        if (found)
            MainQueue::async([found, application] { found(application); });
    });
}

std::optional<std::optional<DesktopEntry>> DefaultApplications::knownDefaultApplication(const QString& scheme) const
{
    const std::lock_guard lock(m_known->mutex);
    const auto known = m_known->applications.constFind(scheme.toLower());
    if (known == m_known->applications.cend())
        return std::nullopt;
    // This wraps the stored optional in an outer one: a stored "nothing found" comes back as a set
    // outer value with an empty inner one. The copy is made while the lock is held.
    return *known;
}

std::optional<QString> DefaultApplications::desktopFilePath(const QString& desktopId) const
{
    // Ids come from the desktop's lists: they must not lead out of the applications folders.
    if (!desktopId.endsWith(QLatin1String(".desktop")) || desktopId.size() == 8 || desktopId.contains(QLatin1Char('/'))
        || desktopId.contains(QChar(0)) || desktopId.startsWith(QLatin1Char('.')))
        return std::nullopt;
    // The user's data folder comes first, so a user's own copy of an entry wins over the system's.
    QStringList folders{m_directories.dataHome};
    folders += m_directories.dataDirs;
    for (const QString& dataFolder : folders) {
        if (auto found = findDesktopFile(dataFolder + QStringLiteral("/applications"), desktopId))
            return found;
    }
    return std::nullopt;
}

std::optional<QString> DefaultApplications::defaultApplicationPath(const QString& scheme) const
{
    if (!isValidUrlScheme(scheme))
        return std::nullopt;
    const QString mimeType = QStringLiteral("x-scheme-handler/") + scheme.toLower();

    // Precedence runs from the user's configuration through the system's configuration to the
    // applications folders, the user's before the system's. Everything below relies on this order.
    QStringList listFolders{m_directories.configHome};
    listFolders += m_directories.configDirs;
    QStringList applicationFolders{m_directories.dataHome + QStringLiteral("/applications")};
    for (const QString& dataFolder : m_directories.dataDirs)
        applicationFolders.append(dataFolder + QStringLiteral("/applications"));
    listFolders += applicationFolders;

    // The lists are parsed once and kept because two passes go over them.
    QList<IniGroups> lists;
    for (const QString& folder : listFolders) {
        for (const QString& desktop : m_directories.currentDesktops)
            lists.append(readIniFile(folder + QLatin1Char('/') + desktop + QStringLiteral("-mimeapps.list")));
        lists.append(readIniFile(folder + QStringLiteral("/mimeapps.list")));
    }

    // A file that exists but cannot be read as an entry still counts: the caller finds out.
    const auto installed = [this](const QString& id) -> std::optional<QString> {
        // Only the first file found for an id is examined, so a hidden copy in the user's folder
        // also masks a visible system one, and the search moves on to the next id.
        const std::optional<QString> path = desktopFilePath(id);
        if (!path)
            return std::nullopt;
        const std::optional<DesktopEntry> entry = readDesktopEntry(*path);
        return entry && entry->hidden ? std::nullopt : path;
    };

    // This pass covers every list before any association is considered: a default in the last list
    // beats an added association in the first. Removals do not affect it.
    for (const IniGroups& list : lists) {
        for (const QString& id : idsFor(list.value(QStringLiteral("Default Applications")), mimeType)) {
            if (auto path = installed(id))
                return path;
        }
    }

    // A removal applies to its own file and those of lower precedence.
    QSet<QString> removed;
    for (const IniGroups& list : lists) {
        // Removals are collected before the additions of the same list are looked at, so an id
        // that one file both removes and adds is skipped. An id added by the first list and
        // removed by the second is still accepted.
        for (const QString& id : idsFor(list.value(QStringLiteral("Removed Associations")), mimeType))
            removed.insert(id);
        for (const QString& id : idsFor(list.value(QStringLiteral("Added Associations")), mimeType)) {
            if (removed.contains(id))
                continue;
            if (auto path = installed(id))
                return path;
        }
    }

    // The loop above has run through all lists by now, so their removals all apply to the caches.
    for (const QString& folder : applicationFolders) {
        const IniGroups cache = readIniFile(folder + QStringLiteral("/mimeinfo.cache"));
        for (const QString& id : idsFor(cache.value(QStringLiteral("MIME Cache")), mimeType)) {
            if (removed.contains(id))
                continue;
            if (auto path = installed(id))
                return path;
        }
    }
    return std::nullopt;
}

} // namespace lumivast::platform
