/*
 * Checks how the default application for a URL scheme is found from XDG files, and how the URL
 * opener answers when there is none. The fixture builds a small desktop in a temporary folder, and
 * the precedence tests add files step by step, asking again after a change through a fresh
 * DefaultApplications. The later tests keep one DefaultApplications and use its look-up with a
 * callback, so they must run the main queue until the answer arrives.
 */
#include "LumivastStreamingAppKit/platform/desktop/DefaultApplications.h"
#include "LumivastStreamingAppKit/platform/desktop/UrlOpener.h"

#include "support/BlockingFifo.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace lumivast::platform;

namespace {

// XDG folders of a desktop of its own, in a temporary folder: a user's config and data, one
// system config folder and two system data folders.
class DefaultApplicationsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works with a
        // folder that was not created.
        ASSERT_TRUE(root.isValid());
        // The last member starts empty, so no desktop-specific list is consulted until a test sets
        // currentDesktops.
        directories = {path("config"), {path("etc-xdg")}, path("data"), {path("usr-local"), path("usr")}, {}};
    }

    QString path(const QString& relative) const { return root.path() + QLatin1Char('/') + relative; }

    // Creates the parent folders and replaces an earlier file of the same name. The file is closed
    // on return, so the contents are on disk before the next look-up. A failed ASSERT leaves this
    // helper but not the calling test.
    void write(const QString& relative, const QByteArray& contents) const
    {
        const QString file = path(relative);
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(contents);
    }

    // The extra lines land at the end of the [Desktop Entry] group, so "Hidden=true\n" becomes a
    // key of the entry itself.
    void installApp(const QString& dataFolder, const QString& fileName, const QByteArray& name, const QByteArray& extra = {}) const
    {
        write(dataFolder + QStringLiteral("/applications/") + fileName,
              "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true\n" + extra);
    }

    // Builds a new DefaultApplications for each question, so answers kept by an earlier one cannot
    // hide a changed file. Just the file name is returned, which means the result does not tell
    // which folder an entry came from.
    QString found(const QString& scheme) const
    {
        const std::optional<QString> app = DefaultApplications(directories).defaultApplicationPath(scheme);
        return app ? QFileInfo(*app).fileName() : QStringLiteral("none");
    }

    QTemporaryDir root;
    XdgDirectories directories;
};

} // namespace

TEST(UrlScheme, mustBeARfc3986Scheme)
{
    struct Case {
        const char* scheme;
        bool valid;
    };
    // A scheme starts with an ASCII letter and goes on with letters, digits, plus, minus or dot.
    // The \xc3\xa4 bytes are one UTF-8 letter outside ASCII, and the trailing newline catches a
    // pattern whose end anchor would let it through.
    const Case cases[] = {
        {"mailto", true}, {"itmss", true}, {"x-scheme.v2+beta", true}, {"A", true}, {"HTTPS", true},
        {"", false}, {"1mail", false}, {"-mail", false}, {"mail to", false}, {"mail/../x", false},
        {"mail;rm", false}, {"m\xc3\xa4il", false}, {"mail\n", false}, {"mail_to", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scheme);
        EXPECT_EQ(isValidUrlScheme(QString::fromUtf8(c.scheme)), c.valid);
    }
}

TEST_F(DefaultApplicationsTest, theDefaultComesFromTheMimeappsListOfHighestPrecedence)
{
    installApp("usr", "mail.desktop", "System Mail");
    installApp("data", "personal.desktop", "Personal Mail");
    installApp("usr", "desk.desktop", "Desktop Mail");
    // The system data folder has the lowest precedence of the lists here; the following steps add
    // stronger ones while this one stays in place.
    write("usr/applications/mimeapps.list", "[Default Applications]\nx-scheme-handler/mailto=mail.desktop;\n");
    EXPECT_EQ(found("mailto"), "mail.desktop");

    write("etc-xdg/mimeapps.list", "[Default Applications]\nx-scheme-handler/mailto=personal.desktop\n");
    EXPECT_EQ(found("mailto"), "personal.desktop");
    EXPECT_EQ(found("MailTo"), "personal.desktop") << "MIME types ignore case";

    // Going back to mail.desktop differs from the system config's answer, so the change can be
    // seen to come from the user's list.
    write("config/mimeapps.list", "# mine\n[Default Applications]\nx-scheme-handler/mailto=mail.desktop;\n");
    EXPECT_EQ(found("mailto"), "mail.desktop");

    // The current desktop's own list comes first in each folder.
    directories.currentDesktops = {QStringLiteral("gnome")};
    // The file name is the desktop's name followed by -mimeapps.list, and it beats the plain list
    // in the same folder.
    write("config/gnome-mimeapps.list", "[Default Applications]\nx-scheme-handler/mailto=desk.desktop;\n");
    EXPECT_EQ(found("mailto"), "desk.desktop");
}

