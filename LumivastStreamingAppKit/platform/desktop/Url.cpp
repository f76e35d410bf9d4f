/*
 * Checks, takes apart, encodes and rebuilds URL texts, and tells whether a piece of running text
 * would become a link. Text enters a Url through fromString, which wants it to pass parse, or
 * through fileUrl, which encodes a path itself; internationalUrl first turns non-ASCII text into
 * escapes and an ASCII host. The accessors of Url parse m_text again on each call and cut their
 * part out by offset. UrlComponents carries decoded parts beside the raw query; string() encodes
 * them and parses the result before returning it. The link test at the end does not go through
 * parse but has its own rules for hosts and ports.
 */
#include "LumivastStreamingAppKit/platform/desktop/Url.h"

#include <QDir>
#include <QHostAddress>
#include <QStringDecoder>
#include <QUrl>

#include <libpsl.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace lumivast::platform {

namespace {

// ---- character classes -------------------------------------------------------------------

bool isAsciiAlpha(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiDigit(QChar c)
{
    // Not QChar::isDigit, which also takes the digits of other scripts: isIpv4 and isLinkTail read
    // text that nothing has limited to ASCII before.
    return c >= u'0' && c <= u'9';
}

bool isHexDigit(QChar c)
{
    return isAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool isSchemeChar(QChar c)
{
    return isAsciiAlpha(c) || isAsciiDigit(c) || c == u'+' || c == u'-' || c == u'.';
}

bool isUnreserved(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
        || c == '.' || c == '_' || c == '~';
}

bool isSubDelim(char c)
{
    return std::string_view("!$&'()*+,;=").find(c) != std::string_view::npos;
}

// What may stand unencoded anywhere in a URL text, besides "%", "#" and the brackets.
bool isLegalUrlCharacter(QChar c)
{
    // This test must come before the narrowing below: U+0141 cut down to one byte is 0x41, which
    // would pass as "A".
    if (c.unicode() > 127)
        return false;
    const char a = char(c.unicode());
    return isUnreserved(a) || isSubDelim(a) || a == ':' || a == '/' || a == '?' || a == '@';
}

using ByteSet = std::array<bool, 128>;

// Starts from the ASCII letters and digits, adds extra, then takes removed away, so a character
// named in both ends up not allowed. Both lists must be ASCII, since each character is used as an
// index into 128 entries.
ByteSet makeSet(std::string_view extra, std::string_view removed = {})
{
    ByteSet set{};
    for (int c = 0; c < 128; ++c)
        set[size_t(c)] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    for (char c : extra)
        set[size_t(c)] = true;
    for (char c : removed)
        set[size_t(c)] = false;
    return set;
}

// Each set is built once, on the first call, and lives as long as the program, so the reference
// stays valid. "%" is in none of them, so a "%" in the input is encoded under any choice.
const ByteSet& allowedSet(AllowedCharacters allowed)
{
    static const ByteSet query = makeSet("!$&'()*+,-./:;=?@_~");
    // Without "?" and ";": they become "%3F" and "%3B" in a path. A bare "?" would begin the query
    // when the text is parsed again.
    static const ByteSet path = makeSet("!$&'()*+,-./:=@_~");
    static const ByteSet host = makeSet("!$&'()*+,-.:;=[]_~");
    static const ByteSet fragment = makeSet("!$&'()*+,-./:;=?@_~");
    static const ByteSet user = makeSet("!$&'()*+,-.;=_~");
    static const ByteSet password = makeSet("!$&'()*+,-.;=_~");
    static const ByteSet alphanumerics = makeSet("");
    // The removed characters have a meaning between items. Left bare, the value "a&b" would split
    // into two items; encoded it reads "a%26b".
    static const ByteSet queryValue = makeSet("!$&'()*+,-./:;=?@_~", "&=+#");
    static const ByteSet webSearchQueryValue = makeSet("-._~!$'()*,:");
    switch (allowed) {
    case AllowedCharacters::urlQueryAllowed: return query;
    case AllowedCharacters::urlPathAllowed: return path;
    case AllowedCharacters::urlHostAllowed: return host;
    case AllowedCharacters::urlFragmentAllowed: return fragment;
    case AllowedCharacters::urlUserAllowed: return user;
    case AllowedCharacters::urlPasswordAllowed: return password;
    case AllowedCharacters::alphanumerics: return alphanumerics;
    case AllowedCharacters::urlQueryValueAllowed: return queryValue;
    case AllowedCharacters::webSearchQueryValueAllowed: return webSearchQueryValue;
    }
    // Reached for a value outside the enumeration; the narrowest set encodes the most.
    return alphanumerics;
}

// ---- parsing -------------------------------------------------------------------------------

struct Span {
    // A start of -1 means the part is absent, which differs from present but empty: "a?" has a
    // query of length 0, "a" has none. Callers turn the first into an empty string and the second
    // into nullopt.
    qsizetype start = -1;
    qsizetype length = 0;
    bool present() const { return start >= 0; }
    QString of(const QString& text) const { return present() ? text.mid(start, length) : QString(); }
};

// Offsets into the text that was parsed, not copies. They fit that exact text and are stale as
// soon as it changes.
struct Parts {
    Span scheme;
    Span user;
    Span password;
    Span host; // with the brackets of an IP literal
    Span port;
    Span path;
    Span query;
    Span fragment;
};

Span span(qsizetype from, qsizetype to)
{
    return Span{from, to - from};
}

// Every "%" must lead two hex digits and at most one "#" may appear. Brackets pass here wherever
// they stand; parseAuthority is what restricts them inside the authority.
bool hasLegalCharacters(const QString& text)
{
    bool sawHash = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'%') {
            if (i + 2 >= text.size() || !isHexDigit(text.at(i + 1)) || !isHexDigit(text.at(i + 2)))
                return false;
            i += 2;
        } else if (c == u'#') {
            if (sawHash)
                return false;
            sawHash = true;
        } else if (c != u'[' && c != u']' && !isLegalUrlCharacter(c)) {
            return false;
        }
    }
    return true;
}

bool isValidIpLiteral(QStringView inner)
{
    if (inner.isEmpty())
        return false;
    if (inner.front() == u'v' || inner.front() == u'V') {
        // IPvFuture: "v" 1*HEXDIG "." 1*( unreserved / sub-delims / ":" )
        const qsizetype dot = inner.indexOf(u'.');
        // At least one hex digit must stand between "v" and the dot, and something after it:
        // "v1.a" passes, "v.a" (dot at 1) and "v1." do not.
        if (dot < 2 || dot + 1 >= inner.size())
            return false;
        for (QChar c : inner.mid(1, dot - 1))
            if (!isHexDigit(c))
                return false;
        for (QChar c : inner.mid(dot + 1)) {
            // The narrowing loses nothing, since parse has already run hasLegalCharacters and the
            // text is ASCII.
            const char a = char(c.unicode());
            if (!(isUnreserved(a) || isSubDelim(a) || a == ':'))
                return false;
        }
        return true;
    }
    QStringView address = inner;
    // A zone follows the address after an encoded "%": "fe80::1%25eth0" is checked as "fe80::1".
    // An empty zone is refused.
    const qsizetype zone = inner.indexOf(u"%25");
    if (zone >= 0) {
        address = inner.left(zone);
        if (zone + 3 >= inner.size())
            return false;
    }
    // QHostAddress would itself read a bare "%" as the start of a scope, so the characters are
    // limited before it sees the address.
    for (QChar c : address)
        if (!isHexDigit(c) && c != u':' && c != u'.')
            return false;
    QHostAddress parsed;
    return parsed.setAddress(address.toString()) && parsed.protocol() == QAbstractSocket::IPv6Protocol;
}

// Reads the half-open range [from, to) between "//" and the path as [user[:password]@]host[:port].
// On false, parts may be half filled, and parse throws it away.
bool parseAuthority(const QString& text, qsizetype from, qsizetype to, Parts& parts)
{
    qsizetype hostStart = from;
    // Searching back from the last character of the authority leaves an "@" in the path out of it.
    // A result before from means there is no user part.
    const qsizetype at = text.lastIndexOf(u'@', to - 1);
    if (at >= from) {
        // Since at is the last "@", finding another one here means the user part holds a bare "@",
        // as in "a@b@host". It has to be written "%40".
        for (qsizetype i = from; i < at; ++i) {
            const QChar c = text.at(i);
            if (c == u'@' || c == u'[' || c == u']')
                return false;
        }
        // The first colon divides, so "a:b:c@host" gives the user "a" and the password "b:c". A
        // colon after the "@" belongs to the host or port.
        const qsizetype colon = text.indexOf(u':', from);
        if (colon >= 0 && colon < at) {
            parts.user = span(from, colon);
            parts.password = span(colon + 1, at);
        } else {
            parts.user = span(from, at);
        }
        hostStart = at + 1;
    }

    qsizetype hostEnd = to;
    if (hostStart < to && text.at(hostStart) == u'[') {
        // The colons of an IPv6 address would be taken for the start of a port, so a bracketed
        // host is ended by its "]" and may be followed by ":" alone.
        const qsizetype close = text.indexOf(u']', hostStart);
        if (close < 0 || close >= to)
            return false;
        if (!isValidIpLiteral(QStringView(text).mid(hostStart + 1, close - hostStart - 1)))
            return false;
        hostEnd = close + 1;
        if (hostEnd < to && text.at(hostEnd) != u':')
            return false;
    } else {
        for (qsizetype i = hostStart; i < to; ++i) {
            const QChar c = text.at(i);
            if (c == u':') {
                hostEnd = i;
                break;
            }
            if (c == u'[' || c == u']')
                return false;
        }
    }
    parts.host = span(hostStart, hostEnd);

    if (hostEnd < to) {
        // "host:" is accepted with a port that is present but empty; Url::port reports it as none.
        parts.port = span(hostEnd + 1, to);
        // Five digits at most keep the sum below within 99999, so it cannot overflow an int before
        // the range test. "00080" is fine, "65536" is not.
        if (parts.port.length > 5)
            return false;
        int value = 0;
        for (qsizetype i = hostEnd + 1; i < to; ++i) {
            if (!isAsciiDigit(text.at(i)))
                return false;
            value = value * 10 + (text.at(i).unicode() - u'0');
        }
        if (value > 65535)
            return false;
    }
    return true;
}

std::optional<Parts> parse(const QString& text)
{
    if (text.isEmpty() || !hasLegalCharacters(text))
        return std::nullopt;

    Parts parts;
    const qsizetype size = text.size();
    qsizetype position = 0;

    // A scheme only when every character before the first ":" may be in one; otherwise the
    // text is a relative reference ("127.0.0.1:8080" is a path).
    if (isAsciiAlpha(text.front())) {
        qsizetype i = 1;
        while (i < size && isSchemeChar(text.at(i)))
            ++i;
        if (i < size && text.at(i) == u':') {
            parts.scheme = span(0, i);
            position = i + 1;
        }
    }

    qsizetype end = size;
    // The fragment has to go first, because a "?" after the "#" is part of it: "a#b?c" has the
    // fragment "b?c" and no query.
    const qsizetype hash = text.indexOf(u'#', position);
    if (hash >= 0) {
        parts.fragment = span(hash + 1, size);
        end = hash;
    }
    const qsizetype question = text.indexOf(u'?', position);
    if (question >= 0 && question < end) {
        parts.query = span(question + 1, end);
        end = question;
    }

    if (end - position >= 2 && text.at(position) == u'/' && text.at(position + 1) == u'/') {
        const qsizetype authorityStart = position + 2;
        qsizetype authorityEnd = text.indexOf(u'/', authorityStart);
        if (authorityEnd < 0 || authorityEnd > end)
            authorityEnd = end;
        if (!parseAuthority(text, authorityStart, authorityEnd, parts))
            return std::nullopt;
        position = authorityEnd;
    }
    parts.path = span(position, end);
    return parts;
}

// A text that fromString accepted always parses.
Parts partsOf(const QString& text)
{
    return parse(text).value_or(Parts{});
}

// The host as written, without the brackets of an IP v6 address; empty when there is none.
QStringView writtenHost(const QString& text, const Parts& parts)
{
    // The view returned points into text, not into parts, so parts may be a temporary, as in
    // Url::host, but text must outlive the result.
    if (!parts.host.present())
        return {};
    QStringView written = QStringView(text).mid(parts.host.start, parts.host.length);
    if (written.startsWith(u'['))
        written = written.mid(1, written.size() - 2);
    return written;
}

// Escapes that are broken or are not UTF-8, such as "%FF", leave the whole part as it was written
// rather than losing it.
QString decodedOrWritten(const QString& written)
{
    return percentDecoded(written).value_or(written);
}

// Drops all closing slashes but keeps a lone one, so the root stays "/": "/a//" becomes "/a" and
// "//" becomes "/".
QString withoutFinalSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

// Splits before decoding, so an encoded "&" or "=" stays inside its name or value. "a=1&b&c="
// gives a with "1", b with no value and c with an empty one; "a&&b" has an item with an empty name
// in the middle. A "+" is left as it is.
QList<QueryItem> splitQueryItems(const QString& query)
{
    QList<QueryItem> items;
    if (query.isEmpty())
        return items;
    for (const QString& piece : query.split(u'&')) {
        const qsizetype equals = piece.indexOf(u'=');
        QueryItem item;
        item.name = percentDecoded(equals < 0 ? piece : piece.left(equals)).value_or(QString());
        if (equals >= 0)
            item.value = percentDecoded(piece.mid(equals + 1));
        items.append(std::move(item));
    }
    return items;
}

// ---- link detection ------------------------------------------------------------------------

bool isKnownTopLevelDomain(const QString& label)
{
    // The suffix list is matched in lower case and in UTF-8, so ".COM" is lowered first.
    const QByteArray utf8 = label.toLower().toUtf8();
    // Without the star rule, an unlisted label such as "foo" is no suffix.
    return psl_is_public_suffix2(psl_builtin(), utf8.constData(), PSL_TYPE_ANY | PSL_TYPE_NO_STAR_RULE)
        != 0;
}

bool isHostLabelChar(QChar c)
{
    // A character beyond ASCII is tested one UTF-16 unit at a time, so one made of a surrogate
    // pair is refused.
    return isAsciiAlpha(c) || isAsciiDigit(c) || c == u'-' || (c.unicode() > 127 && c.isLetterOrNumber());
}

bool isIpv4(QStringView host)
{
    const QList<QStringView> labels = host.split(u'.');
    if (labels.size() != 4)
        return false;
    for (QStringView label : labels) {
        if (label.isEmpty() || label.size() > 3)
            return false;
        for (QChar c : label)
            if (!isAsciiDigit(c))
                return false;
        // With at most three digits checked above, the conversion cannot fail or overflow; "256"
        // is refused, and leading zeros are allowed.
        if (label.toInt() > 255)
            return false;
    }
    return true;
}

// A domain of two or more labels whose last label is a top-level domain, or an IPv4 address.
bool isLinkHost(QStringView host)
{
    if (isIpv4(host))
        return true;
    const QList<QStringView> labels = host.split(u'.');
    if (labels.size() < 2)
        return false;
    for (QStringView label : labels) {
        // Empty labels also cover doubled dots and a closing dot, so neither "a..com" nor
        // "example.com." is a host here.
        if (label.isEmpty() || label.front() == u'-' || label.back() == u'-')
            return false;
        for (QChar c : label)
            if (!isHostLabelChar(c))
                return false;
    }
    return isKnownTopLevelDomain(labels.last().toString());
}

bool isMailLocalPartChar(QChar c)
{
    return isAsciiAlpha(c) || isAsciiDigit(c) || QStringView(u"._%+-").contains(c);
}

bool isMailAddress(QStringView text)
{
    const qsizetype at = text.indexOf(u'@');
    if (at <= 0 || at != text.lastIndexOf(u'@'))
        return false;
    for (QChar c : text.left(at))
        if (!isMailLocalPartChar(c))
            return false;
    return isLinkHost(text.mid(at + 1));
}

// Characters that end a link in running text.
bool endsLink(QChar c)
{
    return c.isSpace() || c.category() == QChar::Other_Control || c == u'<' || c == u'>' || c == u'"';
}

// A detector leaves closing punctuation out of a link: "netflix.com." links "netflix.com".
bool hasTrailingPunctuation(QStringView text)
{
    // back() needs a character to read; isValidURL has turned empty text away before calling this.
    const QChar last = text.back();
    if (QStringView(u".,:;!?'\"").contains(last))
        return true;
    // A closing parenthesis counts as punctuation when it has no partner: "x.org/a_(b)" is kept
    // whole, "x.org/a)" is not.
    if (last == u')')
        return text.count(u'(') < text.count(u')');
    return false;
}

// After the host: an optional ":port", then anything starting with "/", "?" or "#".
bool isLinkTail(QStringView tail)
{
    qsizetype i = 0;
    if (i < tail.size() && tail.at(i) == u':') {
        ++i;
        const qsizetype digits = i;
        while (i < tail.size() && isAsciiDigit(tail.at(i)))
            ++i;
        // Unlike parseAuthority, a colon without digits is refused here.
        if (i == digits || i - digits > 5)
            return false;
    }
    if (i == tail.size())
        return true;
    return tail.at(i) == u'/' || tail.at(i) == u'?' || tail.at(i) == u'#';
}

bool isSchemeLink(QStringView text)
{
    const qsizetype colon = text.indexOf(u':');
    if (colon <= 0 || !isAsciiAlpha(text.front()))
        return false;
    for (QChar c : text.left(colon))
        if (!isSchemeChar(c))
            return false;
    const QString scheme = text.left(colon).toString().toLower();
    const QStringView rest = text.mid(colon + 1);
    if (scheme == u"mailto")
        return isMailAddress(rest.left(rest.indexOf(u'?') < 0 ? rest.size() : rest.indexOf(u'?')));
    if (scheme == u"tel")
        return !rest.isEmpty();
    if (!rest.startsWith(u"//"))
        return false;
    const QStringView afterSlashes = rest.mid(2);
    qsizetype authorityEnd = 0;
    while (authorityEnd < afterSlashes.size() && !QStringView(u"/?#").contains(afterSlashes.at(authorityEnd)))
        ++authorityEnd;
    QStringView authority = afterSlashes.left(authorityEnd);
    // User and password are dropped, as the host begins after the last "@"; an "@" in the path is
    // already cut off.
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at >= 0)
        authority = authority.mid(at + 1);
    qsizetype hostEnd = authority.size();
    if (authority.startsWith(u'[')) {
        // A missing "]" makes indexOf give -1 and hostEnd 0, which the next test refuses.
        hostEnd = authority.indexOf(u']') + 1;
        if (hostEnd <= 1)
            return false;
    } else if (authority.contains(u':')) {
        hostEnd = authority.indexOf(u':');
    }
    const QStringView host = authority.left(hostEnd);
    if (host.isEmpty())
        return false;
    if (!host.startsWith(u'['))
        for (QChar c : host)
            if (!isHostLabelChar(c) && c != u'.' && c != u'_')
                return false;
    return isLinkTail(authority.mid(hostEnd));
}

