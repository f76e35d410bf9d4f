/*
 * Drives the rating prompt by real button clicks and checks which URL reaches the recording
 * opener. The outcome of the rate button depends on whether a main window is open: with one, the
 * store review page is opened; without one, nothing is. Either button closes the dialog.
 */
#include "LumivastStreamingAppKit/engagement/RatingPromptDialog.h"

#include "../lifecycle/AppCoordinatorFixture.h"

#include "support/ScopedEnvironment.h"
#include "support/TestArtifacts.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QPushButton>
#include <QTest>

using namespace lumivast;

namespace {

// The program's rating prompt over the application's coordinator and its main windows, whose
// workspace services hand URLs to the fixture's recording opener.
class RatingPromptDialogTest : public test::AppCoordinatorFixture {
protected:
    void SetUp() override
    {
        AppCoordinatorFixture::SetUp();
        makeApp();
        // The lambda reads app when AppCoordinator is resolved, not when it is defined.
        container->containerScope()->define<AppCoordinator>([this](di::Resolver&) { return app; });
    }

    static QPushButton* button(QDialog* dialog, const char* name) { return dialog->findChild<QPushButton*>(name); }

    test::ScopedEnvironment storeHost{"LUMIVAST_STORE_HOST", "store.lumivast.test"};
    // Member initializers run before SetUp, so the prompt exists before the coordinator is
    // registered and must not need it while being constructed. The store host above is likewise
    // set before makeApp runs.
    std::shared_ptr<RatingPromptDialog> prompt = std::make_shared<RatingPromptDialog>(container);
};

} // namespace

TEST_F(RatingPromptDialogTest, rateOpensTheStoreReviewPageThroughTheMainWindowAndCloses)
{
    openLoadedWindow();
    prompt->requestReview();
    // QPointer turns null once the dialog is destroyed, so it can be checked after the click.
    QPointer<QDialog> dialog = prompt->dialog();
    ASSERT_TRUE(dialog && dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), "Rate Lumivast Streaming");
    EXPECT_FALSE(dialog->isModal());
    EXPECT_LT(dialog->palette().color(QPalette::Window).lightness(), 80) << "dark, as the program's other windows";
    dialog->grab().save(test::testArtifactsFolder("engagement") + "/ratingPrompt.png");
    // A second request brings the same one forward.
    prompt->requestReview();
    EXPECT_EQ(prompt->dialog(), dialog.data());

    QTest::mouseClick(button(dialog, "rateButton"), Qt::LeftButton);
    EXPECT_EQ(opener->opened, QStringList{container->require<AppProperties>()->appStoreReviewURL()->absoluteString()});
    // Shows that the host from the environment variable really ended up in the review URL.
    EXPECT_TRUE(opener->opened.front().startsWith("https://store.lumivast.test/")) << opener->opened.front().toStdString();
    EXPECT_TRUE(test::deletedLater(dialog));
    EXPECT_EQ(prompt->dialog(), nullptr);
}

TEST_F(RatingPromptDialogTest, notNowOnlyClosesAndRateWithoutAMainWindowOpensNothing)
{
    prompt->requestReview();
    QPointer<QDialog> dialog = prompt->dialog();
    ASSERT_TRUE(dialog);
    QTest::mouseClick(button(dialog, "notNowButton"), Qt::LeftButton);
    EXPECT_TRUE(test::deletedLater(dialog));

    // After closing, a new request has to produce a dialog again. No main window was opened in
    // this test, so the click has nothing to open the page through.
    prompt->requestReview();
    dialog = prompt->dialog();
    QTest::mouseClick(button(dialog, "rateButton"), Qt::LeftButton);
    EXPECT_TRUE(opener->opened.isEmpty());
    EXPECT_TRUE(test::deletedLater(dialog));
}
