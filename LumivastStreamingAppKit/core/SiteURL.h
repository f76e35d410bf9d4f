#pragma once

#include "LumivastStreamingAppKit/platform/desktop/Url.h"
#include "LumivastStreamingAppKit/platform/process/Bundle.h"

#include <QString>

#include <optional>

namespace lumivast {

// Where regional site addresses are read: the "SiteURL" strings table of the language folder
// that the user's region selects. Read anew on every lookup, so a region change applies at once.
struct SiteURLLocalization {
    QString regionCode; // empty counts as "US"
    platform::Bundle bundle;

    // The system's region and the application package.
    static SiteURLLocalization current();
};

// The language folder of a two-letter region code: "US" "en-US", "DE" "de", "GB" "en-GB", ...;
// "en" for any other text (exact, case-sensitive).
QString localeIdentifierForRegion(const QString& regionCode);

// The "SiteURL" text for a key: from the region's language folder, or from the package's own
// table when the package has no such folder; the key itself when the table lacks it.
QString localizedSiteURLText(const QString& key,
                             const SiteURLLocalization& localization = SiteURLLocalization::current());
// The text above as a URL; a missing key gives the relative URL of the key. Nothing when the
// text forms no URL.
std::optional<platform::Url> localizedSiteURL(const QString& key,
                                              const SiteURLLocalization& localization = SiteURLLocalization::current());

} // namespace lumivast
