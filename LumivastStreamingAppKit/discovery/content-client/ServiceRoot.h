#pragma once

#include "LumivastStreamingAppKit/platform/desktop/Url.h"

#include <QString>

#include <optional>

namespace lumivast::tavrin {

// Where an outside service of the catalogue is reached: scheme, host and port, taken from a
// setting such as "https://images.example.com" or "http://127.0.0.1:8080". Addresses on it are
// built from parts, so nothing an answer puts into a path can change the host.
class ServiceRoot {
public:
    // An http or https URL with a host ("https://" is assumed for a bare host); what follows the
    // port is ignored. None for anything else.
    static std::optional<ServiceRoot> fromString(const QString& setting);
    // The setting in the environment variable, else the fallback (a documented placeholder).
    static std::optional<ServiceRoot> fromSetting(const char* variable, const QString& fallback);

    // "https://host" or "http://host:port", no final "/".
    QString text() const;
    // The root followed by a path that is already percent-encoded and empty or starting with
    // "/". None for another path.
    std::optional<platform::Url> url(const QString& encodedPath) const;

    bool operator==(const ServiceRoot&) const = default;

private:
    ServiceRoot(QString scheme, QString host, std::optional<int> port)
        : m_scheme(std::move(scheme)), m_host(std::move(host)), m_port(port)
    {
    }

    QString m_scheme;
    QString m_host;
    std::optional<int> m_port;
};


// Outside text as one segment of an address's path: "/", "?", "#" and whatever else a path may
// not hold are percent-encoded, so the text cannot end the segment, the path or the address.
// None for "." and "..": the URL loader resolves them, escaped or not, and they would climb.
std::optional<QString> percentEncodedPathSegment(const QString& text);

} // namespace lumivast::tavrin
