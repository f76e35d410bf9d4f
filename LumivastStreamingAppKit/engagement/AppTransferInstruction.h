#pragma once

#include <QString>

#include <optional>

namespace lumivast {

// How a transfer message is shown: `modal` as a sheet on the browser window, `nonModal` as a
// window of its own.
enum class AppTransferInstructionPresentationMode { modal, nonModal };

// "modal" or "nonModal".
QString rawValue(AppTransferInstructionPresentationMode mode);
// Exactly "modal" or "nonModal"; none for any other text.
std::optional<AppTransferInstructionPresentationMode> appTransferInstructionPresentationMode(const QString& rawValue);

} // namespace lumivast
