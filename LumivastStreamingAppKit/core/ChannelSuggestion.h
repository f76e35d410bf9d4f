#pragma once

#include "LumivastStreamingAppKit/platform/desktop/Url.h"

#include <QString>
#include <QStringList>

namespace lumivast {

// Where a suggestion's icon comes from; its one kind names an image asset of the package.
struct ChannelSuggestionImageType {
    static ChannelSuggestionImageType local(QString name) { return {std::move(name)}; }
    QString localName;
    bool operator==(const ChannelSuggestionImageType&) const = default;
};

// A streaming site proposed when the user creates a channel. Equal when every field is,
// the tokens in the same order.
struct ChannelSuggestion {
    QString title;
    platform::Url url;
    ChannelSuggestionImageType iconImage;
    QStringList tokens; // search words
    bool operator==(const ChannelSuggestion&) const = default;
};

} // namespace lumivast
