/*
 * Splits a host into its public suffix and registrable domain with libpsl. parse() does the work:
 * it normalises the text, sorts out IP addresses and malformed names, and then asks the shared
 * list; the other two functions each pick one field of its result.
 */
#include "LumivastStreamingAppKit/core/PublicSuffix.h"

#include <QHostAddress>

#include <libpsl.h>

namespace lumivast {

namespace {

const psl_ctx_t* suffixList()
{
    // The newer of the built-in list and the system's list file; read once.
    static const psl_ctx_t* const list = []() -> const psl_ctx_t* {
        // The list is never freed, as it serves until the process ends.
        if (const psl_ctx_t* latest = psl_latest(nullptr))
            return latest;
        return psl_builtin();
    }();
    return list;
}

bool isIpLiteral(const QString& host)
{
    QString address = host;
    // The brackets are dropped for this test alone; the parsed host keeps them.
    if (address.startsWith(u'[') && address.endsWith(u']'))
        address = address.mid(1, address.size() - 2);
    // A bare number would parse as an IPv4 address ("1" = 0.0.0.1), but as a host it is a name.
    if (!address.contains(u'.') && !address.contains(u':'))
        return false;
    return !QHostAddress(address).isNull();
}

bool isWellFormed(const QString& host)
{
    if (host.isEmpty())
        return false;
    // Splitting keeps empty parts, so "a..b" and ".com" are refused here.
    for (const QString& label : host.split(u'.')) {
        if (label.isEmpty())
            return false;
    }
    for (const QChar c : host) {
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

std::optional<QString> fromLibrary(const char* text)
{
    if (!text)
        return std::nullopt;
    return QString::fromUtf8(text);
}

} // namespace

std::optional<ParsedHost> PublicSuffix::parse(const QString& host)
{
    // The list matches lower-case labels only.
    QString lowered = host.toLower();
    // "example.com." becomes "example.com", while "example.com.." still ends in a dot and fails
    // isWellFormed().
    if (lowered.endsWith(u'.'))
        lowered.chop(1);
    if (isIpLiteral(lowered))
        return ParsedHost{lowered, std::nullopt, std::nullopt};
    if (!isWellFormed(lowered))
        return std::nullopt;
    const psl_ctx_t* list = suffixList();
    if (!list)
        return std::nullopt;

    // The library returns pointers into this buffer, so it must live until fromLibrary() has
    // copied the text.
    const QByteArray utf8 = lowered.toUtf8();
    return ParsedHost{lowered, fromLibrary(psl_unregistrable_domain(list, utf8.constData())),
                      fromLibrary(psl_registrable_domain(list, utf8.constData()))};
}

std::optional<QString> PublicSuffix::registrableDomain(const QString& host)
{
    const std::optional<ParsedHost> parsed = parse(host);
    return parsed ? parsed->registrableDomain : std::nullopt;
}

std::optional<QString> PublicSuffix::publicSuffix(const QString& host)
{
    const std::optional<ParsedHost> parsed = parse(host);
    return parsed ? parsed->publicSuffix : std::nullopt;
}

} // namespace lumivast
