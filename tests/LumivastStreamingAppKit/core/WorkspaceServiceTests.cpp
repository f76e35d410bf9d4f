/*
 * Checks how a page's request to open an application address is answered. openAppURL filters out
 * web content, looks up the default application for the scheme, asks the user in a sheet on the
 * window and, after a short wait, reports success, fail or cancel through a completion. The
 * fixture supplies a temporary desktop, a real window and an opener that records addresses. Lookup
 * and sheet are asynchronous, so the tests run the main queue until a sheet or an answer appears,
 * and they wait for a sheet to go before asking for the next.
 */
#include "LumivastStreamingAppKit/core/WorkspaceService.h"

#include "LumivastStreamingAppKit/platform/windowing/WindowController.h"

#include "support/BlockingFifo.h"
#include "support/EventLoop.h"
#include "support/RecordingUrlOpener.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace lumivast;
using platform::Url;
using test::runMainQueueFor;
using test::runMainQueueUntil;

namespace {

// A bad test address is reported as a failure, and about:blank then stands in so the function
// still has a Url to return.
Url url(const QString& text)
{
    const std::optional<Url> made = Url::fromString(text);
    EXPECT_TRUE(made) << text.toStdString();
    return made.value_or(*Url::fromString(QStringLiteral("about:blank")));
}

// What the completion was called with.
struct Answers {
    QList<OpenAppResult> results;

    // The completion holds a pointer to this object, so the object must live until the answer has
    // come. Answers are appended, not overwritten, so a second call would show.
    WorkspaceService::Completion completion()
    {
        return [this](OpenAppResult result) { results.append(result); };
    }
};

// A main window with its controller, and a desktop in temporary XDG folders on which "mailto"
// and "itmss" have default applications.
class WorkspaceServiceTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        QImage icon(16, 16, QImage::Format_ARGB32);
        icon.fill(Qt::blue);
        ASSERT_TRUE(icon.save(root.filePath("mail.png")));
        // The three applications cover three cases: a name with an icon, a name alone, and an
        // entry without a name.
        install("courier.desktop", "Name=Courier Mail\nIcon=" + root.filePath("mail.png").toUtf8() + "\n");
        install("shop.desktop", "Name=App Shop\n");
        install("nameless.desktop", "Comment=no name\n");
        write("config/mimeapps.list", "[Default Applications]\n"
                                      "x-scheme-handler/mailto=courier.desktop\n"
                                      "x-scheme-handler/itmss=shop.desktop\n"
                                      "x-scheme-handler/broken=nameless.desktop\n");
        // Only the temporary config and data folders are filled in; the other places stay empty.
        directories = {root.filePath("config"), {}, root.filePath("data"), {}, {}};

