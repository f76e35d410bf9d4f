/*
 * Checks where privateRuntimeDirectory puts the program's folder and when it gives none. A runtime
 * folder from the environment is used if it is an absolute path to an existing folder closed to
 * others and owned by this user; otherwise a per-user folder in the temporary folder takes its
 * place. The fixture builds both places under a temporary root, passes them in through a made-up
 * environment and collects the system log, where refusals are reported.
 */
#include "LumivastStreamingAppKit/platform/process/RuntimeDirectory.h"

#include "LumivastStreamingAppKit/platform/process/Log.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace lumivast::platform;

namespace {

// Uses lstat, so a link would report its own mode and not its target's. The mask keeps the set-id
// and sticky bits too, so a comparison with 0700 also demands that these are clear.
mode_t modeOf(const QString& path)
{
    struct stat status {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status.st_mode & 07777;
}

class RuntimeDirectoryTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // A new folder's mode depends on the umask, hence the explicit 0700 for "run" below.
        ASSERT_TRUE(QDir(root.path()).mkpath("run"));
        ASSERT_TRUE(QDir(root.path()).mkpath("tmp"));
        ::chmod(QFile::encodeName(path("run")).constData(), 0700);
    }

    QString path(const QString& relative) const { return root.filePath(relative); }

    // A null runtime leaves the variable unset, while an empty string sets it to nothing; the
    // fallback test relies on the difference. The environment starts empty, so the test process's
    // own variables play no part.
    QProcessEnvironment environment(const QString& runtime) const
    {
        QProcessEnvironment environment;
        if (!runtime.isNull())
            environment.insert("XDG_RUNTIME_DIR", runtime);
        environment.insert("TMPDIR", path("tmp"));
        return environment;
    }

    // For effective user 1000 this is tmp/lumivast-streaming-1000.
    QString fallback() const { return path("tmp/lumivast-streaming-%1").arg(::geteuid()); }

    QTemporaryDir root;
    QStringList log;
    // Writes into log, which therefore has to be declared before it.
    ScopedLogSink sink{ScopedLogSink::Channel::systemLog, [this](const QString& line) { log << line; }};
};

} // namespace

TEST_F(RuntimeDirectoryTest, aClosedRuntimeFolderHoldsTheProgramsOwnFolder)
{
    EXPECT_EQ(privateRuntimeDirectory("lumivast-streaming", environment(path("run"))), path("run/lumivast-streaming"));
    EXPECT_EQ(modeOf(path("run/lumivast-streaming")), 0700u);

    // An existing one that others could enter is closed again.
    ::chmod(QFile::encodeName(path("run/lumivast-streaming")).constData(), 0755);
    EXPECT_EQ(privateRuntimeDirectory("lumivast-streaming", environment(path("run"))), path("run/lumivast-streaming"));
    EXPECT_EQ(modeOf(path("run/lumivast-streaming")), 0700u);
    EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();
}

TEST_F(RuntimeDirectoryTest, withoutAUsableRuntimeFolderAPerUserFolderIsMadeInTheTemporaryFolder)
{
    ASSERT_TRUE(QDir(root.path()).mkpath("open"));
    ::chmod(QFile::encodeName(path("open")).constData(), 0755);
    const struct {
        const char* what;
        QString runtime;
    } cases[] = {
        {"unset", QString()},
        {"empty", ""},
        {"relative", "run"},
        {"missing", path("missing")},
        {"open to others", path("open")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case creates the fallback folder; the later ones find it there and must accept
        // it again.
        EXPECT_EQ(privateRuntimeDirectory("lumivast-streaming", environment(c.runtime)), fallback());
        EXPECT_EQ(modeOf(fallback()), 0700u);
        EXPECT_FALSE(QFileInfo::exists(path("open/lumivast-streaming")));
    }
}

TEST_F(RuntimeDirectoryTest, aFolderThatIsNoRealFolderIsRefused)
{
    // What another user could leave at the place of ours: a link to a folder of theirs, a file.
    ASSERT_TRUE(QDir(root.path()).mkpath("elsewhere"));
    // The link leads to a real folder of this user, so a check that followed it would find nothing
    // to refuse.
    ASSERT_TRUE(QFile::link(path("elsewhere"), fallback()));
    EXPECT_FALSE(privateRuntimeDirectory("lumivast-streaming", environment(QString())));
    EXPECT_EQ(log.size(), 1);

    // Removes the link itself, not the folder behind it, which frees the path for a plain file.
    ASSERT_TRUE(QFile::remove(fallback()));
    QFile file(fallback());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(privateRuntimeDirectory("lumivast-streaming", environment(QString())));
    EXPECT_EQ(log.size(), 2);
    EXPECT_TRUE(log.last().startsWith("Runtime folder ")) << log.last().toStdString();
}

TEST_F(RuntimeDirectoryTest, folderOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    const uid_t other = 65534;
    ASSERT_EQ(::chown(QFile::encodeName(path("run")).constData(), other, other), 0);
    // The folder still has mode 0700, so its owner alone is what rules it out.
    EXPECT_EQ(privateRuntimeDirectory("lumivast-streaming", environment(path("run"))), fallback());
    EXPECT_FALSE(QFileInfo::exists(path("run/lumivast-streaming")));

    // The call above made the fallback; once it changes owner too, neither place is left and the
    // result is empty.
    ASSERT_EQ(::chown(QFile::encodeName(fallback()).constData(), other, other), 0);
    EXPECT_FALSE(privateRuntimeDirectory("lumivast-streaming", environment(path("run"))));
    EXPECT_TRUE(log.last().contains("owned by another user")) << log.last().toStdString();
}
