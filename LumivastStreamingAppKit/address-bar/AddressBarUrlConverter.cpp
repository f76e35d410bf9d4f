#include "LumivastStreamingAppKit/address-bar/AddressBarUrlConverter.h"

#include "LumivastStreamingAppKit/platform/desktop/Url.h"

#include <QHostAddress>
#include <QRegularExpression>

#include <algorithm>

namespace lumivast {

namespace {

// Half of a two-unit character has no UTF-8 form: the encoders would write it as a "?",
// which a URL reads as the start of its query.
QString withoutLoneSurrogates(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            kept.append(c);
            kept.append(text.at(++i));
        } else if (!c.isSurrogate()) {
            kept.append(c);
        }
    }
    return kept;
}

// What the user cannot see (a byte-order mark, zero-width spaces and joiners, direction
// marks, a soft hyphen) is no part of the address they read in the field.
QString withoutInvisibles(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (QChar c : text) {
        if (c.category() != QChar::Other_Format)
            kept.append(c);
    }
    return kept;
}

// "localhost:8080/x", "nas:32400", "[::1]:8080", "localhost", "[::1]/x": a host the parser
// would otherwise read as a scheme ("localhost:") or as a relative path. A port is 1 to 5
// digits up to 65535 followed by nothing or by a path, query or fragment, so "mailto:x@y",
// "about:blank" and "spotify:track:1" stay schemes.
bool isHostWithoutScheme(const QString& text)
{
    static const QRegularExpression hostAndPort(QStringLiteral(
        R"(^(?:([A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9.])?)|\[[0-9A-Fa-f:.]+\])(?::([0-9]{1,5}))?(?:[/?#].*)?$)"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = hostAndPort.match(text);
    if (!match.hasMatch())
        return false;
    const QString name = match.captured(1);
    const QString port = match.captured(2);
    if (!port.isEmpty()) {
        // Numbers are no host ("16:9" is a ratio) unless they are an IP address.
        const bool hostName = name.isEmpty() || name.count(u'.') == 3
                              || std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.isLetter(); });
        // Schemes whose whole address may be digits stay schemes ("tel:911").
        return hostName && port.toInt() <= 65535
               && !QStringList{QStringLiteral("tel"), QStringLiteral("sms"), QStringLiteral("fax")}.contains(name.toLower());
    }
    // Without a port: an IP v6 literal, or the name of this machine.
    return name.isEmpty() || name.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
}

// Hosts that no public certificate names: this machine, addresses (the home media server's
// "192.168.1.10"), names of the local network ("nas.local", "nas"). Browsers open them over
// plain HTTP, and so do the servers that answer there.
bool isLocalHost(const platform::Url& url)
{
    QString host = url.host().value_or(QString()).toLower();
    if (host.endsWith(u'.'))
        host.chop(1);
    if (host.isEmpty())
        return false;
    if (QHostAddress address; address.setAddress(host))
        return true;
    return host == QLatin1String("localhost") || host.endsWith(QLatin1String(".localhost"))
           || host.endsWith(QLatin1String(".local")) || !host.contains(u'.');
}

} // namespace

std::optional<platform::Url> AddressBarUrlConverter::url(const QString& text, const QString& searchEngineAddress)
{
    if (text.isEmpty())
        return std::nullopt;
    const QString searched = withoutLoneSurrogates(text);
    const QString typed = withoutInvisibles(searched);
    if (typed.isEmpty())
        return std::nullopt;
    // The field shows half a character as a box: the text is no address the user could read.
    if (searched.size() != text.size())
        return webSearchURL(searched, searchEngineAddress);

    // Addresses are typed as they read, letters beyond ASCII included ("müller.de/straße"): they
    // open as a browser opens them, not as a search for their text.
    if (typed.startsWith(QLatin1String("file://"))) {
        if (std::optional<platform::Url> file = platform::internationalUrl(typed); file && file->isFileUrl())
            return file;
    }

    const bool hostWithoutScheme = isHostWithoutScheme(typed);
    if (!hostWithoutScheme) {
        const std::optional<platform::Url> parsed = platform::internationalUrl(typed);
        if (parsed && !parsed->scheme().isEmpty())
            return parsed;
    }

    // A broken address is searched for as it stands: Return always does something with what
    // the bar shows, and completing it with "https://" would only break it further.
    const bool looksLikeAddress = typed.startsWith(QLatin1String("https://")) || typed.startsWith(QLatin1String("http://"))
                                  || typed.startsWith(QLatin1String("about:"));
    if (!looksLikeAddress && (hostWithoutScheme || lastDomainComponent(typed))) {
        // The URL keeps the text as typed (letters beyond ASCII aside, in the form the network
        // reads them): what opens is what the bar shows.
        if (std::optional<platform::Url> completed = platform::internationalUrl(QStringLiteral("https://") + typed))
            return isLocalHost(*completed) ? platform::internationalUrl(QStringLiteral("http://") + typed) : completed;
    }

    return webSearchURL(searched, searchEngineAddress);
}

std::optional<QString> AddressBarUrlConverter::lastDomainComponent(const QString& text)
{
    const qsizetype lastDot = text.lastIndexOf(u'.');
    if (lastDot < 0)
        return std::nullopt;
    const QString component = text.mid(lastDot + 1).trimmed();
    if (component.isEmpty())
        return std::nullopt;
    return component;
}

} // namespace lumivast
