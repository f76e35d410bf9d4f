#pragma once

#include <QString>

#include <optional>

namespace lumivast {

// A host as the public-suffix list sees it: "www.example.co.uk" has the public suffix "co.uk"
// and the registrable domain "example.co.uk"; "co.uk" has no registrable domain.
struct ParsedHost {
    QString host; // lower-cased
    std::optional<QString> publicSuffix;
    std::optional<QString> registrableDomain;

    // The same registrable domain, or, where neither host has one (an IP address, "localhost",
    // a bare suffix), the same host: two IP addresses are never one site for lacking a domain.
    bool isSameSite(const ParsedHost& other) const
    {
        if (registrableDomain != other.registrableDomain)
            return false;
        return registrableDomain || host == other.host;
    }

    bool operator==(const ParsedHost&) const = default;
};

// The public-suffix list (libpsl, with the list it ships). Safe to call from any thread.
class PublicSuffix {
public:
    // Nothing for an empty host, a host with an empty label or blanks, or when the list
    // cannot be loaded. An IP literal (v4 or v6, bracketed or not) parses, with neither
    // suffix nor registrable domain. One trailing dot (the fully qualified form) is dropped.
    static std::optional<ParsedHost> parse(const QString& host);

    static std::optional<QString> registrableDomain(const QString& host);
    static std::optional<QString> publicSuffix(const QString& host);
};

} // namespace lumivast
