#pragma once

#include "LumivastStreamingAppKit/platform/Url.h"

#include <QString>

#include <optional>

namespace lumivast::tavrin {

// The last two labels of a host, which is all the catalogue's provider matching looks at. Not
// core's BaseDomain (which keeps the labels further left): the two are never converted.
struct BaseDomain {
    QString topLevelDomain;               // the last label, or "*" in a pattern
    std::optional<QString> firstSubdomain; // the label before it; none for a one-label host

    // None for no host. The host is split at "." in lower case, empty labels kept, so "" is one
    // empty label and "a..example" gives "" and "example". Patterns are written as hosts:
    // "site.*" is the name label "site" under any top-level label.
    static std::optional<BaseDomain> fromHost(const std::optional<QString>& host);

    // Symmetric and exact on the lower-case labels: either top-level label "*" compares the name labels
    // alone (two absent ones are equal); else either name label "*" compares the top-level labels
    // alone; else both must be equal.
    bool matches(const BaseDomain& other) const;

    bool operator==(const BaseDomain&) const = default;
};

// Whether the other URL's host and this one's match; ignoring the top-level domain, whether
// their name labels are equal ("m.site.example" and "site.test" do). False when either has no host.
bool sharesBaseDomain(const platform::Url& url, const platform::Url& other, bool ignoringTLD);

} // namespace lumivast::tavrin