bool isBareLink(QStringView text)
{
    if (isMailAddress(text))
        return true;
    qsizetype hostEnd = 0;
    while (hostEnd < text.size() && !QStringView(u":/?#").contains(text.at(hostEnd)))
        ++hostEnd;
    return isLinkHost(text.left(hostEnd)) && isLinkTail(text.mid(hostEnd));
}

// Counted in UTF-16 units of the decoded host, not in the longer escaped form.
constexpr qsizetype longestInternationalHost = 1024;

// Whether a host label mixes scripts the way a look-alike of another name does ("аpple" with a
// Cyrillic "а"): letters of two scripts in one label, but for the mixes a language writes with
// (Latin with the Japanese, Chinese or Korean scripts). Digits, "-" and marks belong to any.
bool mixesScripts(QStringView label)
{
    QList<QChar::Script> scripts;
    for (qsizetype i = 0; i < label.size(); ++i) {
        char32_t c = label.at(i).unicode();
        // Scripts belong to whole characters, so a surrogate pair is joined first; its halves
        // alone would tell nothing about the script.
        if (QChar::isHighSurrogate(c) && i + 1 < label.size() && label.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(label.at(i), label.at(i + 1));
            ++i;
        }
        const QChar::Script script = QChar::script(c);
        if (script == QChar::Script_Common || script == QChar::Script_Inherited || script == QChar::Script_Unknown)
            continue;
        if (!scripts.contains(script))
            scripts.append(script);
    }
    if (scripts.size() < 2)
        return false;
    static const QList<QList<QChar::Script>> languageMixes{
        {QChar::Script_Latin, QChar::Script_Han, QChar::Script_Hiragana, QChar::Script_Katakana},
        {QChar::Script_Latin, QChar::Script_Han, QChar::Script_Bopomofo},
        {QChar::Script_Latin, QChar::Script_Han, QChar::Script_Hangul},
    };
    // One list has to hold all the scripts found. Latin with Han and Hiragana fits the first, Han
    // with Hangul the third; Latin with Cyrillic fits none and counts as mixed.
    return std::none_of(languageMixes.cbegin(), languageMixes.cend(), [&scripts](const QList<QChar::Script>& mix) {
        return std::all_of(scripts.cbegin(), scripts.cend(), [&mix](QChar::Script script) { return mix.contains(script); });
    });
}

} // namespace

