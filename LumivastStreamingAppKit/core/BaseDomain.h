#pragma once

#include "LumivastStreamingAppKit/platform/desktop/Url.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace lumivast {

// The labels two base domains are compared by. The catalogue's provider codes look at the last
// two alone, so to them "m.site.example" is "site.example".
enum class BaseDomainLabels { all, lastTwo };

// A host split at its dots: the last label, the label before it and the chain of labels
// before the last one. A plain split: it knows nothing of multi-label public suffixes (see
// PublicSuffix for that). In a pattern, "*" as top-level domain or first subdomain is a
// wildcard: "hulu.*" stands for hulu under any top-level domain.
struct BaseDomain {
    QString topLevelDomain;
    std::optional<QString> firstSubdomain;
    // Right to left, from the first subdomain, without a leading "www…" label (which is
    // kept only when it is itself the first subdomain).
    QStringList subdomains;

    // Nothing for an absent host; an empty text is one empty label. The labels are kept in lower
    // case: a host names the same place whatever its case.
    static std::optional<BaseDomain> fromHost(const std::optional<QString>& host);

    // Called on a host's base domain with a pattern; the lower-case labels compare exactly.
    // Symmetric: either top-level label "*" compares the first subdomains alone (two absent ones
    // are equal); else either first subdomain "*" compares the top-level labels alone.
    bool matches(const BaseDomain& pattern, BaseDomainLabels compared = BaseDomainLabels::all) const;

    bool operator==(const BaseDomain&) const = default;
};

// Whether the base domain of the URL's host matches one of the patterns.
bool matches(const QList<BaseDomain>& patterns, const platform::Url& url);

// Whether both hosts have the same base domain (so "www.a.com" and "a.com" do); ignoring the
// top-level domain compares only the first subdomains. False when either has no host.
bool sharesBaseDomain(const platform::Url& url, const platform::Url& other, bool ignoringTLD,
                      BaseDomainLabels compared = BaseDomainLabels::all);

} // namespace lumivast
