#pragma once

#include "LumivastStreamingAppKit/core/SiteIdentifier.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QUuid>

#include <optional>

namespace lumivast {

// A channel's address: a URL the user entered, or the "SiteURL" key of a built-in site that
// follows the user's region.
class ChannelURL {
public:
    ChannelURL() = default; // the empty key, for containers that need a default value
    static ChannelURL custom(platform::Url url) { return ChannelURL(std::move(url), {}); }
    static ChannelURL defaultURL(QString key) { return ChannelURL(std::nullopt, std::move(key)); }

    bool isCustom() const { return m_url.has_value(); }
    const std::optional<platform::Url>& customURL() const { return m_url; }
    // The key of a default URL.
    std::optional<QString> key() const;

    // The custom URL unchanged, or the key's regional address, looked up anew on every call.
    std::optional<platform::Url> url(const SiteURLLocalization& localization = SiteURLLocalization::current()) const;

    // A custom URL never equals a key, even one that resolves to the same address.
    bool operator==(const ChannelURL&) const = default;

private:
    ChannelURL(std::optional<platform::Url> url, QString key) : m_url(std::move(url)), m_key(std::move(key)) {}

    std::optional<platform::Url> m_url;
    QString m_key;
};

// One tile of the channel selector. Equal only when all fields are, so a moved channel is
// another value than before its move.
struct Channel {
    int index = 0;
    std::optional<QByteArray> iconImage; // image file bytes; none without an icon of its own
    QUuid id;
    QString name;
    ChannelURL channelURL;

    bool operator==(const Channel&) const = default;
};

// What the channel editor hands over to add or change a custom channel.
struct CustomChannelData {
    QString name;
    platform::Url url;
    std::optional<QImage> iconImage;
};

} // namespace lumivast
