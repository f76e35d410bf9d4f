/*
 * Finds a web page's icons by scanning its HTML for icon links, adding the site's /favicon.ico,
 * and downloading and decoding the candidates. Both public calls first obtain the candidate list
 * from Impl. The preferred download then tries them one at a time, best first, until one decodes;
 * the full download requests them all and gathers the results under a mutex. Parsing and decoding
 * run on the background queue, so a completion must not count on the caller's thread. Pending
 * callbacks share ownership of the Impl, so the lookup itself may be destroyed while requests are
 * under way.
 */
#include "LumivastStreamingAppKit/web/FavIconLookup.h"

#include "LumivastAPIKit/UrlSession.h"
#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/platform/images/ImageDecoding.h"

#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace lumivast {

namespace {

using platform::SignalError;

// Sides assumed for ranking when a link declares no size: a touch icon then counts as 180 and
// another icon as 32. The downloaded image is not compared with them.
constexpr int kAssumedIconSide = 32;
constexpr int kAssumedTouchIconSide = 180;

// A small tolerant reader of HTML tags: enough to find <link> and <base> with their
// attributes, whatever the rest of the page holds.
class TagScanner {
public:
    explicit TagScanner(QString text) : m_text(std::move(text)) {}

    struct Tag {
        QString name; // lower case
        QList<QPair<QString, QString>> attributes; // names in lower case, values decoded
    };

    std::optional<Tag> next()
    {
        // Each pass moves the position past the '<' it found, so the loop ends on any text,
        // however malformed.
        while (true) {
            const qsizetype open = m_text.indexOf(u'<', m_position);
            if (open < 0)
                return std::nullopt;
            m_position = open + 1;
            if (m_text.mid(m_position, 3) == QLatin1String("!--")) {
                // The search starts at the "!--" itself, so "<!-->" already counts as a complete
                // comment.
                skipPast(QStringLiteral("-->"));
                continue;
            }
            const QString name = readName();
            if (name.isEmpty()) {
                continue; // "</x>", "<!doctype>", "< " and the like
            }
            bool closed = false;
            Tag tag{name, readAttributes(closed)};
            // A tag that the page's end cuts off is no tag, as browsers read it.
            if (!closed)
                return std::nullopt;
            // Their text is no markup: a "<link" inside a script string is no link.
            if (name == QLatin1String("script") || name == QLatin1String("style"))
                skipPast(QStringLiteral("</") + name);
            return tag;
        }
    }

private:
    QString readName()
    {
        const qsizetype start = m_position;
        while (m_position < m_text.size() && (m_text[m_position].isLetterOrNumber() || m_text[m_position] == u'-'))
            ++m_position;
        // The position stays after the rejected characters, as with the 3 in "<3". That loses
        // nothing, because next() goes on to search for another '<'.
        if (start == m_position || !m_text[start].isLetter())
            return {};
        return m_text.mid(start, m_position - start).toLower();
    }

    // Reads up to and past the tag's '>', and sets closed only if it was found. Names without a
    // value are kept with an empty one.
    QList<QPair<QString, QString>> readAttributes(bool& closed)
    {
        QList<QPair<QString, QString>> attributes;
        closed = false;
        while (m_position < m_text.size()) {
            skipWhile([](QChar c) { return c.isSpace() || c == u'/'; });
            if (m_position >= m_text.size())
                break;
            if (m_text[m_position] == u'>') {
                ++m_position;
                closed = true;
                break;
            }
            // The name is empty only at a stray '='. The branch below still consumes that sign and
            // its value, so the loop moves on, and the pair is not kept.
            const qsizetype start = m_position;
            skipWhile([](QChar c) { return !c.isSpace() && c != u'=' && c != u'>' && c != u'/'; });
            const QString name = m_text.mid(start, m_position - start).toLower();
            skipWhile([](QChar c) { return c.isSpace(); });
            QString value;
            if (m_position < m_text.size() && m_text[m_position] == u'=') {
                ++m_position;
                skipWhile([](QChar c) { return c.isSpace(); });
                value = readValue();
            }
            if (!name.isEmpty())
                attributes.append({name, decodeEntities(value)});
        }
        return attributes;
    }

