/*
 * Starts the real program several times and checks that later starts pass their arguments to the
 * running one and exit. The first process stays up while the second QProcess is reused for each
 * later start, and the first one's standard error shows what it was asked to do. All starts share
 * one environment, and so one runtime folder, where the instance socket is found. The test ends
 * the first process by signal and then checks that a new start can take its place.
 */
#include "LocalProgramEnvironment.h"

#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The built program, started as a user would, with its folders in a temporary one.
class ProgramInstanceTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // Set before any process starts, so that the first request already gets a page.
        server.setHandler(&lumivast::test::localPage);
        environment = lumivast::test::localProgramEnvironment(root.path(), server);
    }

    void TearDown() override
    {
        // A failed assertion can leave a process running, so it is killed and waited for before
        // the fixture's folder is removed.
        for (QProcess* process : {&first, &second}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(10000);
            }
        }
    }

    // The working directory is the temporary root, so a relative argument such as "clip.mkv" names
    // a file there.
    void start(QProcess& process, const QStringList& arguments)
    {
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(root.path());
        process.start(LUMIVAST_PROGRAM, arguments);
        ASSERT_TRUE(process.waitForStarted(10000));
    }

    // Runs a later start to its end: it must hand over and leave with 0.
    void startAgain(const QStringList& arguments)
    {
        start(second, arguments);
        ASSERT_TRUE(second.waitForFinished(60000));
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    }

    // Waits up to 60 seconds for a complete line on the first process's standard error. Reading
    // drains the pipe, so the text is gathered in firstErrors, where a line that arrives in two
    // pieces becomes whole. Lines from earlier steps stay in it, so each step has to wait for a
    // different text.
    bool firstSaid(const QString& line)
    {
        return lumivast::test::runMainQueueUntil(
            [&] {
                firstErrors += QString::fromUtf8(first.readAllStandardError());
                return firstErrors.split('\n').contains(line);
            },
            60000);
    }

    QString socketPath() const { return root.filePath("run/lumivast-streaming/instance.socket"); }

    QTemporaryDir root;
    lumivast::test::TestHttpServer server;
    QProcessEnvironment environment;
    QProcess first;
    QProcess second;
    QString firstErrors;
};

} // namespace

TEST_F(ProgramInstanceTest, laterStartsHandOverToTheFirstWhichEndsCleanlyOnSigterm)
{
    start(first, {});
    // The socket file is the sign that the first process is ready to take over later starts.
    ASSERT_TRUE(lumivast::test::runMainQueueUntil([&] { return QFileInfo::exists(socketPath()); }, 60000))
        << first.readAllStandardError().toStdString();

    QFile movie(root.filePath("clip.mkv"));
    ASSERT_TRUE(movie.open(QIODevice::WriteOnly));
    // A relative file and a link in the program's own scheme, which the first process must count
    // as 2 URLs.
    startAgain({"clip.mkv", "lumivast-streaming://weblink?url=http://127.0.0.1:9/"});
    EXPECT_TRUE(firstSaid("Another start asked to open 2 URLs")) << firstErrors.toStdString();
    startAgain({"--text", "http://127.0.0.1:9/"});
    EXPECT_TRUE(firstSaid("Another start asked to open dropped text")) << firstErrors.toStdString();
    // Without arguments there is nothing to open, so the request is to reopen.
    startAgain({});
    EXPECT_TRUE(firstSaid("Another start asked to reopen")) << firstErrors.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);

    // On Unix terminate() sends SIGTERM, which the program must turn into a normal exit with code
    // 0.
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(60000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    // Output left in the pipe can still be read after the process has ended.
    EXPECT_TRUE(firstSaid("Quitting on SIGTERM")) << firstErrors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(socketPath()));

    // With the first gone, the next start is the instance itself.
    start(first, {});
    // The socket was gone a moment ago, so its presence now comes from the new process. SIGINT
    // must then end it as cleanly as SIGTERM did.
    ASSERT_TRUE(lumivast::test::runMainQueueUntil([&] { return QFileInfo::exists(socketPath()); }, 60000));
    ::kill(pid_t(first.processId()), SIGINT);
    ASSERT_TRUE(first.waitForFinished(60000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
}
