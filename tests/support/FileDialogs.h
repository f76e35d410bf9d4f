#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

namespace lumivast::test {

// Every file dialog on screen. Looked for among the top-level widgets rather than taken from
// QApplication::activeModalWidget(), which names whichever modal window is on top.
inline QList<QFileDialog*> openFileDialogs()
{
    QList<QFileDialog*> open;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* panel = qobject_cast<QFileDialog*>(widget); panel && panel->isVisible())
            open << panel;
    }
    return open;
}

// Chooses `path` in the dialog as a user does: goes to its folder and types its name into the
// name field. QFileDialog::selectFile() leaves the name field as it is while the field has the
// focus, which it takes once the dialog's window is active; accepting would then only open the
// folder, and the dialog would stay.
inline void chooseFile(QFileDialog& panel, const QString& path)
{
    const QFileInfo file(path);
    panel.setDirectory(file.absolutePath());
    panel.selectFile(path);
    if (auto* name = panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->setText(file.fileName());
    EXPECT_EQ(panel.selectedFiles(), QStringList{QDir::cleanPath(file.absoluteFilePath())});
}

// Watches, while it lives, for the next file dialog and hands it to the answer once. A modal
// dialog runs an event loop of its own until it is answered, so a dialog left open would run
// the test for ever: should none show within the patience, or the one answered still be open
// that long after its answer, the test fails and every open dialog is rejected. A watch
// that ends without having seen a dialog fails the test too.
class FileDialogWatch {
public:
    FileDialogWatch(std::function<void(QFileDialog&)> answer, int patienceMs)
        : m_answer(std::move(answer)), m_patienceMs(patienceMs)
    {
        m_clock.start();
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
        m_timer.start();
    }

    ~FileDialogWatch()
    {
        if (!m_failed && !m_answered)
            ADD_FAILURE() << "no file dialog showed";
    }

    FileDialogWatch(const FileDialogWatch&) = delete;
    FileDialogWatch& operator=(const FileDialogWatch&) = delete;

private:
    void look()
    {
        if (m_failed) {
            rejectOpenDialogs(); // one that shows after the watch gave up, too
            return;
        }
        if (!m_answered) {
            const QList<QFileDialog*> open = openFileDialogs();
            if (open.isEmpty()) {
                if (m_clock.elapsed() > m_patienceMs)
                    giveUp("no file dialog showed");
                return;
            }
            m_answered = true;
            m_panel = open.first();
            m_clock.restart();
            m_answer(*m_panel);
        }
        if (!m_panel || !m_panel->isVisible())
            m_timer.stop();
        else if (m_clock.elapsed() > m_patienceMs)
            giveUp("the file dialog was still open after its answer");
    }

    // Keeps watching: every dialog is cancelled for as long as the watch lives.
    void giveUp(const std::string& what)
    {
        m_failed = true;
        ADD_FAILURE() << what << " within " << m_patienceMs << " ms; every open dialog is cancelled";
        rejectOpenDialogs();
    }

    // A message box the answer brought up included.
    static void rejectOpenDialogs()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
                dialog->reject();
        }
    }

    std::function<void(QFileDialog&)> m_answer;
    const int m_patienceMs;
    QElapsedTimer m_clock;
    QTimer m_timer;
    QPointer<QFileDialog> m_panel;
    bool m_answered = false;
    bool m_failed = false;
};

// Keep the watch until the code under test has run its dialog.
[[nodiscard]] inline std::unique_ptr<FileDialogWatch> whenThePanelShows(std::function<void(QFileDialog&)> answer,
                                                                        int patienceMs = 20000)
{
    return std::make_unique<FileDialogWatch>(std::move(answer), patienceMs);
}

} // namespace lumivast::test