TEST_F(DefaultApplicationsTest, onlyInstalledVisibleApplicationsCount)
{
    installApp("usr", "hidden.desktop", "Gone", "Hidden=true\n");
    installApp("usr", "second.desktop", "Second");
    // The first id has no file and the second is marked hidden. Neither ends the search, which
    // moves on to the next list and finds second.desktop there.
    write("config/mimeapps.list",
          "[Default Applications]\nx-scheme-handler/mailto=missing.desktop;hidden.desktop;\n");
    write("usr/applications/mimeapps.list", "[Default Applications]\nx-scheme-handler/mailto=second.desktop\n");
    EXPECT_EQ(found("mailto"), "second.desktop");

    // A hidden copy in the user's own folder hides the system's entry.
    installApp("data", "second.desktop", "Hidden copy", "Hidden=true\n");
    EXPECT_EQ(found("mailto"), "none");
}

TEST_F(DefaultApplicationsTest, withoutADefaultAssociationsAndTheCacheAnswer)
{
    installApp("usr", "added.desktop", "Added");
    installApp("usr", "cached.desktop", "Cached");
    installApp("usr", "removed.desktop", "Removed");
    // With no mimeapps.list at all, the cache answers, and its first usable entry wins.
    write("usr/applications/mimeinfo.cache", "[MIME Cache]\nx-scheme-handler/news=removed.desktop;cached.desktop;\n");
    EXPECT_EQ(found("news"), "removed.desktop");

    // The removal stands in the user's data folder but strikes the entry out of the system's
    // cache, leaving the next one in line.
    write("data/applications/mimeapps.list", "[Removed Associations]\nx-scheme-handler/news=removed.desktop;\n");
    EXPECT_EQ(found("news"), "cached.desktop");

    // A removal in the user's own list reaches the added associations of lower precedence too.
    write("usr/applications/mimeapps.list",
          "[Added Associations]\nx-scheme-handler/news=removed.desktop;added.desktop;\n");
    // Added associations come before the cache, so added.desktop now beats cached.desktop, while
    // removed.desktop stays struck out although it is listed first.
    EXPECT_EQ(found("news"), "added.desktop");
    EXPECT_EQ(found("gopher"), "none");
}

TEST_F(DefaultApplicationsTest, desktopIdsStayInsideTheApplicationsFolders)
{
    installApp("usr", "kde/mail.desktop", "KDE Mail");
    // This file really exists one level above the applications folder, where the id
    // ../outside.desktop would lead if it were joined to the path unchecked.
    write("usr/outside.desktop", "[Desktop Entry]\nName=Outside\n");
    write("usr/applications/mimeapps.list",
          "[Default Applications]\n"
          "x-scheme-handler/a=../outside.desktop;\n"
          "x-scheme-handler/b=/outside.desktop;\n"
          "x-scheme-handler/c=kde-mail.desktop;\n"
          "x-scheme-handler/d=outside;\n");
    EXPECT_EQ(found("a"), "none");
    EXPECT_EQ(found("b"), "none");
    EXPECT_EQ(found("c"), "mail.desktop") << "an id names a subfolder with a dash";
    EXPECT_EQ(found("d"), "none");

    // A scheme that is no scheme is never looked up.
    write("config/mimeapps.list", "[Default Applications]\nx-scheme-handler/../b=kde-mail.desktop\n");
    EXPECT_EQ(found("../b"), "none");
}

