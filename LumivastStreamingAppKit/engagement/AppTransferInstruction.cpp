#include "LumivastStreamingAppKit/engagement/AppTransferInstruction.h"

namespace lumivast {

QString rawValue(AppTransferInstructionPresentationMode mode)
{
    return mode == AppTransferInstructionPresentationMode::modal ? QStringLiteral("modal") : QStringLiteral("nonModal");
}

std::optional<AppTransferInstructionPresentationMode> appTransferInstructionPresentationMode(const QString& rawValue)
{
    if (rawValue == QLatin1String("modal"))
        return AppTransferInstructionPresentationMode::modal;
    if (rawValue == QLatin1String("nonModal"))
        return AppTransferInstructionPresentationMode::nonModal;
    return std::nullopt;
}

} // namespace lumivast
