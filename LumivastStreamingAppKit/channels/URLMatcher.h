#pragma once

#include "LumivastStreamingAppKit/core/BaseDomain.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"

#include <QList>

namespace lumivast {

// Whether a URL belongs to one of a list of sites, told by base-domain patterns ("hulu.*").
struct URLMatcher {
    QList<BaseDomain> baseDomains;

    // The base domain of the URL's host matches one of the patterns; never for an empty list.
    bool matches(const platform::Url& url) const { return lumivast::matches(baseDomains, url); }
};

} // namespace lumivast
