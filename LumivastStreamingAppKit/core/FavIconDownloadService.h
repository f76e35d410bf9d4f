#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Signal.h"

#include <QImage>
#include <QList>

#include <memory>
#include <optional>

namespace lumivast {

// The icons of a web site, as signals. Each observation starts one lookup of its own; ending
// the observation does not stop the lookup, it only drops its result. Results come on a
// background thread (a URL that is no web page fails at once, on the observing thread):
// callers move them to the main queue.
class FavIconDownloadService {
public:
    virtual ~FavIconDownloadService() = default;

    // The icon that suits the size best (in pixels; none: the largest), then completion; or
    // the lookup's failure.
    virtual platform::Signal<QImage> downloadPreferred(const platform::Url& url, std::optional<int> width,
                                                       std::optional<int> height) const = 0;
    // Every icon that could be read, in the page's order, then completion; when none could,
    // the failure "FavIcon Error" code 1.
    virtual platform::Signal<QList<QImage>> downloadAll(const platform::Url& url) const = 0;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, FavIconDownloadService)

} // namespace lumivast