// ---- percent-encoding ----------------------------------------------------------------------

QString percentEncoded(const QString& text, AllowedCharacters allowed)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    const ByteSet& set = allowedSet(allowed);
    const QByteArray bytes = text.toUtf8();
    QString result;
    result.reserve(bytes.size());
    for (char byte : bytes) {
        // A plain char may be negative for bytes from 0x80 up, which would spoil the index into
        // the set and the shift below. "é" is the bytes C3 A9 and comes out as "%C3%A9".
        const auto b = static_cast<unsigned char>(byte);
        if (b < 128 && set[b]) {
            result.append(QChar(b));
        } else {
            result.append(u'%');
            result.append(QChar(hex[b >> 4]));
            result.append(QChar(hex[b & 0xF]));
        }
    }
    return result;
}

// Gives nullopt when a "%" lacks its two hex digits or when the bytes are not UTF-8. Bytes are
// gathered first and decoded together, because one character may be spread over several escapes.
std::optional<QString> percentDecoded(const QString& text)
{
    if (!text.contains(u'%'))
        return text;
    // "%" is one byte in UTF-8, so the escapes can be read in the encoded bytes.
    const QByteArray encoded = text.toUtf8();
    QByteArray bytes;
    bytes.reserve(encoded.size());
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        if (encoded.at(i) != '%') {
            bytes.append(encoded.at(i));
            continue;
        }
        if (i + 2 >= encoded.size() || !isHexDigit(QChar(encoded.at(i + 1)))
            || !isHexDigit(QChar(encoded.at(i + 2))))
            return std::nullopt;
        bytes.append(char(encoded.mid(i + 1, 2).toUInt(nullptr, 16)));
        i += 2;
    }
    // A byte-order mark is a character of the text like any other: skipping it would let
    // "%EF%BB%BFexample.com" read as the host "example.com" while the address keeps the mark.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // decode() returns an object that does its work when converted to QString. The type must stay
    // spelled out: with auto, hasError would be asked before anything was decoded. Stateless makes
    // a sequence cut off at the end an error.
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

