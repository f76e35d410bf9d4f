#pragma once

#include "LumivastStreamingAppKit/core/SiteIdentifier.h"

#include <QString>

#include <optional>

namespace lumivast {

// The host pattern SiteIdentifier::fromHost() recognises the site by ("netflix.com", "hulu.*"),
// for other tables of sites to agree with it; none for the sites no host gives (the home page).
std::optional<QString> siteHostPattern(SiteIdentifier::Site site);

} // namespace lumivast
