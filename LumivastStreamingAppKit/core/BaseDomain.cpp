/*
 * Splits hosts into lower-case labels and compares them, either with a list of patterns or with
 * another URL's host. Both free functions turn URLs into BaseDomain values through fromHost and
 * leave the decision to the member matches, so the wildcard rules live in one place. A URL without
 * a host matches nothing.
 */
#include "LumivastStreamingAppKit/core/BaseDomain.h"

namespace lumivast {

namespace {

const QString kWildcard = QStringLiteral("*");

bool isWildcard(const std::optional<QString>& label)
{
    return label && *label == kWildcard;
}

} // namespace

std::optional<BaseDomain> BaseDomain::fromHost(const std::optional<QString>& host)
{
    if (!host)
        return std::nullopt;
    // Hosts name the same place whatever their case.
    const QStringList labels = host->toLower().split(u'.');
    const qsizetype count = labels.size();
    if (count == 1)
        return BaseDomain{labels.front(), std::nullopt, {}};

    BaseDomain domain{labels.back(), labels.at(count - 2), {}};
    const qsizetype last = labels.front().startsWith(QLatin1String("www")) ? 1 : 0;
    domain.subdomains << labels.at(count - 2);
    for (qsizetype i = count - 3; i >= last; --i)
        domain.subdomains << labels.at(i);
    return domain;
}

bool BaseDomain::matches(const BaseDomain& pattern, BaseDomainLabels compared) const
{
    // The wildcard cases come first because they ignore the subdomain chain, which a pattern such
    // as "hulu.*" need not fill in.
    if (topLevelDomain == kWildcard || pattern.topLevelDomain == kWildcard)
        return firstSubdomain == pattern.firstSubdomain;
    if (isWildcard(firstSubdomain) || isWildcard(pattern.firstSubdomain))
        return topLevelDomain == pattern.topLevelDomain;
    if (compared == BaseDomainLabels::lastTwo)
        return topLevelDomain == pattern.topLevelDomain && firstSubdomain == pattern.firstSubdomain;
    // Includes the whole chain: "m.site.example" differs from "site.example" here, but equals it
    // under lastTwo.
    return *this == pattern;
}

bool matches(const QList<BaseDomain>& patterns, const platform::Url& url)
{
    const std::optional<BaseDomain> domain = BaseDomain::fromHost(url.host());
    if (!domain)
        return false;
    for (const BaseDomain& pattern : patterns) {
        if (domain->matches(pattern))
            return true;
    }
    return false;
}

bool sharesBaseDomain(const platform::Url& url, const platform::Url& other, bool ignoringTLD, BaseDomainLabels compared)
{
    const std::optional<BaseDomain> otherDomain = BaseDomain::fromHost(other.host());
    if (!otherDomain)
        return false;
    const std::optional<BaseDomain> domain = BaseDomain::fromHost(url.host());
    if (!domain)
        return false;
    // The wildcard settles the comparison on first subdomains, so `compared` has no effect here.
    if (ignoringTLD)
        return domain->matches(BaseDomain{kWildcard, otherDomain->firstSubdomain, {}});
    return domain->matches(*otherDomain, compared);
}

} // namespace lumivast
