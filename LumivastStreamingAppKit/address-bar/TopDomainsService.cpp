#include "LumivastStreamingAppKit/address-bar/TopDomainsService.h"

namespace lumivast {

std::shared_ptr<BaseTopDomainsService> BaseTopDomainsService::make(const QString& name, const platform::Bundle& bundle)
{
    const std::optional<QByteArray> csv = bundle.resourceData(name, QString());
    return csv ? std::make_shared<BaseTopDomainsService>(*csv) : nullptr;
}

BaseTopDomainsService::BaseTopDomainsService(const QByteArray& csv)
{
    QStringList lines = QString::fromUtf8(csv).split(QLatin1Char('\n'));
    if (!lines.isEmpty())
        lines.removeFirst();
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            continue;
        for (const QString& field : line.split(QLatin1Char(','))) {
            if (std::optional<platform::Url> url = platform::Url::fromString(QStringLiteral("https://") + field))
                m_topDomains.append(std::move(*url));
        }
    }
}

} // namespace lumivast
