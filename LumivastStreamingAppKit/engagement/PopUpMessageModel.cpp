/*
 * Hands out a pop-up's image and link addresses only if isWebAddress() accepts them, and gives a
 * null picture when the bundle has no placeholder.
 */
#include "LumivastStreamingAppKit/engagement/PopUpMessageModel.h"

#include "LumivastStreamingAppKit/platform/process/Bundle.h"

namespace lumivast {

std::optional<QUrl> PopUpMessageViewModel::imageRequestUrl() const
{
    // Presence is tested first: the optional may be dereferenced only when it holds an address.
    if (!model.imageUrl || !model.imageUrl->isWebAddress())
        return std::nullopt;
    return model.imageUrl->toQUrl();
}

std::optional<platform::Url> PopUpMessageViewModel::openableLinkUrl() const
{
    if (!model.linkUrl.isWebAddress())
        return std::nullopt;
    return model.linkUrl;
}

QImage PopUpMessageViewModel::placeholderImage()
{
    return platform::Bundle::main().image(QStringLiteral("popUpMessageImage")).value_or(QImage());
}

} // namespace lumivast
