#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/platform/Bundle.h"
#include "LumivastStreamingAppKit/platform/Url.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace lumivast {

// Well-known web sites that the address bar suggests by their domain.
class TopDomainsService {
public:
    virtual ~TopDomainsService() = default;

    // In the order of the list.
    virtual QList<platform::Url> topDomains() const = 0;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, TopDomainsService)

// The list of a CSV resource of the package (UTF-8, comma-separated, a header line first):
// every field of every further line is a host name, and becomes "https://<field>" when that
// is a URL; any other field is skipped. Fields are not quoted.
class BaseTopDomainsService : public TopDomainsService {
public:
    // None when the bundle has no resource of that name (extension included); nothing is logged.
    static std::shared_ptr<BaseTopDomainsService> make(const QString& name, const platform::Bundle& bundle = platform::Bundle::main());

    explicit BaseTopDomainsService(const QByteArray& csv);

    QList<platform::Url> topDomains() const override { return m_topDomains; }

private:
    QList<platform::Url> m_topDomains;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, BaseTopDomainsService)

} // namespace lumivast
