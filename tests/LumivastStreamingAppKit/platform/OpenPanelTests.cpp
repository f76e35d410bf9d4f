/*
 * Runs the file panel with a callback answering in the user's place, then checks the returned
 * optional: a file URL for a chosen file, nothing after a rejection. The callback is arranged
 * first, because the call that opens the panel returns only with the answer.
 */
#include "LumivastStreamingAppKit/platform/OpenPanel.h"

#include "support/FileDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

using namespace lumivast;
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
    // Starts as a mode the panel should not have, so the check below fails if the callback never
    // ran.
    QFileDialog::FileMode mode = QFileDialog::Directory;
    whenThePanelShows([&](QFileDialog& panel) {
        mode = panel.fileMode();
        test::chooseFile(panel, film);
    });
    const std::optional<platform::Url> chosen = platform::runSingleFileOpenPanel();
    EXPECT_EQ(mode, QFileDialog::ExistingFile);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, platform::Url::fileUrl(film));
}

TEST_F(OpenPanelTest, aCancelledPanelGivesNothing)
{
    whenThePanelShows([](QFileDialog& panel) { panel.reject(); });
    EXPECT_FALSE(platform::runSingleFileOpenPanel());
}

} // namespace