        // The window is shown first because a sheet on a hidden window would not count as visible,
        // and sheet() looks for visible boxes.
        window->resize(600, 400);
        window->show();
        controller = std::make_shared<platform::WindowController>(window);
        service = std::make_unique<BaseWorkSpaceService>(controller, opener, platform::DefaultApplications(directories));
    }

    void write(const QString& relative, const QByteArray& contents)
    {
        // Opening a file doesn't create its folders, so they are made first.
        QDir().mkpath(QFileInfo(root.filePath(relative)).path());
        QFile file(root.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    void install(const QString& fileName, const QByteArray& keys)
    {
        write("data/applications/" + fileName, "[Desktop Entry]\nType=Application\n" + keys);
    }

    // The sheet on the window; a closed one may linger until its deletion runs.
    QMessageBox* sheet() const
    {
        for (QMessageBox* box : window->findChildren<QMessageBox*>()) {
            if (box->isVisible())
                return box;
        }
        return nullptr;
    }

    // Returns null after a recorded failure if no sheet comes in time, so callers assert on the
    // pointer before using it.
    QMessageBox* waitForSheet() const
    {
        EXPECT_TRUE(runMainQueueUntil([&] { return sheet() != nullptr; }));
        return sheet();
    }

    static QStringList buttonTitles(const QMessageBox* box)
    {
        QStringList titles;
        for (const QAbstractButton* button : box->buttons())
            titles.append(button->text());
        // Sorting keeps the expectations free of the order in which the box lists its buttons.
        titles.sort();
        return titles;
    }

    static void press(QMessageBox* box, const QString& title)
    {
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == title) {
                // Returns straight after the click, since the click can close the box and the loop
                // must not go on using its buttons.
                button->click();
                return;
            }
        }
        ADD_FAILURE() << "no button " << title.toStdString();
    }

    // Presses the button and waits for the answer; it must come after the sheet's 0.3 s.
    OpenAppResult answer(QMessageBox* box, const QString& title, Answers& answers)
    {
        // Started before the click so the measured time covers the whole wait; 250 ms leaves some
        // slack below the nominal 300 for timer precision.
        QElapsedTimer elapsed;
        elapsed.start();
        press(box, title);
        EXPECT_TRUE(answers.results.isEmpty()) << "the answer waits";
        EXPECT_TRUE(runMainQueueUntil([&] { return !answers.results.isEmpty(); }));
        EXPECT_GE(elapsed.elapsed(), 250);
        // Runs on for longer than the sheet's wait, so a second, wrongly scheduled answer would
        // have time to arrive and be counted.
        runMainQueueFor(400);
        EXPECT_EQ(answers.results.size(), 1) << "exactly once";
        // The default avoids reading an empty list when no answer came; the failure is already
        // recorded by then.
        return answers.results.value(0, OpenAppResult::fail);
    }

    QTemporaryDir root;
    platform::XdgDirectories directories;
    // A QPointer becomes null by itself if the widget is deleted, so it never dangles.
    QPointer<QWidget> window = new QWidget;
    std::shared_ptr<platform::WindowController> controller;
    // Shared with the service, so what was opened can still be checked after a test destroys the
    // service.
    std::shared_ptr<test::RecordingUrlOpener> opener = std::make_shared<test::RecordingUrlOpener>();
    std::unique_ptr<BaseWorkSpaceService> service;
};

} // namespace

TEST_F(WorkspaceServiceTest, webContentAndUnusableUrlsFailAtOnceWithoutASheet)
{
    const char* const urls[] = {
        "https://www.netflix.com/browse", "http://example.com", "file:///tmp/movie.mp4", "about:blank",
        "data:text/plain,hello", "www.example.com/no-scheme",
        // Not translated, the iTunes host is web content.
        "https://itunes.apple.com/us/app/id123",
    };
    for (const char* text : urls) {
        SCOPED_TRACE(text);
        Answers answers;
        service->openAppURL(url(QString::fromLatin1(text)), false, answers.completion());
        // The main queue has not run since the call, so the answer must have been given
        // synchronously.
        EXPECT_EQ(answers.results, QList{OpenAppResult::fail}) << "before the call returns";
        EXPECT_EQ(sheet(), nullptr);
    }
    Answers none;
    // A missing address takes the same immediate path as web content.
    service->openAppURL(std::nullopt, true, none.completion());
    EXPECT_EQ(none.results, QList{OpenAppResult::fail});
    EXPECT_TRUE(opener->opened.isEmpty());
}

TEST_F(WorkspaceServiceTest, onlyLowerCaseWebSchemesAreWebContent)
{
    // Asking for translation doesn't let ordinary web addresses through; only the iTunes host gets
    // a store form.
    EXPECT_FALSE(appURLTarget(url("https://a.com"), true));
    // The scheme is compared as written, so upper-case HTTPS passes as an application address and
    // keeps its spelling.
    ASSERT_TRUE(appURLTarget(url("HTTPS://a.com"), false));
    EXPECT_EQ(appURLTarget(url("HTTPS://a.com"), false)->absoluteString(), "HTTPS://a.com");
    EXPECT_EQ(appURLTarget(url("spotify:track:1"), false)->absoluteString(), "spotify:track:1");
}

