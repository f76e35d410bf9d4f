#pragma once

#include "LumivastStreamingAppKit/platform/Url.h"

#include <QString>

#include <optional>

namespace lumivast {

// A title found through media discovery, as far as a saved item reads it.
class MediaItem {
public:
    virtual ~MediaItem() = default;

    // "justwatch:///?jw_entity_id=<entity>&identifier=<title id>&mediatype=<type>"
    virtual QString uniqueIdentifier() const = 0;
    // The series title of an episode or season.
    virtual std::optional<QString> showTitle() const = 0;
    virtual QString title() const = 0;
    virtual std::optional<platform::Url> posterURL() const = 0;
};

} // namespace lumivast
