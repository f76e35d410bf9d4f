#include "LumivastStreamingAppKit/platform/desktop/OpenPanel.h"

#include "support/FileDialogs.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

using namespace lumivast;
using test::chooseFile;
using test::whenThePanelShows;

namespace {

struct OpenPanelTest : testing::Test {
    QTemporaryDir folder;
    QString film = folder.filePath("Holiday Film.mkv");

    void SetUp() override
    {
        QFile file(film);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
};

TEST_F(OpenPanelTest, asksForOneExistingFileAndGivesItsURL)
{
    QFileDialog::FileMode mode = QFileDialog::Directory;
    const auto watch = whenThePanelShows([&](QFileDialog& panel) {
        mode = panel.fileMode();
        chooseFile(panel, film);
        static_cast<QDialog&>(panel).accept();
    });
    const std::optional<platform::Url> chosen = platform::runSingleFileOpenPanel();
    EXPECT_EQ(mode, QFileDialog::ExistingFile);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, platform::Url::fileUrl(film));
}

TEST_F(OpenPanelTest, aCancelledPanelGivesNothing)
{
    const auto watch = whenThePanelShows([](QFileDialog& panel) { panel.reject(); });
    EXPECT_FALSE(platform::runSingleFileOpenPanel());
}

// The tests' own watch: a dialog its answer leaves open is cancelled, and the test fails rather
// than waiting in the dialog for ever.
TEST_F(OpenPanelTest, aDialogLeftOpenByItsAnswerIsCancelledAndFailsTheTest)
{
    EXPECT_NONFATAL_FAILURE(
        {
            const auto watch = whenThePanelShows([](QFileDialog&) {}, 300);
            EXPECT_FALSE(platform::runSingleFileOpenPanel());
        },
        "the file dialog was still open after its answer");
    EXPECT_TRUE(test::openFileDialogs().isEmpty());
    EXPECT_NONFATAL_FAILURE({ const auto watch = whenThePanelShows([](QFileDialog&) {}, 300); }, "no file dialog showed");
}

} // namespace