// ---- Url -----------------------------------------------------------------------------------

std::optional<Url> Url::fromString(const QString& text)
{
    // The parts found are discarded; the text is kept exactly as given, without normalizing case,
    // escapes or slashes.
    if (!parse(text))
        return std::nullopt;
    return Url(text);
}

std::optional<Url> internationalUrl(const QString& text)
{
    const auto beyondAscii = [](QChar c) { return c.unicode() > 127; };
    if (std::none_of(text.cbegin(), text.cend(), beyondAscii))
        return Url::fromString(text);

    QString encoded;
    encoded.reserve(text.size() * 3);
    // The loop header does not advance i; both branches do, one by a character and the other by a
    // whole run.
    for (qsizetype i = 0; i < text.size();) {
        if (!beyondAscii(text.at(i))) {
            encoded.append(text.at(i++));
            continue;
        }
        const qsizetype runStart = i;
        while (i < text.size() && beyondAscii(text.at(i))) {
            // A blank is a blank in any script: the text is words, not an address.
            if (text.at(i).isSpace() || text.at(i).category() == QChar::Other_Control)
                return std::nullopt;
            // Half a character has no UTF-8 form: encoding would write it as a "?".
            if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ++i;
            else if (text.at(i).isSurrogate())
                return std::nullopt;
            ++i;
        }
        // Whole runs, so that a character made of two UTF-16 units is encoded as one.
        encoded.append(percentEncoded(text.mid(runStart, i - runStart), AllowedCharacters::alphanumerics));
    }

    const std::optional<Parts> parts = parse(encoded);
    if (!parts)
        return std::nullopt;
    const QStringView written = writtenHost(encoded, *parts);
    const std::optional<QString> host = written.isEmpty() ? std::nullopt : percentDecoded(written.toString());
    // A host that is plain ASCII stays as written even when the path or query was encoded.
    if (host && std::any_of(host->cbegin(), host->cend(), beyondAscii)) {
        // No name the network knows is that long; refused before the conversion, whose time
        // grows with the square of a label's length.
        if (host->size() > longestInternationalHost)
            return std::nullopt;
        // The name the network knows a host by; a host that has none is no address, nor one of
        // whose names begins with a mark that belongs on a letter before it.
        const auto beginsWithMark = [](QStringView label) {
            if (label.isEmpty())
                return false;
            const QChar::Category category = label.front().category();
            return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
                || category == QChar::Mark_Enclosing;
        };
        for (QStringView label : QStringView(*host).split(QLatin1Char('.'))) {
            if (beginsWithMark(label) || mixesScripts(label))
                return std::nullopt;
        }
        const QByteArray ascii = QUrl::toAce(*host);
        if (ascii.isEmpty())
            return std::nullopt;
        // This must be the last use of parts and written: replacing the host moves the later
        // offsets and may move the buffer the view points into. The new text is therefore parsed
        // afresh.
        encoded.replace(parts->host.start, parts->host.length, QString::fromLatin1(ascii));
    }
    return Url::fromString(encoded);
}

