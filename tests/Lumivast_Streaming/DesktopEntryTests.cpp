/*
 * Installs the desktop component of the build into a temporary prefix and checks the entry, its
 * icon and its file types. The fixture installs afresh for each test, so a test sees only what the
 * install step wrote. The entry is read in two ways: through the platform code's reader, and line
 * by line for keys such as Exec and MimeType. External tools run through one helper that returns
 * their exit code and output together.
 */
#include "LumivastStreamingAppKit/core/Navigation.h"
#include "LumivastStreamingAppKit/platform/desktop/DefaultApplications.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QMimeDatabase>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

using namespace lumivast;

namespace {

// An exit code of -1 stands for a tool that did not start or did not end normally.
struct Finished {
    int exitCode = -1;
    QString output;
};

// Runs a tool and waits for it. Standard error is merged into the output, so a failed assertion
// can print all that the tool said.
Finished runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return {-1, program + " did not start (scripts/install-deps installs it)"};
    process.waitForFinished(60000);
    // After a crash exitCode() has no meaning, so -1 is returned in its place.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, QString::fromUtf8(process.readAll())};
}

// The desktop part of `cmake --install`, into a prefix of its own.
class DesktopEntryTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on the
        // entry being there.
        ASSERT_TRUE(prefix.isValid());
        const Finished install = runTool(LUMIVAST_CMAKE, {"--install", LUMIVAST_BUILD_DIR, "--prefix", prefix.path(),
                                                           "--component", "desktop"});
        ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
        ASSERT_TRUE(QFileInfo::exists(entryPath())) << install.output.toStdString();
    }

    QString entryPath() const { return prefix.filePath("share/applications/lumivast-streaming.desktop"); }

    // Returns the parts of the first line that begins with the key and "=". "MimeType=a;b;" gives
    // {a, b}, as the empty part after the last semicolon is dropped; a missing key gives an empty
    // list. With "=" in the match, "Name" does not pick up "Name[de]=".
    QStringList entryValues(const QString& key) const
    {
        QFile file(entryPath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.startsWith(key.toUtf8() + '='))
                return QString::fromUtf8(line.mid(key.size() + 1)).split(';', Qt::SkipEmptyParts);
        }
        return {};
    }

    QTemporaryDir prefix;
};

} // namespace

TEST_F(DesktopEntryTest, theInstalledEntryIsValidAndHandlesTheApplicationsUrls)
{
    const Finished validation = runTool("desktop-file-validate", {entryPath()});
    EXPECT_EQ(validation.exitCode, 0);
    // The validator can print warnings and still exit with 0, so its output has to be empty too.
    EXPECT_EQ(validation.output, "");

    // An image that is missing or unreadable has size 0x0, so the size check covers that as well.
    const QImage icon(prefix.filePath("share/icons/hicolor/128x128/apps/lumivast-streaming.png"));
    EXPECT_EQ(icon.size(), QSize(128, 128));

    const std::optional<platform::DesktopEntry> entry = platform::readDesktopEntry(entryPath());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, "Lumivast Streaming");
    EXPECT_EQ(entry->icon, "lumivast-streaming");
    EXPECT_EQ(entryValues("Exec"), QStringList{"lumivast-streaming %U"});

    // As a package's installation does: the MIME cache of the applications folder, which the
    // desktop's look-up reads when no list names a default.
    const Finished cache = runTool("update-desktop-database", {prefix.filePath("share/applications")});
    ASSERT_EQ(cache.exitCode, 0) << cache.output.toStdString();
    QTemporaryDir home;
    // The home folder is empty and the only system data folder is the prefix, so neither the
    // user's own choices nor the machine's installed programs can affect the look-up.
    const platform::XdgDirectories directories{home.filePath("config"), {}, home.filePath("data"), {prefix.filePath("share")}, {}};
    EXPECT_EQ(platform::DefaultApplications(directories).defaultApplicationPath("lumivast-streaming"), entryPath());
    // "lumivast" is only the beginning of the handled scheme; the look-up has to match the whole
    // name.
    EXPECT_EQ(platform::DefaultApplications(directories).defaultApplicationPath("lumivast"), std::nullopt);
}

TEST_F(DesktopEntryTest, theEntryOffersToOpenEveryPlayableFileType)
{
    const QStringList listed = entryValues("MimeType");
    EXPECT_TRUE(listed.contains("x-scheme-handler/lumivast-streaming"));

    const QMimeDatabase database;
    for (const QString& extension : playableMediaExtensions()) {
        SCOPED_TRACE(extension.toStdString());
        QStringList known;
        for (const QMimeType& type : database.mimeTypesForFileName("clip." + extension))
            known << type.name();
        // Some extensions ("m1v", "m4p") have no registered type: nothing to offer for them.
        if (known.isEmpty())
            continue;
        // A file name can map to several types, and one listed type is enough for the entry to be
        // offered.
        EXPECT_TRUE(std::any_of(known.begin(), known.end(), [&](const QString& type) { return listed.contains(type); }))
            << known.join(' ').toStdString();
    }
    // The opposite direction: each listed type, URL schemes aside, must be known to the MIME
    // database, which catches a misspelt name.
    for (const QString& type : listed) {
        if (!type.startsWith("x-scheme-handler/")) {
            EXPECT_TRUE(database.mimeTypeForName(type).isValid()) << type.toStdString();
        }
    }
}
