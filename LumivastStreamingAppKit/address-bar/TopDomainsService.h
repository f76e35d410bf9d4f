#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"
#include "LumivastStreamingAppKit/platform/process/Bundle.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <variant>

namespace lumivast {

// Well-known web sites that the address bar suggests by their domain. Main thread only.
class TopDomainsService {
public:
    virtual ~TopDomainsService() = default;

    // The whole list, in list order (duplicates kept); empty while it loads.
    virtual QList<platform::Url> topDomains() const = 0;

    // The first `limit` URLs of the list, in list order, whose registrable domain (the
    // public-suffix list's, of the lower-cased host) starts with the lower-cased `prefix`: a
    // plain prefix comparison, so "bbc" finds "https://www.bbc.co.uk" (domain "bbc.co.uk") and
    // "www" finds nothing. Entries without a host or without a registrable domain (an IP
    // address, a bare public suffix such as "co.uk") never match; an empty prefix matches every
    // other entry. The same as walking topDomains() and testing each, however long the list:
    // the answer takes a few binary searches, not a walk. Nothing while the list loads, or for
    // a limit of 0 or less.
    virtual QList<platform::Url> topDomainsStartingWith(const QString& prefix, int limit) const = 0;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, TopDomainsService)

// Why a service could not be made from what the package holds.
struct DependencyError {
    QString domain; // "Dependency"
    int code = 0;
    QVariantMap userInfo; // "Reason": the text for people

    bool operator==(const DependencyError&) const = default;
};

// The list of a CSV text (UTF-8, comma-separated, a header line first): every field of every
// further line is a host name, and becomes "https://<field>" (the field unchanged, not
// trimmed) when that is a URL; any other field is skipped without a message. Fields are not
// quoted; empty lines are skipped; a "\r" before a line end is dropped.
class BaseTopDomainsService : public TopDomainsService {
public:
    using Made = std::variant<std::shared_ptr<BaseTopDomainsService>, DependencyError>;

    // The service of the package's resource `name` (extension included), returned at once,
    // empty: the resource is read and the list built on the background pool, then handed to
    // the main thread in one piece, so a long list never holds the main thread. A resource
    // that disappears before it is read leaves the list empty. A QCoreApplication must exist.
    // Without such a resource, the error of domain "Dependency", code 1, "Reason" =
    // "No such file: <name> found"; nothing is logged.
    static Made make(const QString& name, const platform::Bundle& bundle = platform::Bundle::main());

    // The list of that text, built before the constructor returns.
    explicit BaseTopDomainsService(const QByteArray& csv);
    ~BaseTopDomainsService() override;

    QList<platform::Url> topDomains() const override;
    QList<platform::Url> topDomainsStartingWith(const QString& prefix, int limit) const override;

    // Whether the list is there (at once for a service made from a text).
    bool isLoaded() const { return m_list != nullptr; }

private:
    class List;

    BaseTopDomainsService() = default;

    std::shared_ptr<const List> m_list;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, BaseTopDomainsService)

} // namespace lumivast