Url Url::fileUrl(const QString& path, bool isDirectory)
{
    QString absolute = QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path);
    // The closing slash marks a directory in the URL. It depends on the caller's flag alone; the
    // disk is not consulted.
    if (isDirectory && !absolute.endsWith(u'/'))
        absolute.append(u'/');
    // Encoding keeps a "#" or "?" of a file name from starting a fragment or query: "a#b" is
    // written "a%23b".
    return Url(QStringLiteral("file://") + percentEncoded(absolute, AllowedCharacters::urlPathAllowed));
}

std::optional<Url> Url::fromQUrl(const QUrl& url)
{
    if (!url.isValid())
        return std::nullopt;
    // The fully encoded form is ASCII, which parse requires.
    return fromString(url.toString(QUrl::FullyEncoded));
}

// Empty for a relative reference, and in the case it was written in, which is why isFileUrl
// compares without regard to case.
QString Url::scheme() const
{
    return partsOf(m_text).scheme.of(m_text);
}

std::optional<QString> Url::user() const
{
    const Span user = partsOf(m_text).user;
    return user.present() ? std::optional(user.of(m_text)) : std::nullopt;
}

std::optional<QString> Url::password() const
{
    const Span password = partsOf(m_text).password;
    return password.present() ? std::optional(password.of(m_text)) : std::nullopt;
}

