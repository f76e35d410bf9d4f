#pragma once

#include "LumivastStreamingAppKit/platform/Url.h"

#include <optional>

class QWidget;

namespace lumivast::platform {

// Asks the user for one existing file of any type (no folders, no new folders) in a modal file
// dialog; the file's URL, or none when the dialog was cancelled.
std::optional<Url> runSingleFileOpenPanel(QWidget* parent = nullptr);

} // namespace lumivast::platform
