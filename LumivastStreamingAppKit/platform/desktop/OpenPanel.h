#pragma once

#include "LumivastStreamingAppKit/platform/desktop/Url.h"

#include <QList>
#include <QString>

#include <optional>

class QWidget;

namespace lumivast::platform {

// Asks the user for one existing file of any type (no folders, no new folders) in a modal file
// dialog; the file's URL, or none when the dialog was cancelled.
std::optional<Url> runSingleFileOpenPanel(QWidget* parent = nullptr);

// Asks the user for one existing folder (no files) in a modal folder dialog titled `message`,
// whose accepting button reads `prompt`; the chosen folders' URLs (ending in "/"), none when
// the dialog was cancelled.
QList<Url> runFolderOpenPanel(QWidget* parent, const QString& message, const QString& prompt);

} // namespace lumivast::platform