TEST_F(WorkspaceServiceTest, anItunesLinkIsOfferedInItsStoreFormWhenTranslated)
{
    struct Case {
        const char* url;
        const char* target;
    };
    // Only the scheme changes; host, path and query are kept, as "?mt=8" in the first case shows.
    const Case cases[] = {
        {"https://itunes.apple.com/us/app/id123?mt=8", "itmss://itunes.apple.com/us/app/id123?mt=8"},
        {"http://www.itunes.apple.com/app", "itmss://www.itunes.apple.com/app"},
        {"itms-apps://itunes.apple.com/app", "itmss://itunes.apple.com/app"}, // whatever the scheme
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const std::optional<Url> target = appURLTarget(url(QString::fromLatin1(c.url)), true);
        ASSERT_TRUE(target);
        EXPECT_EQ(target->absoluteString(), QString::fromLatin1(c.target));
    }
    EXPECT_FALSE(appURLTarget(url("https://apple.com/itunes"), true)) << "the host, not the path";

    Answers answers;
    service->openAppURL(url("https://itunes.apple.com/us/app/id123?mt=8"), true, answers.completion());
    QMessageBox* box = waitForSheet();
    ASSERT_TRUE(box);
    // The application is looked up by the translated scheme: "itmss" has App Shop as its default
    // here, while the original "https" has none.
    EXPECT_EQ(box->text(), "This page is trying to open App Shop app");
    EXPECT_EQ(answer(box, "Open App Shop", answers), OpenAppResult::success);
    EXPECT_EQ(opener->opened, QStringList{"itmss://itunes.apple.com/us/app/id123?mt=8"});
}

TEST_F(WorkspaceServiceTest, aKnownApplicationIsNamedInAWindowModalSheet)
{
    struct Case {
        const char* button;
        bool openerAccepts;
        OpenAppResult result;
        bool opened;
    };
    // A refusal differs from a cancel: the opener is asked and says no, so the address is recorded
    // yet the result is fail. Cancel never reaches the opener.
    const Case cases[] = {
        {"Open Courier Mail", true, OpenAppResult::success, true},
        {"Open Courier Mail", false, OpenAppResult::fail, true},
        {"Cancel", true, OpenAppResult::cancel, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.openerAccepts ? ", accepted" : ", refused"));
        opener->accepts = c.openerAccepts;
        opener->opened.clear();
        Answers answers;
        service->openAppURL(url("mailto:someone@example.com?subject=Hi"), true, answers.completion());
        EXPECT_TRUE(answers.results.isEmpty()) << "the user is asked first";

        QMessageBox* box = waitForSheet();
        ASSERT_TRUE(box);
        EXPECT_EQ(box->parentWidget(), window.data());
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        EXPECT_EQ(box->text(), "This page is trying to open Courier Mail app");
        EXPECT_EQ(buttonTitles(box), (QStringList{"Cancel", "Open Courier Mail"}));
        EXPECT_FALSE(box->iconPixmap().isNull()) << "the application's icon";

        EXPECT_EQ(answer(box, c.button, answers), c.result);
        EXPECT_EQ(opener->opened, c.opened ? QStringList{"mailto:someone@example.com?subject=Hi"} : QStringList{});
        // The next round must not start while this sheet is still visible, or waitForSheet would
        // return the old one.
        EXPECT_TRUE(runMainQueueUntil([&] { return sheet() == nullptr; }));
    }
}

// A page's navigation asks which application takes its address: the window never waits for the
// desktop's files while they are read (here a list that blocks its reader, as a hung mount would).
TEST_F(WorkspaceServiceTest, thePagesQuestionDoesNotWaitForTheDesktopsFiles)
{
    const QByteArray list = root.filePath("config/mimeapps.list").toUtf8();
    // The FIFO takes the place of the real list, so the path has to be free first.
    ASSERT_TRUE(QFile::remove(QString::fromUtf8(list)));
    lumivast::test::BlockingFifo fifo(list);
    ASSERT_TRUE(fifo.made());

    Answers answers;
    QElapsedTimer clock;
    clock.start();
    // From here the lookup is stuck on the FIFO until someone writes to it; the call itself must
    // return all the same.
    service->openAppURL(url("mailto:someone@example.com"), true, answers.completion());
    EXPECT_LT(clock.elapsed(), 1000) << "the main thread read the desktop's files";
    {
        // Opening a FIFO for writing waits for a reader, and closing it at the end of the block
        // gives that reader its end of file, so the lookup can finish.
        QFile writer(QString::fromUtf8(list));
        ASSERT_TRUE(writer.open(QIODevice::WriteOnly));
        writer.write("[Default Applications]\nx-scheme-handler/mailto=courier.desktop\n");
    }
    QMessageBox* box = waitForSheet();
    // Released before the assertion, so this still happens when no sheet came and the test stops
    // there.
    fifo.release();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), "This page is trying to open Courier Mail app");
    press(box, "Cancel");
    // Waits for the answer because the pending completion refers to the local above.
    EXPECT_TRUE(runMainQueueUntil([&] { return !answers.results.isEmpty(); }));
}

