/*
 * Runs a file dialog to its end and turns the first selected path into a file URL. An accepted
 * dialog without a path gives the same result as a cancelled one.
 */
#include "LumivastStreamingAppKit/platform/OpenPanel.h"

#include <QFileDialog>

namespace lumivast::platform {

std::optional<Url> runSingleFileOpenPanel(QWidget* parent)
{
    QFileDialog panel(parent);
    panel.setFileMode(QFileDialog::ExistingFile);
    panel.setAcceptMode(QFileDialog::AcceptOpen);
    panel.setOption(QFileDialog::ReadOnly, true); // no new folders
    if (panel.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = panel.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty())
        return std::nullopt;
    return Url::fileUrl(files.first());
}

} // namespace lumivast::platform
