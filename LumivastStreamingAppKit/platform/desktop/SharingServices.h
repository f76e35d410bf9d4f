#pragma once

#include "LumivastStreamingAppKit/platform/desktop/Url.h"

#include <QIcon>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace lumivast::platform {

class UrlOpener;

// The names sharing services go by. Menus read a service's name back from its description
// (between "[" and "]"), so these are the texts that exclusion lists hold.
inline constexpr char kSharingServiceNameComposeEmail[] = "compose-email";
inline constexpr char kSharingServiceNameComposeMessage[] = "compose-message";
inline constexpr char kSharingServiceNameUseAsDesktopPicture[] = "use-as-desktop-picture";
inline constexpr char kSharingServiceNameAddToReadingList[] = "add-to-reading-list";
inline constexpr char kSharingServiceNameOpenInBrowser[] = "open-in-browser";

// One way of sharing a list of addresses (a new mail, the browser). A value: copies share
// the one action.
class ShareService {
public:
    // Whether the service took the items.
    using Perform = std::function<bool(const QList<Url>& items)>;

    // Described as "<ShareService: <title> [<name>]>".
    ShareService(QString name, QString title, QIcon image, Perform perform);
    // With a description of another form (another provider's, or a test's).
    ShareService(QString name, QString title, QIcon image, QString description, Perform perform);

    const QString& name() const { return m_name; }
    const QString& title() const { return m_title; }
    const QIcon& image() const { return m_image; }
    const QString& description() const { return m_description; }

    // False when the service has no action or refused the items.
    bool perform(const QList<Url>& items) const;

private:
    QString m_name;
    QString m_title;
    QIcon m_image;
    QString m_description;
    Perform m_perform;
};

// The sharing services the desktop offers.
class SharingServices {
public:
    virtual ~SharingServices() = default;

    // The services that can share these items, in the order a menu lists them; none for no items.
    virtual QList<ShareService> sharingServicesForItems(const QList<Url>& items) const = 0;
    // The service of that name, whatever the items; none when it is not offered at all.
    virtual std::optional<ShareService> sharingServiceNamed(const QString& name) const = 0;
};

// What this desktop offers without a message service:
// - "Email" (compose-email name) for any items: a "mailto:" URL whose body holds the addresses,
//   one a line, handed to the desktop's mail program;
// - "Open in Browser" (open-in-browser name) when every item is an "http" or "https" URL: each
//   address handed to the desktop, which opens its web browser.
class DesktopSharingServices : public SharingServices {
public:
    // On the desktop's own URL opener.
    DesktopSharingServices();
    explicit DesktopSharingServices(std::shared_ptr<UrlOpener> opener);

    QList<ShareService> sharingServicesForItems(const QList<Url>& items) const override;
    std::optional<ShareService> sharingServiceNamed(const QString& name) const override;

    ShareService email() const;
    ShareService openInBrowser() const;

    // "mailto:?body=" and the addresses, one a line, percent-encoded.
    static std::optional<Url> mailURL(const QList<Url>& items);

private:
    std::shared_ptr<UrlOpener> m_opener;
};

} // namespace lumivast::platform