std::optional<QString> Url::host() const
{
    const QStringView written = writtenHost(m_text, partsOf(m_text));
    if (written.isEmpty())
        return std::nullopt;
    return decodedOrWritten(written.toString());
}

std::optional<int> Url::port() const
{
    const Span port = partsOf(m_text).port;
    if (!port.present() || port.length == 0)
        return std::nullopt;
    return port.of(m_text).toInt();
}

// Decoding turns "%2F" into "/", after which it looks like a separator; percentEncodedPath keeps
// the two apart.
QString Url::path() const
{
    return decodedOrWritten(percentEncodedPath());
}

QString Url::percentEncodedPath() const
{
    return partsOf(m_text).path.of(m_text);
}

std::optional<QString> Url::query() const
{
    const Span query = partsOf(m_text).query;
    return query.present() ? std::optional(query.of(m_text)) : std::nullopt;
}

std::optional<QString> Url::fragment() const
{
    const Span fragment = partsOf(m_text).fragment;
    return fragment.present() ? std::optional(fragment.of(m_text)) : std::nullopt;
}

QList<QueryItem> Url::queryItems() const
{
    return splitQueryItems(query().value_or(QString()));
}

// The first item of that name decides. nullopt stands for a missing name but also for an item
// without "=" or with a value that does not decode.
std::optional<QString> Url::queryItemValue(const QString& name) const
{
    for (const QueryItem& item : queryItems())
        if (item.name == name)
            return item.value;
    return std::nullopt;
}

