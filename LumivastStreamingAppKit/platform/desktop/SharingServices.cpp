/*
 * Offers mail and browser sharing as ShareService values, each carrying an action that calls a
 * shared URL opener. The item-based and the name-based look-up both build their services through
 * email() and openInBrowser(). Since a service can be obtained by name without its items being
 * known, the actions check the items again when performed.
 */
#include "LumivastStreamingAppKit/platform/desktop/SharingServices.h"

#include "LumivastStreamingAppKit/platform/desktop/UrlOpener.h"

#include <QStringList>

#include <algorithm>

namespace lumivast::platform {

// The name and title are copied here, not moved, because the description argument reads them too
// and the order of evaluation is unspecified. "Email" and "compose-email" give "<ShareService:
// Email [compose-email]>".
ShareService::ShareService(QString name, QString title, QIcon image, Perform perform)
    : ShareService(name, title, std::move(image),
                   QStringLiteral("<ShareService: %1 [%2]>").arg(title, name), std::move(perform))
{
}

ShareService::ShareService(QString name, QString title, QIcon image, QString description, Perform perform)
    : m_name(std::move(name))
    , m_title(std::move(title))
    , m_image(std::move(image))
    , m_description(std::move(description))
    , m_perform(std::move(perform))
{
}

bool ShareService::perform(const QList<Url>& items) const
{
    // Calling an empty std::function would throw, so it is tested first.
    return m_perform && m_perform(items);
}

DesktopSharingServices::DesktopSharingServices() : DesktopSharingServices(std::make_shared<DesktopUrlOpener>()) {}

DesktopSharingServices::DesktopSharingServices(std::shared_ptr<UrlOpener> opener) : m_opener(std::move(opener)) {}

QList<ShareService> DesktopSharingServices::sharingServicesForItems(const QList<Url>& items) const
{
    if (items.isEmpty())
        return {};
    QList<ShareService> services{email()};
    if (std::all_of(items.begin(), items.end(), [](const Url& url) { return url.isWebAddress(); }))
        services.append(openInBrowser());
    return services;
}

std::optional<ShareService> DesktopSharingServices::sharingServiceNamed(const QString& name) const
{
    if (name == QLatin1String(kSharingServiceNameComposeEmail))
        return email();
    if (name == QLatin1String(kSharingServiceNameOpenInBrowser))
        return openInBrowser();
    // Other names, including the remaining ones the header declares, have no service here.
    return std::nullopt;
}

ShareService DesktopSharingServices::email() const
{
    // The action captures the opener itself and not this object, so the service still works after
    // its provider is gone.
    return ShareService(QString::fromLatin1(kSharingServiceNameComposeEmail), QStringLiteral("Email"),
                        QIcon::fromTheme(QStringLiteral("mail-message-new")),
                        [opener = m_opener](const QList<Url>& items) {
                            const std::optional<Url> mail = mailURL(items);
                            return mail && opener && opener->openUrl(*mail);
                        });
}

ShareService DesktopSharingServices::openInBrowser() const
{
    return ShareService(QString::fromLatin1(kSharingServiceNameOpenInBrowser), QStringLiteral("Open in Browser"),
                        QIcon::fromTheme(QStringLiteral("internet-web-browser")),
                        [opener = m_opener](const QList<Url>& items) {
                            // Anything but a web address would start some other program.
                            if (!opener || items.isEmpty() || !std::all_of(items.begin(), items.end(), [](const Url& url) { return url.isWebAddress(); }))
                                return false;
                            bool opened = true;
                            // openUrl() stands left of "&&" so that a failure does not stop the
                            // remaining items. If the second of three fails, all three are still
                            // tried and the result is false.
                            for (const Url& item : items)
                                opened = opener->openUrl(item) && opened;
                            return opened;
                        });
}

std::optional<Url> DesktopSharingServices::mailURL(const QList<Url>& items)
{
    if (items.isEmpty())
        return std::nullopt;
    // The line break goes only between addresses, so a single address has none after it.
    QStringList lines;
    for (const Url& item : items)
        lines.append(item.absoluteString());
    // "&", "=", "+" and "#" are escaped: an address cannot add headers or recipients.
    return Url::fromString(QStringLiteral("mailto:?body=")
                           + percentEncoded(lines.join(QStringLiteral("\r\n")), AllowedCharacters::urlQueryValueAllowed));
}

} // namespace lumivast::platform
