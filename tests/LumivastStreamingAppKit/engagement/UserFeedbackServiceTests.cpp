/*
 * Puts the real feedback question on screen, answers it by click, key press or closing, and looks
 * at what stays behind. An answer can leave an opinion and a postponement date in the usage trace,
 * a mail with the recording opener and a call of the completion. The tests find the box among Qt's
 * top-level widgets, and askAndAnswer() runs the main queue after the answer, so results are read
 * once queued work is done. The trace and the opener are shared through the fixture, which is why
 * the table test resets both before each row.
 */
#include "LumivastStreamingAppKit/engagement/UserFeedbackService.h"

#include "../lifecycle/AppCoordinatorFixture.h"

#include "LumivastStreamingAppKit/platform/process/Bundle.h"

#include "support/RecordingAppCoordinator.h"
#include "support/TestArtifacts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace lumivast;

namespace {

// Hidden boxes are passed over, so one that was answered but not yet deleted counts as gone. Null
// means that no box is on screen.
QMessageBox* shownMessageBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}

// The service over the application's coordinator with one main window on screen, the usage
// trace in the fixture's defaults and the mails handed to the fixture's recording opener.
class UserFeedbackServiceTest : public test::AppCoordinatorFixture {
protected:
    void SetUp() override
    {
        AppCoordinatorFixture::SetUp();
        makeApp();
        service = std::make_shared<BaseUserFeedbackService>(appTrace, container->require<AppProperties>(), app);
    }

    void TearDown() override
    {
        // A test that leaves its question unanswered, or stops halfway, still has the box up;
        // closing it here keeps the next test's shownMessageBox() from finding it.
        if (QMessageBox* box = shownMessageBox())
            box->close();
        service.reset();
        AppCoordinatorFixture::TearDown();
    }

    // Asks, then answers with `answer` once the box is up; the box it was.
    void askAndAnswer(const std::function<void(QMessageBox&)>& answer)
    {
        service->askForOpinion([this] { ++completions; });
        QMessageBox* box = shownMessageBox();
        // A failed ASSERT returns from this helper alone, so the calling test goes on to its own
        // expectations without an answer having been given.
        ASSERT_TRUE(box);
        EXPECT_EQ(completions, 0);
        answer(*box);
        test::runMainQueue();
    }

    // The index follows the order the first test pins down: 0 is happy, 1 reports an issue, 2 asks
    // later.
    static QAbstractButton* button(QMessageBox& box, int index) { return box.buttons().at(index); }

    // Reads the raw text from the trace instead of the enum, so the stored spelling is compared
    // too. A value missing at either level gives an empty string.
    QString storedOpinion() const
    {
        return appTrace->traceDescription().value("historyState").toMap().value("opinionOnCurrentVersion").toString();
    }

    std::shared_ptr<BaseUserFeedbackService> service;
    int completions = 0;
};

} // namespace

TEST_F(UserFeedbackServiceTest, theQuestionIsAWarningWithThreeAnswersOverTheMainWindow)
{
    const auto window = openLoadedWindow();
    service->askForOpinion({});
    QMessageBox* box = shownMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_EQ(box->text(), "Are you happy with " + platform::Bundle::main().name() + "?");
    EXPECT_EQ(box->informativeText(),
              QString::fromUtf8("Your feedback is important to us. Feel free to reach out to the team anytime, via the "
                                "\u00ABHelp\u00BB menu.\n"));
    QStringList titles;
    for (QAbstractButton* answer : box->buttons())
        titles << answer->text();
    EXPECT_EQ(titles, (QStringList{QString::fromUtf8("\U0001F917 I'm Happy"), QString::fromUtf8("\U0001F914 Report and Issue"),
                                   "Ask me Later"}));
    // Being the default is what makes Return count as the happy answer in the table below.
    EXPECT_EQ(box->defaultButton(), box->buttons().front());
    // Over the main window, which it blocks; the program goes on meanwhile.
    EXPECT_EQ(box->parentWidget(), windowOf(*window));
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    box->grab().save(test::testArtifactsFolder("engagement") + "/opinionPrompt.png");
}