bool Url::isFileUrl() const
{
    return scheme().compare(u"file", Qt::CaseInsensitive) == 0;
}

bool Url::isWebAddress() const
{
    // One parse: this is asked of every address of an answer.
    const Parts parts = partsOf(m_text);
    const QStringView name = QStringView(m_text).mid(parts.scheme.start, parts.scheme.length);
    const bool web = parts.scheme.present()
        && (name.compare(u"http", Qt::CaseInsensitive) == 0 || name.compare(u"https", Qt::CaseInsensitive) == 0);
    return web && !writtenHost(m_text, parts).isEmpty();
}

QString Url::localPath() const
{
    return withoutFinalSlash(path());
}

QString Url::lastPathComponent() const
{
    const QString trimmed = withoutFinalSlash(path());
    if (trimmed == u"/")
        return trimmed;
    // Without a slash lastIndexOf gives -1 and the whole text is returned. "/a/b/" gives "b".
    return trimmed.mid(trimmed.lastIndexOf(u'/') + 1);
}

QString Url::pathExtension() const
{
    const QString name = lastPathComponent();
    const qsizetype dot = name.lastIndexOf(u'.');
    // A leading dot marks a hidden file and not an extension, and a closing dot has nothing after
    // it: ".profile" and "a." give none, "a.tar.gz" gives "gz".
    if (dot <= 0 || dot + 1 == name.size())
        return QString();
    return name.mid(dot + 1);
}

QUrl Url::toQUrl() const
{
    return QUrl(m_text, QUrl::TolerantMode);
}

// ---- UrlComponents -------------------------------------------------------------------------

