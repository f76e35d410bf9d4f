#pragma once

#include "LumivastDIKit/TypeName.h"

#include <memory>

namespace lumivast {

class PersistenceService;
class SiteService;

// The shared state of one address bar: what it shows, what the user typed, and what it stands
// for.
class AddressBarService {
public:
    virtual ~AddressBarService() = default;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, AddressBarService)

class BaseAddressBarService : public AddressBarService {
public:
    // Channels come from the persistence service; the selection it follows is the site
    // service's.
    BaseAddressBarService(std::shared_ptr<PersistenceService> persistenceService, std::shared_ptr<SiteService> siteService)
        : m_persistenceService(std::move(persistenceService)), m_siteService(std::move(siteService))
    {
    }

    const std::shared_ptr<PersistenceService>& persistenceService() const { return m_persistenceService; }
    const std::shared_ptr<SiteService>& siteService() const { return m_siteService; }

private:
    std::shared_ptr<PersistenceService> m_persistenceService;
    std::shared_ptr<SiteService> m_siteService;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, BaseAddressBarService)

} // namespace lumivast