TEST_F(DefaultApplicationsTest, aDesktopEntryGivesNameIconAndHiddenState)
{
    QImage icon(8, 8, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    ASSERT_TRUE(icon.save(path("icon.png")));
    write("entry.desktop", "[Desktop Entry]\n"
                           "Name[de]=Post\n"
                           "Name = Courier\\sMail\\\\Plus\n"
                           "Name=Second name\n"
                           "Icon=" + path("icon.png").toUtf8() + "\n"
                           "[Desktop Action compose]\nName=Compose\n");
    const std::optional<DesktopEntry> entry = readDesktopEntry(path("entry.desktop"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, QStringLiteral("Courier Mail\\Plus"));
    EXPECT_FALSE(entry->hidden);
    EXPECT_FALSE(entry->loadIcon().isNull());

    // An icon name that cannot be resolved gives a null icon, while the entry itself is still
    // read.
    write("themed.desktop", "[Desktop Entry]\nName=Themed\nIcon=no-such-icon-anywhere\n");
    EXPECT_TRUE(readDesktopEntry(path("themed.desktop"))->loadIcon().isNull());

    // A key outside any group makes no entry, and the caller gets the same empty result as for a
    // file that does not exist.
    write("broken.desktop", "Name=No group\n");
    EXPECT_FALSE(readDesktopEntry(path("broken.desktop")));
    EXPECT_FALSE(readDesktopEntry(path("missing.desktop")));
}

TEST_F(DefaultApplicationsTest, theDesktopOpenerRefusesWhatNothingHandles)
{
    // Refused before anything starts: no application for the scheme (as the desktop's files,
    // read off the main thread, said), or no scheme at all.
    const DefaultApplications applications(directories);
    // The opener is built from the same DefaultApplications the test questions below, so it can
    // use the answers found there.
    DesktopUrlOpener opener{applications};
    for (const QString& scheme : {QStringLiteral("zzz-unknown"), QStringLiteral("mailto")}) {
        bool answered = false;
        // openUrl without a callback has to answer at once, so the look-ups are finished first.
        // The callback refers to a local of this loop, and waiting for it here keeps that local
        // alive until the answer is in.
        applications.findDefaultApplication(scheme, [&](const std::optional<DesktopEntry>&) { answered = true; });
        ASSERT_TRUE(lumivast::test::runMainQueueUntil([&] { return answered; }));
    }
    EXPECT_FALSE(opener.openUrl(*Url::fromString(QStringLiteral("zzz-unknown://thing"))));
    EXPECT_FALSE(opener.openUrl(*Url::fromString(QStringLiteral("mailto:someone@example.com"))));
    EXPECT_FALSE(opener.openUrl(*Url::fromString(QStringLiteral("no-scheme-here"))));
}

// Help's mails are asked for before the desktop's files were ever read: the answer waits for the
// look-up, so that a desktop without a mail program is told in the window.
TEST_F(DefaultApplicationsTest, theAnsweredOpenerSaysNotTakenOnceTheLookUpFindsNothing)
{
    const DefaultApplications applications(directories);
    DesktopUrlOpener opener{applications};
    const QList<QString> addresses{QStringLiteral("mailto:someone@example.com"), QStringLiteral("zzz-unknown://thing"),
                                   QStringLiteral("no-scheme-here")};
    for (const QString& address : addresses) {
        SCOPED_TRACE(address.toStdString());
        std::optional<bool> taken;
        // Nothing was looked up beforehand, unlike in the test above. The check on taken asks
        // whether an answer is already stored, not whether it was true, so a second false would be
        // noticed too.
        opener.openUrl(*Url::fromString(address), [&](bool answer) {
            EXPECT_FALSE(taken) << "answered twice";
            taken = answer;
        });
        // The address without a scheme must also produce an answer; silence would end this wait as
        // a failure.
        ASSERT_TRUE(lumivast::test::runMainQueueUntil([&] { return taken.has_value(); }));
        EXPECT_FALSE(*taken);
    }
}

// A page's navigation asks which application takes a scheme: the desktop's files are read off
// the main thread (here a list that blocks its reader until the test writes it, as a hung mount
// would), the main thread goes on, and the answer is kept for questions that may not wait.
TEST_F(DefaultApplicationsTest, theLookUpReadsTheFilesOffTheMainThreadAndKeepsItsAnswer)
{
    installApp("data", "courier.desktop", "Courier Mail");
    // The pipe is made directly in this folder, without the fixture's write(), so the folder has
    // to be created first.
    QDir().mkpath(path("config"));
    const QByteArray list = path("config/mimeapps.list").toUtf8();
    lumivast::test::BlockingFifo fifo(list);
    ASSERT_TRUE(fifo.made());

    const DefaultApplications applications(directories);
    // The outer optional says whether the callback has run, the inner one whether it brought an
    // application.
    std::optional<std::optional<DesktopEntry>> found;
    QElapsedTimer clock;
    clock.start();
    applications.findDefaultApplication(QStringLiteral("mailto"), [&](const std::optional<DesktopEntry>& application) {
        found = application;
    });
    // Nobody has written to the pipe yet, so a read on the main thread would have hung in the call
    // above.
    EXPECT_LT(clock.elapsed(), 1000) << "the main thread read the desktop's files";
    // This question never waits: while the look-up is unfinished it returns an empty outer value,
    // which means not known yet rather than no application.
    EXPECT_FALSE(applications.knownDefaultApplication(QStringLiteral("mailto")));
    {
        // The reader is waiting in the list's opening: the list arrives now.
        QFile writer(QString::fromUtf8(list));
        ASSERT_TRUE(writer.open(QIODevice::WriteOnly));
        // QFile buffers what is written, so the text is sure to reach the pipe when the writer
        // closes at the end of this block, before the wait below begins.
        writer.write("[Default Applications]\nx-scheme-handler/mailto=courier.desktop\n");
    }
    ASSERT_TRUE(lumivast::test::runMainQueueUntil([&] { return found.has_value(); }));
    fifo.release();
    ASSERT_TRUE(found->has_value());
    EXPECT_EQ((*found)->name, "Courier Mail");
    // A temporary copy is asked, with the scheme in capitals: the answer found through the
    // original must be there, and the case of the scheme must not matter.
    const std::optional<std::optional<DesktopEntry>> known = DefaultApplications(applications).knownDefaultApplication(QStringLiteral("MAILTO"));
    ASSERT_TRUE(known && known->has_value()) << "copies share what was found";
    EXPECT_EQ((*known)->name, "Courier Mail");
}
