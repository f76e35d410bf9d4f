/*
 * Reduces hosts to their last two labels and compares them by handing both the splitting and the
 * matching to core's type, so the two sets of rules cannot drift apart.
 */
#include "LumivastStreamingAppKit/discovery/content-client/BaseDomain.h"

#include "LumivastStreamingAppKit/core/BaseDomain.h"

namespace lumivast::tavrin {

namespace {

// Core's matching rules are these ones for a domain without further labels.
lumivast::BaseDomain twoLabels(const BaseDomain& domain)
{
    return lumivast::BaseDomain{domain.topLevelDomain, domain.firstSubdomain, {}};
}

} // namespace

std::optional<BaseDomain> BaseDomain::fromHost(const std::optional<QString>& host)
{
    const std::optional<lumivast::BaseDomain> domain = lumivast::BaseDomain::fromHost(host);
    if (!domain)
        return std::nullopt;
    // Labels further left are dropped here: "a.b.site.example" keeps only "example" and "site".
    return BaseDomain{domain->topLevelDomain, domain->firstSubdomain};
}

bool BaseDomain::matches(const BaseDomain& other) const
{
    return twoLabels(*this).matches(twoLabels(other));
}

bool sharesBaseDomain(const platform::Url& url, const platform::Url& other, bool ignoringTLD)
{
    std::optional<BaseDomain> otherDomain = BaseDomain::fromHost(other.host());
    if (!otherDomain)
        return false;
    const std::optional<BaseDomain> domain = BaseDomain::fromHost(url.host());
    if (!domain)
        return false;
    // A wildcard on one side is enough, since either one makes matches() compare the name labels
    // alone. Two one-label hosts have no name label and therefore match here.
    if (ignoringTLD)
        otherDomain->topLevelDomain = QStringLiteral("*");
    return domain->matches(*otherDomain);
}

} // namespace lumivast::tavrin
