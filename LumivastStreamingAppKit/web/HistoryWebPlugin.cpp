/*
 * Turns actions called by a page into history entries and titles. The constructor binds action
 * names to lambdas that check the page's arguments and pass typed values on. Visits and media
 * titles work together through the last recorded URL and the last titled URL, which decide whether
 * a visit is new and whether a title is accepted. Titles filed by identifier wait in a map until a
 * visit on an hbo host or the prime video action looks them up, so they must be filed before that.
 */
#include "LumivastStreamingAppKit/web/HistoryWebPlugin.h"

#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"

namespace lumivast {

namespace {

// Only the first argument counts; missing arguments, a non-array, an empty array or a first
// element that is no dictionary all give null, which text() and url() accept.
const quillet::PlainObject* firstDictionary(const quillet::WebPlugin::Arguments& arguments)
{
    const quillet::PlainArray* array = arguments ? quillet::arrayValue(arguments->value()) : nullptr;
    return array && !array->empty() ? quillet::objectValue(array->front()) : nullptr;
}

std::optional<QString> text(const quillet::PlainObject* object, const char* key)
{
    if (!object)
        return std::nullopt;
    const auto found = object->find(QString::fromLatin1(key));
    return found == object->end() ? std::nullopt : quillet::stringValue(found->second);
}

std::optional<platform::Url> url(const quillet::PlainObject* object, const char* key)
{
    const std::optional<QString> value = text(object, key);
    return value ? platform::Url::fromString(*value) : std::nullopt;
}

QString hostOf(const platform::Url& url)
{
    return url.host().value_or(QString());
}

} // namespace

HistoryWebPlugin::HistoryWebPlugin(std::shared_ptr<SiteService> siteService, AddToHistory recordVisit)
    : m_siteService(std::move(siteService))
    , m_addToHistory(recordVisit ? std::move(recordVisit)
                                  : AddToHistory([](const platform::Url& url) { BaseSiteService::addToHistory(url); }))
{
    declareAction(QStringLiteral("addToHistory:"), [this](const Arguments& arguments) {
        const std::optional<platform::Url> address = url(firstDictionary(arguments), "url");
        if (!address) {
            platform::standardOutput(QStringLiteral("Wrong parameter:"));
            return;
        }
        addToHistory(*address);
    });
    declareAction(QStringLiteral("setMediaTitle:"), [this](const Arguments& arguments) {
        const quillet::PlainObject* media = firstDictionary(arguments);
        const std::optional<QString> title = text(media, "title");
        const std::optional<platform::Url> address = url(media, "url");
        if (!title || !address)
            return;
        // The dictionary is not null here, since a title was read from it; a missing or
        // non-boolean force counts as false.
        const auto force = media->find(QStringLiteral("force"));
        setMediaTitle(*title, *address, force != media->end() && quillet::boolValue(force->second).value_or(false));
    });
    declareAction(QStringLiteral("addTitlePayload:"), [this](const Arguments& arguments) {
        const quillet::PlainObject* payload = firstDictionary(arguments);
        const std::optional<QString> title = text(payload, "title");
        const std::optional<QString> identifier = text(payload, "id");
        if (!title || !identifier) {
            platform::standardOutput(QStringLiteral("Wrong parameter:"));
            return;
        }
        m_titlePayload[*identifier] = *title;
    });
    declareAction(QStringLiteral("setCurrentPrimeVideoContent:"), [this](const Arguments& arguments) {
        const quillet::PlainObject* content = firstDictionary(arguments);
        const std::optional<QString> identifier = text(content, "id");
        const std::optional<platform::Url> address = url(content, "url");
        if (!identifier || !address) {
            platform::standardOutput(QStringLiteral("Wrong prime video parameter:"));
            return;
        }
        m_currentPrimeVideoId = identifier;
        m_currentPrimeVideoURL = address;
    });
    declareAction(QStringLiteral("addCurrentPrimeContentToHistory"), [this](const Arguments&) {
        addCurrentPrimeContentToHistory();
    });
}

void HistoryWebPlugin::addToHistory(const platform::Url& address)
{
    if (!address.isWebAddress())
        return;
    // Reporting the current URL again adds no entry. With title T set for A, a visit to B writes T
    // to A once more and then records B.
    if (address != m_currentHistoryURL) {
        if (m_currentTitleURL != address && m_currentTitle && m_currentTitleURL)
            m_siteService->updateHistoryTitle(*m_currentTitle, *m_currentTitleURL);
        m_currentHistoryURL = address;
        m_addToHistory(address);
    }
    // This stands outside the check above, so a title filed after the first report is still
    // applied when the page reports the same URL again.
    if (hostOf(address).contains(QLatin1String("hbo"), Qt::CaseInsensitive))
        applyFiledTitle(address.lastPathComponent(), address);
}

void HistoryWebPlugin::setMediaTitle(const QString& title, const platform::Url& address, bool force)
{
    const QString host = hostOf(address);
    if (host.isEmpty() || host.contains(QLatin1String("hbo"), Qt::CaseInsensitive))
        return;
    // An unforced title passes only while the last recorded URL differs from the last titled one
    // and the text differs from the last title. After A is recorded, a new title for A passes and
    // makes the two URLs equal, so a second one is dropped until another URL is recorded. Before
    // either URL is set they compare equal, so nothing unforced passes.
    const bool apply = force || (m_currentHistoryURL != m_currentTitleURL && (!m_currentTitle || *m_currentTitle != title));
    if (!apply)
        return;
    m_currentTitle = title;
    m_currentTitleURL = address;
    m_siteService->updateHistoryTitle(title, address);
}

void HistoryWebPlugin::addCurrentPrimeContentToHistory()
{
    if (!m_currentPrimeVideoId || !m_currentPrimeVideoURL || !m_currentPrimeVideoURL->isWebAddress())
        return;
    // This calls the recorder directly and leaves m_currentHistoryURL alone, so repeated calls
    // record the same URL again.
    m_addToHistory(*m_currentPrimeVideoURL);
    applyFiledTitle(*m_currentPrimeVideoId, *m_currentPrimeVideoURL);
}

void HistoryWebPlugin::applyFiledTitle(const QString& identifier, const platform::Url& address)
{
    const auto filed = m_titlePayload.find(identifier);
    if (filed != m_titlePayload.end())
        m_siteService->updateHistoryTitle(filed->second, address);
}

} // namespace lumivast