    // A quoted value without its closing quote takes the rest of the text, which leaves the tag
    // unclosed, so next() drops it. An unquoted value ends only at a space or '>', not at '/', so
    // that paths such as /img/a.png stay whole.
    QString readValue()
    {
        if (m_position >= m_text.size())
            return {};
        const QChar quote = m_text[m_position];
        if (quote == u'"' || quote == u'\'') {
            const qsizetype end = m_text.indexOf(quote, m_position + 1);
            const qsizetype stop = end < 0 ? m_text.size() : end;
            QString value = m_text.mid(m_position + 1, stop - m_position - 1);
            m_position = end < 0 ? m_text.size() : end + 1;
            return value;
        }
        const qsizetype start = m_position;
        skipWhile([](QChar c) { return !c.isSpace() && c != u'>'; });
        return m_text.mid(start, m_position - start);
    }

    template <class Predicate>
    void skipWhile(Predicate predicate)
    {
        while (m_position < m_text.size() && predicate(m_text[m_position]))
            ++m_position;
    }

    void skipPast(const QString& marker)
    {
        // Without the marker the position goes to the end of the text, so an unfinished comment or
        // script ends the scan. Ignoring case lets "</SCRIPT" close a script, since the tag name
        // was lowered.
        const qsizetype found = m_text.indexOf(marker, m_position, Qt::CaseInsensitive);
        m_position = found < 0 ? m_text.size() : found + marker.size();
    }

    static QString decodeEntities(const QString& value)
    {
        if (!value.contains(u'&'))
            return value;
        // One pass over the original text, so nothing is decoded twice: "a=1&amp;b=2" becomes
        // "a=1&b=2", and "&amp;lt;" becomes "&lt;" and not "<". Entities outside this list stay as
        // written.
        static const QRegularExpression entity(QStringLiteral("&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|amp|quot|apos|lt|gt);"));
        QString decoded;
        qsizetype last = 0;
        for (auto match = entity.globalMatch(value); match.hasNext();) {
            const QRegularExpressionMatch found = match.next();
            decoded += value.mid(last, found.capturedStart() - last);
            const QString body = found.captured(1);
            if (body.startsWith(u'#')) {
                bool ok = false;
                const uint code = body.startsWith(QLatin1String("#x"), Qt::CaseInsensitive) ? body.mid(2).toUInt(&ok, 16)
                                                                                        : body.mid(1).toUInt(&ok, 10);
                // Zero, surrogates and values above the Unicode range are no characters; such a
                // reference disappears from the result. "&#65;" and "&#x41;" both give "A".
                if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
                    const char32_t character = code;
                    decoded += QString::fromUcs4(&character, 1);
                }
            } else {
                static const QHash<QString, QString> named{
                    {"amp", "&"}, {"quot", "\""}, {"apos", "'"}, {"lt", "<"}, {"gt", ">"}};
                decoded += named.value(body);
            }
            last = found.capturedEnd();
        }
        decoded += value.mid(last);
        return decoded;
    }

    QString m_text;
    qsizetype m_position = 0;
};

// The first of several attributes with the same name wins. A missing attribute and an empty one
// look the same to the caller.
QString attribute(const TagScanner::Tag& tag, const QString& name)
{
    for (const auto& [key, value] : tag.attributes) {
        if (key == name)
            return value;
    }
    return {};
}

// "16x16 48x24" gives 48, the longer side of the largest entry. Words such as "any" and sizes of
// zero are ignored, and with nothing left there is no declared side. At most five digits match, so
// the conversion cannot overflow.
std::optional<int> largestDeclaredSide(const QString& sizes)
{
    static const QRegularExpression size(QStringLiteral("^([0-9]{1,5})[xX]([0-9]{1,5})$"));
    std::optional<int> largest;
    for (const QString& token : sizes.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = size.match(token);
        if (!match.hasMatch())
            continue;
        const int side = std::max(match.captured(1).toInt(), match.captured(2).toInt());
        if (side > 0)
            largest = std::max(largest.value_or(0), side);
    }
    return largest;
}