TEST_F(UserFeedbackServiceTest, eachAnswerStoresItsOpinionAndDateOpensItsMailAndCompletesOnce)
{
    // 7 days of 86,400 seconds; the year below is 365 such days.
    constexpr qint64 week = 604'800;
    constexpr qint64 year = 31'536'000;
    const auto window = openLoadedWindow();
    const struct {
        const char* name;
        std::function<void(QMessageBox&)> answer;
        QString opinion; // "hasSomeIdea" is the one stored before: unchanged
        qint64 postponed;
        bool mail;
    } rows[] = {
        {"I'm Happy", [](QMessageBox& box) { button(box, 0)->click(); }, "isHappy", year, false},
        {"Report and Issue", [](QMessageBox& box) { button(box, 1)->click(); }, "hasSomeProblem", year, true},
        {"Ask me Later", [](QMessageBox& box) { button(box, 2)->click(); }, "hasSomeIdea", week, false},
        {"Return", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }, "isHappy", year, false},
        {"Escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, "hasSomeIdea", week, false},
        {"closing the box", [](QMessageBox& box) { box.close(); }, "hasSomeIdea", week, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Stored anew for each row: the postponing rows expect exactly this value to survive, and
        // no row can pass on what the one before it left.
        appTrace->setTraceValue(QStringLiteral("hasSomeIdea"), "opinionOnCurrentVersion");
        opener->opened.clear();
        completions = 0;
        QDateTime answered;
        askAndAnswer([&](QMessageBox& box) {
            // Taken right before the answer, not before the question, so the time spent showing
            // the box does not count against the tolerance below.
            answered = QDateTime::currentDateTimeUtc();
            row.answer(box);
        });
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(shownMessageBox(), nullptr);
        EXPECT_EQ(storedOpinion(), row.opinion);
        const std::optional<QDateTime> next = appTrace->dontAskForOpinionBeforeDate();
        ASSERT_TRUE(next);
        // The service reads the clock a moment after the test does, so one second either way is
        // allowed around the answer time plus the row's delay.
        EXPECT_LE(std::abs(answered.addSecs(row.postponed).secsTo(*next)), 1);
        if (row.mail) {
            ASSERT_EQ(opener->opened.size(), 1);
            EXPECT_TRUE(opener->opened.front().startsWith("mailto:feedback@lumivast.test?subject=Issue%20-%20"))
                << opener->opened.front().toStdString();
            EXPECT_TRUE(opener->opened.front().contains("O")) << opener->opened.front().toStdString();
        } else {
            EXPECT_TRUE(opener->opened.isEmpty());
        }
    }
}

TEST_F(UserFeedbackServiceTest, withoutAMainWindowTheIssueIsStoredButNoMailOpens)
{
    // This service gets a separate coordinator and no window is opened, but it writes to the same
    // trace and the mails would still reach the fixture's opener.
    auto coordinator = std::make_shared<test::RecordingAppCoordinator>();
    service = std::make_shared<BaseUserFeedbackService>(appTrace, container->require<AppProperties>(), coordinator);
    askAndAnswer([](QMessageBox& box) { button(box, 1)->click(); });
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(appTrace->opinionOnCurrentVersion(), UserOpinion::hasSomeProblem);
    EXPECT_TRUE(appTrace->dontAskForOpinionBeforeDate());
    EXPECT_TRUE(opener->opened.isEmpty());
}

TEST_F(UserFeedbackServiceTest, anAnswerAfterTheServiceWentStillCompletes)
{
    askAndAnswer([this](QMessageBox& box) {
        // Drops the fixture's reference while the box is still up, so the click arrives after the
        // service was let go.
        service.reset();
        button(box, 0)->click();
    });
    EXPECT_EQ(completions, 1);
    // The completion outlives the service but the storing does not: the trace holds no opinion
    // although the happy button was clicked.
    EXPECT_FALSE(appTrace->opinionOnCurrentVersion());
}
