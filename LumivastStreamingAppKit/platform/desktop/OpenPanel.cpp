/*
 * Runs Qt's file dialogs modally and turns the accepted paths into file URLs, with an empty result
 * when the user cancels.
 */
#include "LumivastStreamingAppKit/platform/desktop/OpenPanel.h"

#include <QFileDialog>

namespace lumivast::platform {

std::optional<Url> runSingleFileOpenPanel(QWidget* parent)
{
    QFileDialog panel(parent);
    // This mode allows a single selection, so the first selected path below is the whole answer.
    panel.setFileMode(QFileDialog::ExistingFile);
    panel.setAcceptMode(QFileDialog::AcceptOpen);
    panel.setOption(QFileDialog::ReadOnly, true); // no new folders
    // exec() blocks the caller until the dialog closes, but events are still processed meanwhile.
    if (panel.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = panel.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty())
        return std::nullopt;
    return Url::fileUrl(files.first());
}

QList<Url> runFolderOpenPanel(QWidget* parent, const QString& message, const QString& prompt)
{
    QFileDialog panel(parent, message);
    panel.setFileMode(QFileDialog::Directory);
    panel.setAcceptMode(QFileDialog::AcceptOpen);
    panel.setOption(QFileDialog::ShowDirsOnly, true);
    panel.setLabelText(QFileDialog::Accept, prompt);
    if (panel.exec() != QDialog::Accepted)
        return {};
    QList<Url> folders;
    for (const QString& folder : panel.selectedFiles()) {
        // An empty path is skipped, so the result can be empty even after the dialog was accepted.
        if (!folder.isEmpty())
            folders << Url::fileUrl(folder, true);
    }
    return folders;
}

} // namespace lumivast::platform
