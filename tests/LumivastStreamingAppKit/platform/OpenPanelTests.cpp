#include "LumivastStreamingAppKit/platform/OpenPanel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

using namespace lumivast;

namespace {

// Waits for the modal file dialog, hands it to `answer`, and gives up after a while so that a
// dialog that never shows cannot hang the test.
void whenThePanelShows(std::function<void(QFileDialog&)> answer)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer = std::move(answer), attempts = 0]() mutable {
        auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (panel || ++attempts > 500) {
            timer->stop();
            timer->deleteLater();
        }
        if (panel)
            answer(*panel);
    });
    timer->start();
}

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
    whenThePanelShows([&](QFileDialog& panel) {
        mode = panel.fileMode();
        panel.setDirectory(folder.path());
        panel.selectFile(film);
        static_cast<QDialog&>(panel).accept();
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
