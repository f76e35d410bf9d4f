/*
 * Tells a real title from an address reported in its place, by comparing it with the spellings of
 * the page's URL.
 */
#include "LumivastStreamingAppKit/web/PageTitle.h"

#include <QStringList>

namespace lumivast {

std::optional<QString> documentTitle(const QString& engineTitle, const QUrl& url)
{
    if (engineTitle.isEmpty())
        return std::nullopt;
    if (url.isEmpty())
        return engineTitle;
    QStringList addressForms{url.toString(), url.toDisplayString(), url.toString(QUrl::FullyEncoded), url.host()};
    const QStringList fullForms = addressForms;
    // Loops over a copy, since the body appends to addressForms. For host "box", port 8080 and
    // path "/" over http, it adds "box:8080/" and then "box:8080".
    for (const QString& address : fullForms) {
        QString shortened = address;
        if (shortened.startsWith(QLatin1String("http://")))
            shortened.remove(0, 7);
        addressForms << shortened;
        if (shortened.endsWith(QLatin1Char('/')))
            addressForms << shortened.chopped(1);
    }
    addressForms.removeAll(QString());
    if (addressForms.contains(engineTitle))
        return std::nullopt;
    return engineTitle;
}

} // namespace lumivast