std::optional<UrlComponents> UrlComponents::fromUrl(const Url& url)
{
    const QString& text = url.absoluteString();
    const Parts parts = partsOf(text);
    UrlComponents components;
    components.scheme = parts.scheme.of(text);

    // False means a part that is there but does not decode; an absent part is fine and leaves
    // target empty. Any failure makes fromUrl give up, where the decoding accessors of Url would
    // return the text as written.
    auto decodePart = [&](const Span& part, std::optional<QString>& target) {
        if (!part.present())
            return true;
        target = percentDecoded(part.of(text));
        return target.has_value();
    };
    if (!decodePart(parts.user, components.user) || !decodePart(parts.password, components.password)
        || !decodePart(parts.fragment, components.fragment))
        return std::nullopt;

    if (parts.host.present()) {
        QString host = parts.host.of(text);
        if (host.startsWith(u'['))
            host = host.mid(1, host.size() - 2);
        components.host = percentDecoded(host);
        if (!components.host)
            return std::nullopt;
    }
    components.port = url.port();

    const std::optional<QString> path = percentDecoded(parts.path.of(text));
    if (!path)
        return std::nullopt;
    components.path = *path;

    if (parts.query.present()) {
        // Both forms are kept: string() compares them to see whether the items were changed since.
        components.percentEncodedQuery = parts.query.of(text);
        components.queryItems = splitQueryItems(*components.percentEncodedQuery);
    }
    return components;
}

// An empty result means the parts form no valid URL. The early refusals catch parts that would
// produce a legal text with a different meaning.
QString UrlComponents::string() const
{
    if (!scheme.isEmpty()) {
        if (!isAsciiAlpha(scheme.front()))
            return QString();
        for (QChar c : scheme)
            if (!isSchemeChar(c))
                return QString();
    }

    const bool hasAuthority = host || user || password || port;
    const QString encodedPath = percentEncoded(path, AllowedCharacters::urlPathAllowed);
    // Host "h" with path "a" would run together and read back as the host "ha".
    if (hasAuthority && !encodedPath.isEmpty() && !encodedPath.startsWith(u'/'))
        return QString();
    // Without an authority, the path "//x" would read back as the host "x".
    if (!hasAuthority && encodedPath.startsWith(u"//"))
        return QString();
    if (scheme.isEmpty() && !hasAuthority) {
        const qsizetype slash = encodedPath.indexOf(u'/');
        // A colon in the first segment would make it a scheme: "a:b" is refused, "./a:b" is not.
        if (encodedPath.left(slash < 0 ? encodedPath.size() : slash).contains(u':'))
            return QString();
    }

    QString text;
    if (!scheme.isEmpty())
        text += scheme + u':';
    if (hasAuthority) {
        text += u"//";
        // A password without a user still needs the separators and is written ":p@".
        if (user || password) {
            text += percentEncoded(user.value_or(QString()), AllowedCharacters::urlUserAllowed);
            if (password)
                text += u':' + percentEncoded(*password, AllowedCharacters::urlPasswordAllowed);
            text += u'@';
        }
        const QString plainHost = host.value_or(QString());
        if (plainHost.startsWith(u'['))
            text += plainHost;
        else if (plainHost.contains(u':'))
            text += u'[' + plainHost + u']';
        else
            text += percentEncoded(plainHost, AllowedCharacters::urlHostAllowed);
        if (port)
            text += u':' + QString::number(*port);
    }
    text += encodedPath;
    // Items that still match the raw query are written as that raw text, which preserves its
    // encoding: "a=x+y" stays. After an edit each item is encoded anew and the same value becomes
    // "x%2By". With queryItems unset, no query is written at all.
    if (queryItems && percentEncodedQuery && *queryItems == splitQueryItems(*percentEncodedQuery)) {
        text += u'?' + *percentEncodedQuery;
    } else if (queryItems) {
        text += u'?';
        bool first = true;
        for (const QueryItem& item : *queryItems) {
            if (!first)
                text += u'&';
            first = false;
            text += percentEncoded(item.name, AllowedCharacters::urlQueryValueAllowed);
            // No value means no "=", so "b" and "c=" survive the round trip as different items.
            if (item.value)
                text += u'=' + percentEncoded(*item.value, AllowedCharacters::urlQueryValueAllowed);
        }
    }
    if (fragment)
        text += u'#' + percentEncoded(*fragment, AllowedCharacters::urlFragmentAllowed);

    // A host or port that does not read back as written (a bad IP literal, a port out of range).
    if (!parse(text))
        return QString();
    return text;
}

std::optional<Url> UrlComponents::url() const
{
    // The empty string that string() returns on failure is refused by parse, so it becomes nullopt
    // here.
    return Url::fromString(string());
}

// ---- link test -----------------------------------------------------------------------------

bool isValidURL(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (endsLink(c))
            return false;
    if (hasTrailingPunctuation(text))
        return false;
    // "example.com:8080" fails the first test, because "example.com" could be a scheme but no "//"
    // follows; the second takes it as a host with a port.
    return isSchemeLink(text) || isBareLink(text);
}

} // namespace lumivast::platform
