#pragma once

#include "LumivastStreamingAppKit/platform/desktop/Url.h"

#include <variant>

namespace lumivast {

// What a web page loads first: a local file or a web site.
class StartURL {
public:
    struct Local {
        platform::Url url;
        bool operator==(const Local&) const = default;
    };
    struct Site {
        platform::Url url;
        bool operator==(const Site&) const = default;
    };

    static StartURL local(platform::Url url) { return StartURL(Local{std::move(url)}); }
    static StartURL site(platform::Url url) { return StartURL(Site{std::move(url)}); }

    bool isLocal() const { return std::holds_alternative<Local>(m_value); }
    bool isSite() const { return std::holds_alternative<Site>(m_value); }
    const platform::Url& url() const
    {
        return isLocal() ? std::get<Local>(m_value).url : std::get<Site>(m_value).url;
    }

    // Same case and equal URLs.
    bool operator==(const StartURL&) const = default;

private:
    explicit StartURL(std::variant<Local, Site> value) : m_value(std::move(value)) {}
    std::variant<Local, Site> m_value;
};

} // namespace lumivast