// Checks both the page address and each resolved candidate, so inline data: icons never reach the
// downloader.
bool isWebUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

SignalError error(FavIconLookup::ErrorCode code, const QString& description)
{
    return SignalError(FavIconLookup::errorDomain, code, description);
}

// A lower score is better. For a wanted side of 64, a 48 icon scores (64 - 48) * 4 = 64, a 180
// icon 116 and a 32 icon 128, so they are tried in that order. With no wanted side the negated
// size puts the largest first.
int preferenceScore(const FavIconCandidate& candidate, std::optional<int> side)
{
    const int declared = candidate.declaredSide.value_or(candidate.isTouchIcon ? kAssumedTouchIconSide : kAssumedIconSide);
    if (!side)
        return -declared;
    // Scaling up looks worse than scaling down.
    return declared >= *side ? declared - *side : (*side - declared) * 4;
}

} // namespace

// Returns at most limit distinct web addresses, the page's links first in page order and the
// site's default icon last. Empty HTML still gives the default icon if the limit allows one.
QList<FavIconCandidate> favIconCandidates(const QByteArray& html, const QUrl& pageUrl, int limit)
{
    QList<FavIconCandidate> links;
    QUrl base = pageUrl;
    bool baseSeen = false;
    TagScanner scanner(QString::fromUtf8(html));
    while (const std::optional<TagScanner::Tag> tag = scanner.next()) {
        // Only the first base tag with a non-empty address counts.
        if (tag->name == QLatin1String("base") && !baseSeen) {
            const QString href = attribute(*tag, QStringLiteral("href")).trimmed();
            if (!href.isEmpty()) {
                base = pageUrl.resolved(QUrl(href));
                baseSeen = true;
            }
            continue;
        }
        if (tag->name != QLatin1String("link"))
            continue;
        const QStringList rel = attribute(*tag, QStringLiteral("rel")).toLower().split(
            QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        // The prefix also matches variants such as "apple-touch-icon-precomposed". Splitting rel
        // into words lets "shortcut icon" pass the test below.
        const bool touch = std::any_of(rel.begin(), rel.end(), [](const QString& token) {
            return token.startsWith(QLatin1String("apple-touch-icon"));
        });
        if (!touch && !rel.contains(QLatin1String("icon")))
            continue;
        const QString href = attribute(*tag, QStringLiteral("href")).trimmed();
        if (href.isEmpty())
            continue;
        links.append({QUrl(href), largestDeclaredSide(attribute(*tag, QStringLiteral("sizes"))), touch});
    }

    QList<FavIconCandidate> candidates;
    auto add = [&](FavIconCandidate candidate) {
        // The limit counts accepted candidates, so duplicates and unusable addresses take no
        // place. Of two links to one address the first stays, with its declared size.
        if (candidates.size() >= limit || !isWebUrl(candidate.url))
            return;
        const bool seen = std::any_of(candidates.begin(), candidates.end(),
                                      [&](const FavIconCandidate& other) { return other.url == candidate.url; });
        if (!seen)
            candidates.append(std::move(candidate));
    };
    // Links are resolved only after the whole scan, because a base tag may follow them in the
    // text.
    for (FavIconCandidate& link : links) {
        link.url = base.resolved(link.url);
        add(link);
    }
    // Built from the page's address and not from the base; scheme, host and port remain. If the
    // page links the same address, add() drops this one.
    QUrl fallback = pageUrl.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
    fallback.setPath(QStringLiteral("/favicon.ico"));
    add({fallback, std::nullopt, false});
    return candidates;
}

QList<FavIconCandidate> preferredOrder(QList<FavIconCandidate> candidates, std::optional<int> side)
{
    // The sort is stable, so equal scores keep page order: a link without a size goes before the
    // default icon, both counting as 32.
    std::stable_sort(candidates.begin(), candidates.end(), [side](const FavIconCandidate& a, const FavIconCandidate& b) {
        return preferenceScore(a, side) < preferenceScore(b, side);
    });
    return candidates;
}

// Must be owned by a shared pointer, since its methods call shared_from_this to stay alive until
// their callbacks have run.
struct FavIconLookup::Impl : std::enable_shared_from_this<Impl> {
    std::shared_ptr<api::UrlSession> session;
    Limits limits;

    // Hands done the body of a 2xx answer, or an error for everything else.
    void get(const QUrl& url, qint64 bodyLimit, std::function<void(std::variant<QByteArray, SignalError>)> done) const
    {
        api::UrlRequest request;
        request.url = url;
        request.timeout = limits.timeout;
        request.maximumBodySize = bodyLimit;
        session->dataTask(std::move(request), [url, bodyLimit, done = std::move(done)](const api::UrlResult& result) {
            if (const auto* failure = std::get_if<api::UrlError>(&result)) {
                done(error(downloadFailed, failure->description));
                return;
            }
            const auto& response = std::get<api::UrlResponse>(result);
            // An answer without a status counts as 0 and so as a failure.
            const int status = response.statusCode.value_or(0);
            if (status < 200 || status >= 300) {
                done(error(downloadFailed, QStringLiteral("HTTP status %1 for %2").arg(status).arg(url.toDisplayString())));
                return;
            }
            // Checked here as well as given to the session, so that done never receives a body
            // above the limit.
            if (response.body.size() > bodyLimit) {
                done(error(downloadFailed, QStringLiteral("The answer for %1 is too large").arg(url.toDisplayString())));
                return;
            }
            done(response.body);
        });
    }

    // The page's candidates; a page that cannot be read still has "/favicon.ico".
    void candidates(const QUrl& pageUrl, std::function<void(QList<FavIconCandidate>)> done) const
    {
        get(pageUrl, limits.pageBytes, [self = shared_from_this(), pageUrl, done = std::move(done)](std::variant<QByteArray, SignalError> page) {
            const QByteArray html = std::holds_alternative<QByteArray>(page) ? std::get<QByteArray>(page) : QByteArray();
            // The loader's thread serves every request: read the page elsewhere.
            platform::BackgroundQueue::async([self, pageUrl, html, done] {
                done(favIconCandidates(html, pageUrl, self->limits.candidates));
            });
        });
    }

    // After a failed download done runs directly in the session's callback; after decoding it runs
    // on the background queue.
    void icon(const FavIconCandidate& candidate, std::optional<int> side, std::function<void(IconResult)> done) const
    {
        get(candidate.url, limits.iconBytes, [self = shared_from_this(), url = candidate.url, side, done = std::move(done)](std::variant<QByteArray, SignalError> body) {
            if (auto* failure = std::get_if<SignalError>(&body)) {
                done(*failure);
                return;
            }
            platform::BackgroundQueue::async([self, url, side, bytes = std::get<QByteArray>(body), done] {
                const QSize bound(self->limits.largestIconSide, self->limits.largestIconSide);
                if (std::optional<QImage> image = platform::decodeImage(bytes, platform::ImageOrigin::network, bound, side))
                    done(*image);
                else
                    done(error(unreadableImage, QStringLiteral("%1 holds no readable image").arg(url.toDisplayString())));
            });
        });
    }

    // Requests one candidate at a time, each failure going on with a list shorter by one. If the
    // first of three is unreadable and the second decodes, the third is never requested. The
    // errors of single candidates are dropped; the caller sees only noIcon when the list runs out.
    void tryInOrder(QList<FavIconCandidate> remaining, std::optional<int> side, std::function<void(IconResult)> done) const
    {
        if (remaining.isEmpty()) {
            done(error(noIcon, QStringLiteral("No icon could be loaded")));
            return;
        }
        const FavIconCandidate first = remaining.takeFirst();
        icon(first, side, [self = shared_from_this(), remaining, side, done](IconResult result) {
            if (std::holds_alternative<QImage>(result))
                done(std::move(result));
            else
                self->tryInOrder(remaining, side, done);
        });
    }
};

FavIconLookup::FavIconLookup(std::shared_ptr<api::UrlSession> session) : FavIconLookup(std::move(session), Limits()) {}

FavIconLookup::FavIconLookup(std::shared_ptr<api::UrlSession> session, Limits limits)
    : m_impl(std::make_shared<Impl>())
{
    // A null session means the shared one, so the Impl's methods use the pointer unchecked.
    m_impl->session = session ? std::move(session) : api::UrlSession::shared();
    m_impl->limits = limits;
}

// An unusable address is returned as an error and the completion is then not called. A return of
// nullopt means that the work has started and the outcome goes to the completion.
std::optional<SignalError> FavIconLookup::downloadPreferred(const QUrl& pageUrl, std::optional<int> width,
                                                            std::optional<int> height,
                                                            std::function<void(const IconResult&)> completion) const
{
    if (!isWebUrl(pageUrl))
        return error(badUrl, QStringLiteral("Not a web page address: %1").arg(pageUrl.toDisplayString()));
    std::optional<int> side;
    // The larger wanted dimension decides: 16 by 48 asks for 48, and a single given dimension is
    // used alone. With neither, side stays empty and the largest icon is preferred.
    if (width || height)
        side = std::max(width.value_or(0), height.value_or(0));
    m_impl->candidates(pageUrl, [impl = m_impl, side, completion = std::move(completion)](QList<FavIconCandidate> found) {
        impl->tryInOrder(preferredOrder(std::move(found), side), side, [completion](IconResult result) {
            if (completion)
                completion(result);
        });
    });
    return std::nullopt;
}

void FavIconLookup::downloadAll(const QUrl& pageUrl, std::function<void(const QList<IconResult>&)> completion) const
{
    // An empty std::function throws when called, and the code below calls the completion
    // unchecked.
    if (!completion)
        completion = [](const QList<IconResult>&) {};
    if (!isWebUrl(pageUrl)) {
        const QList<IconResult> results{error(badUrl, QStringLiteral("Not a web page address: %1").arg(pageUrl.toDisplayString()))};
        // A bad address is reported through the completion as a list of one error, on the
        // background queue like decoded results.
        platform::BackgroundQueue::async([completion, results] { completion(results); });
        return;
    }
    m_impl->candidates(pageUrl, [impl = m_impl, completion = std::move(completion)](const QList<FavIconCandidate>& found) {
        // Shared by the callbacks of all icons, which may run on several threads at once; the
        // mutex guards the results and the count.
        struct Collected {
            QMutex mutex;
            QList<std::optional<IconResult>> results;
            qsizetype left = 0;
        };
        // The completion is otherwise called by the last icon's callback, so with no candidates
        // nobody would call it.
        if (found.isEmpty()) {
            completion({});
            return;
        }
        auto collected = std::make_shared<Collected>();
        collected->results.resize(found.size());
        collected->left = found.size();
        for (qsizetype index = 0; index < found.size(); ++index) {
            impl->icon(found[index], std::nullopt, [collected, index, completion](IconResult result) {
                QList<IconResult> all;
                {
                    QMutexLocker lock(&collected->mutex);
                    // Each result goes to its candidate's own slot, so the list keeps candidate
                    // order whichever download ends first.
                    collected->results[index] = std::move(result);
                    // With three candidates the count goes 3, 2, 1 and the first two callbacks
                    // return. The third reaches 0, when every slot is filled, so the optionals
                    // below can be dereferenced.
                    if (--collected->left > 0)
                        return;
                    for (std::optional<IconResult>& each : collected->results)
                        all.append(std::move(*each));
                }
                // Called after the lock's scope has ended, so the caller's code does not run with
                // the mutex held.
                completion(all);
            });
        }
    });
}

} // namespace lumivast
