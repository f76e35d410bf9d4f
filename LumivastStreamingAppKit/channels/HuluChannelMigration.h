#pragma once

#include "LumivastDIKit/Container.h"

#include <QString>

#include <memory>

namespace lumivast {

// A change to stored data that runs at every start and finds nothing left to do once done.
class Migration {
public:
    virtual ~Migration() = default;
    virtual void migrate() = 0;
};

// Where the streaming service's channel used to point and where it should point now.
struct HuluChannelAddresses {
    QString authenticationHost;
    QString homeHost;

    // The settings LUMIVAST_HULU_AUTH_HOST (a placeholder by default) and LUMIVAST_HULU_HOME_HOST
    // (by default the host of the package's own "HULU_URL" address).
    static HuluChannelAddresses fromSettings();

    // "https://<authentication host>/web/login?next=https%3A%2F%2F<home host>%2F"
    QString oldLoginAddress() const;
    // "https://<home host>/"
    QString homeAddress() const;
};

// Turns the streaming service's channels - the built-in one ("HULU_URL") and custom ones on the
// old login address, compared as exact text - into custom channels on the home address. They
// keep their name, place and icon. Migrated channels no longer match, so a second run changes
// nothing. Nothing happens without a home host. Works on the persistence service the resolver
// serves at each run (a run that finds none stops the process), on the stored channels: when the
// service has not read them yet (the file is locked), the run waits for them and migrates then.
class HuluChannelMigration : public Migration {
public:
    explicit HuluChannelMigration(std::shared_ptr<di::Resolver> resolver = nullptr,
                                  HuluChannelAddresses addresses = HuluChannelAddresses::fromSettings());

    void migrate() override;

private:
    static void migrateChannels(const std::shared_ptr<di::Resolver>& resolver, const HuluChannelAddresses& addresses);

    std::shared_ptr<di::Resolver> m_resolver;
    HuluChannelAddresses m_addresses;
};

} // namespace lumivast