TEST_F(WorkspaceServiceTest, anUnknownSchemeGetsTheNoApplicationSheet)
{
    struct Case {
        const char* button;
        OpenAppResult result;
    };
    // The desktop refuses what no application handles.
    opener->accepts = false;
    // Open still tries the desktop although no application is known, and the refusal turns into
    // fail; Close doesn't try and gives cancel.
    for (const Case& c : {Case{"Open", OpenAppResult::fail}, Case{"Close", OpenAppResult::cancel}}) {
        SCOPED_TRACE(c.button);
        Answers answers;
        service->openAppURL(url("zzz-unknown://thing/1"), true, answers.completion());
        QMessageBox* box = waitForSheet();
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text(), "This page is trying to open an unknown app \n\nzzz-unknown://thing/1");
        EXPECT_EQ(buttonTitles(box), (QStringList{"Close", "Open"}));
        EXPECT_EQ(answer(box, c.button, answers), c.result);
        EXPECT_TRUE(runMainQueueUntil([&] { return sheet() == nullptr; }));
    }
    // The list is not cleared between the two rounds, so a single entry shows that Close opened
    // nothing.
    EXPECT_EQ(opener->opened, QStringList{"zzz-unknown://thing/1"});
}

TEST_F(WorkspaceServiceTest, withoutAWindowOrAReadableApplicationThereIsNoSheet)
{
    Answers nameless;
    // The scheme "broken" has a default application, but its entry has no name to show, so the
    // request fails instead of falling back to the unknown-app sheet.
    service->openAppURL(url("broken:thing"), true, nameless.completion());
    EXPECT_TRUE(runMainQueueUntil([&] { return !nameless.results.isEmpty(); })) << "the desktop's files are read first";
    // A little more time shows that neither a second answer nor a late sheet follows.
    runMainQueueFor(100);
    EXPECT_EQ(nameless.results, QList{OpenAppResult::fail}) << "an application entry without a name";
    EXPECT_FALSE(sheet());

    // With no window to carry a sheet, known and unknown schemes alike fail before the call
    // returns.
    controller->setWindow(nullptr);
    for (const char* text : {"mailto:a@b.c", "zzz-unknown://x"}) {
        SCOPED_TRACE(text);
        Answers answers;
        service->openAppURL(url(QString::fromLatin1(text)), true, answers.completion());
        EXPECT_EQ(answers.results, QList{OpenAppResult::fail});
    }
}

TEST_F(WorkspaceServiceTest, anAnswerAfterTheServiceIsGoneFails)
{
    // Gone while the sheet is up: at once.
    Answers whileAsking;
    service->openAppURL(url("mailto:a@b.c"), true, whileAsking.completion());
    QMessageBox* box = waitForSheet();
    ASSERT_TRUE(box);
    // The sheet belongs to the window and stays up without the service, so its button can still be
    // pressed and must still give an answer.
    service.reset();
    press(box, "Open Courier Mail");
    EXPECT_EQ(whileAsking.results, QList{OpenAppResult::fail});

    // Gone during the wait after the sheet: Open fails, Cancel still cancels.
    for (const auto& [button, result] : {std::pair{"Open Courier Mail", OpenAppResult::fail},
                                         std::pair{"Cancel", OpenAppResult::cancel}}) {
        SCOPED_TRACE(button);
        // Waits for the sheet of the previous step to go, so the next waitForSheet finds the new
        // one.
        EXPECT_TRUE(runMainQueueUntil([&] { return sheet() == nullptr; }));
        service = std::make_unique<BaseWorkSpaceService>(controller, opener, platform::DefaultApplications(directories));
        Answers answers;
        service->openAppURL(url("mailto:a@b.c"), true, answers.completion());
        QMessageBox* next = waitForSheet();
        ASSERT_TRUE(next);
        press(next, QString::fromLatin1(button));
        // The queue has not run since the click, so the answer is still pending when the service
        // goes. Open can then no longer be carried out and fails, while Cancel needs nothing from
        // the service.
        service.reset();
        EXPECT_TRUE(runMainQueueUntil([&] { return !answers.results.isEmpty(); }));
        EXPECT_EQ(answers.results, QList{result});
    }
    // Covers all three rounds: pressing Open without a service must not launch anything.
    EXPECT_TRUE(opener->opened.isEmpty());
}
