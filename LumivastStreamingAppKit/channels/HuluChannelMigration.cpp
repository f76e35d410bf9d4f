/*
 * Moves stored channels for one streaming service to a custom channel on its home address. The
 * addresses are built from settings; migrate() waits until the persistence service has read its
 * lists, and migrateChannels() then picks the matching channels and updates them one by one.
 */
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
    // A missing address or host gives an empty string, which makes migrate() return without
    // touching anything.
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
    // The result is compared as exact text with stored addresses, so even the upper-case hex
    // digits of the escapes matter.
    next.replace(QLatin1Char(':'), QStringLiteral("%3A")).replace(QLatin1Char('/'), QStringLiteral("%2F"));
    return QStringLiteral("https://") + authenticationHost + QStringLiteral("/web/login?next=") + next;
}

QString HuluChannelAddresses::homeAddress() const
{
    return QStringLiteral("https://") + homeHost + QStringLiteral("/");
}

// A null resolver means the shared main container.
HuluChannelMigration::HuluChannelMigration(std::shared_ptr<di::Resolver> resolver, HuluChannelAddresses addresses)
    : m_resolver(resolver ? std::move(resolver) : sharedMainContainer()), m_addresses(std::move(addresses))
{
}

void HuluChannelMigration::migrate()
{
    if (m_addresses.homeHost.isEmpty())
        return;
    // A store another program holds locked at the start is read later; until then the channel list
    // is empty, and a migration on it would leave the stored channels as they are for the run.
    Requirement<PersistenceService>(m_resolver)->whenListsRead(
        [resolver = std::weak_ptr<di::Resolver>(m_resolver), addresses = m_addresses] {
            // The waiting callback holds the resolver weakly and does not use this object, so it
            // keeps neither alive; if the container has gone by then, the migration is dropped.
            if (const std::shared_ptr<di::Resolver> living = resolver.lock())
                migrateChannels(living, addresses);
        });
}

void HuluChannelMigration::migrateChannels(const std::shared_ptr<di::Resolver>& resolver, const HuluChannelAddresses& addresses)
{
    const std::optional<platform::Url> home = platform::Url::fromString(addresses.homeAddress());
    if (!home)
        return;
    const QString oldLogin = addresses.oldLoginAddress();

    // Matches are collected before any update, so the list is not changed while it is being
    // walked.
    QList<Channel> selected;
    for (const Channel& channel : Requirement<PersistenceService>(resolver)->getChannels()) {
        const ChannelURL& url = channel.channelURL;
        const bool isBuiltIn = url.key() == kHuluURLKey;
        // A channel without a custom address has to be ruled out before its text is compared.
        const bool isOldLogin = url.customURL() && url.customURL()->absoluteString() == oldLogin;
        if (isBuiltIn || isOldLogin)
            selected << channel;
    }
    for (const Channel& channel : selected)
        Requirement<PersistenceService>(resolver)->update(channel, CustomChannelData{channel.name, *home, std::nullopt});
}

} // namespace lumivast
