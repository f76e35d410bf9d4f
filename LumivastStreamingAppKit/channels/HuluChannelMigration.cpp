#include "LumivastStreamingAppKit/channels/HuluChannelMigration.h"

#include "LumivastAPIKit/EnvironmentSetting.h"

#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/core/SiteIdentifier.h"
#include "LumivastStreamingAppKit/core/persistence/PersistenceService.h"

namespace lumivast {

namespace {

const QString kHuluURLKey = QStringLiteral("HULU_URL");

// The host of the built-in channel's own address, which is the service's home page.
QString packagedHomeHost()
{
    const std::optional<platform::Url> url =
        localizedSiteURL(kHuluURLKey, SiteURLLocalization{QStringLiteral("US"), platform::Bundle::main()});
    return url ? url->host().value_or(QString()) : QString();
}

} // namespace

HuluChannelAddresses HuluChannelAddresses::fromSettings()
{
    return {api::environmentSetting("LUMIVAST_HULU_AUTH_HOST", QStringLiteral("auth.example.com")),
            api::environmentSetting("LUMIVAST_HULU_HOME_HOST", packagedHomeHost())};
}

QString HuluChannelAddresses::oldLoginAddress() const
{
    QString next = homeAddress();
    next.replace(QLatin1Char(':'), QStringLiteral("%3A")).replace(QLatin1Char('/'), QStringLiteral("%2F"));
    return QStringLiteral("https://") + authenticationHost + QStringLiteral("/web/login?next=") + next;
}

QString HuluChannelAddresses::homeAddress() const
{
    return QStringLiteral("https://") + homeHost + QStringLiteral("/");
}

HuluChannelMigration::HuluChannelMigration(std::shared_ptr<di::Resolver> resolver, HuluChannelAddresses addresses)
    : m_resolver(resolver ? std::move(resolver) : sharedMainContainer()), m_addresses(std::move(addresses))
{
}

void HuluChannelMigration::migrate()
{
    if (m_addresses.homeHost.isEmpty())
        return;
    const std::optional<platform::Url> home = platform::Url::fromString(m_addresses.homeAddress());
    if (!home)
        return;
    const QString oldLogin = m_addresses.oldLoginAddress();

    QList<Channel> selected;
    for (const Channel& channel : Requirement<PersistenceService>(m_resolver)->getChannels()) {
        const ChannelURL& url = channel.channelURL;
        const bool isBuiltIn = url.key() == kHuluURLKey;
        const bool isOldLogin = url.customURL() && url.customURL()->absoluteString() == oldLogin;
        if (isBuiltIn || isOldLogin)
            selected << channel;
    }
    for (const Channel& channel : selected)
        Requirement<PersistenceService>(m_resolver)->update(channel, CustomChannelData{channel.name, *home, std::nullopt});
}

} // namespace lumivast
