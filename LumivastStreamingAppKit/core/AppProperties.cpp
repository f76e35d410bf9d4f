/*
 * Answers questions about the application's fixed configuration from a dictionary read out of a
 * property list, and builds mail and store links on top of it. The link methods call the virtual
 * getters and put their text together into a URL, so they work for any subclass that supplies the
 * values. The getters look their key up anew on each call; a failed lookup gives an empty result,
 * except for the two home pages, where it ends the process. PListBasedAppProperties::make loads
 * the dictionary and applies the home page setting before the object exists, so the getters need
 * not know about that setting.
 */
#include "LumivastStreamingAppKit/core/AppProperties.h"

#include "LumivastAPIKit/EnvironmentSetting.h"

#include "LumivastStreamingAppKit/core/SiteURL.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/platform/process/OsRelease.h"
#include "LumivastStreamingAppKit/platform/storage/PropertyList.h"

#include <QSysInfo>

#include <cstdlib>

namespace lumivast {

namespace {

// The store page host (a setting); the application is listed there under its numeric
// identifier.
QString storeHost()
{
    return api::environmentSetting("LUMIVAST_STORE_HOST", QStringLiteral("store.example.com"));
}

} // namespace

RunningSystem RunningSystem::current()
{
    // The text is read once and both fields are looked up in it. Each falls back to QSysInfo on
    // its own, since some rolling distributions give a NAME but no VERSION_ID.
    const QString osRelease = platform::OsRelease::read();
    return {platform::OsRelease::value(osRelease, QStringLiteral("NAME")).value_or(QSysInfo::productType()),
            platform::OsRelease::value(osRelease, QStringLiteral("VERSION_ID")).value_or(QSysInfo::productVersion())};
}

std::optional<platform::Url> AppProperties::issueReportMailURL(const std::optional<QString>& context) const
{
    // The prefix sorts incoming mail by kind. It is added outside feedbackSubject, so when no
    // subject is configured the mail still carries the bare prefix.
    return mailURL(QStringLiteral("Issue - ") + feedbackSubject(context));
}

std::optional<platform::Url> AppProperties::featureRequestMailURL(const std::optional<QString>& context) const
{
    return mailURL(QStringLiteral("Feature Request - ") + feedbackSubject(context));
}

std::optional<platform::Url> AppProperties::questionMailURL(const std::optional<QString>& context) const
{
    return mailURL(QStringLiteral("Question - ") + feedbackSubject(context));
}

std::optional<platform::Url> AppProperties::contactMailURL() const
{
    // With no context the subject ends in "(-)", and there is no prefix to mark the mail as one of
    // the three kinds above.
    return mailURL(feedbackSubject(std::nullopt));
}

std::optional<platform::Url> AppProperties::appStoreURL() const
{
    return storeURL(QStringLiteral("?mt=12"));
}

std::optional<platform::Url> AppProperties::appStoreReviewURL() const
{
    return storeURL(QStringLiteral("?mt=12&ls=1"));
}

// Only the subject is percent-encoded; the address goes into the text exactly as configured.
std::optional<platform::Url> AppProperties::mailURL(const QString& subject) const
{
    // The subject carries the system's name: an "&" or "+" in it must not end or change the field.
    const QString text = QStringLiteral("mailto:") + feedbackEmail() + QStringLiteral("?subject=") +
                         platform::percentEncoded(subject, platform::AllowedCharacters::urlQueryValueAllowed);
    std::optional<platform::Url> url = platform::Url::fromString(text);
    if (!url)
        platform::systemLog(QStringLiteral("[ERROR] invalid mail address for key `feedback` in AppProperties.plist file"));
    return url;
}

// The query is appended as it stands, so callers must pass text that is already valid in a URL,
// including the leading "?". With the identifier "123" and the query "?mt=12" the path and query
// become "/app/id123?mt=12".
std::optional<platform::Url> AppProperties::storeURL(const QString& query) const
{
    const QString text = QStringLiteral("https://") + storeHost() + QStringLiteral("/app/id") + itcID() + query;
    std::optional<platform::Url> url = platform::Url::fromString(text);
    if (!url)
        platform::systemLog(QStringLiteral("[ERROR] invalid identifier for key `itcID` in AppProperties.plist file"));
    return url;
}

// No method changes the dictionary after this, so repeated calls of a getter see the same
// configuration.
BaseAppProperties::BaseAppProperties(QVariantMap dictionary, Environment environment)
    : m_dictionary(std::move(dictionary)), m_environment(std::move(environment))
{
}

QString BaseAppProperties::itcID() const
{
    return platform::exactValue<QString>(m_dictionary.value(QStringLiteral("itcID"))).value_or(QString());
}

QString BaseAppProperties::feedbackEmail() const
{
    // The address lies one level down, in the "feedback" dictionary; a missing dictionary and a
    // missing "email" both give an empty string.
    const std::optional<QVariantMap> feedback = platform::exactValue<QVariantMap>(m_dictionary.value(QStringLiteral("feedback")));
    if (!feedback)
        return {};
    return platform::exactValue<QString>(feedback->value(QStringLiteral("email"))).value_or(QString());
}

QString BaseAppProperties::feedbackSubject(const std::optional<QString>& context) const
{
    const std::optional<QVariantMap> feedback = platform::exactValue<QVariantMap>(m_dictionary.value(QStringLiteral("feedback")));
    const std::optional<QString> subject =
        feedback ? platform::exactValue<QString>(feedback->value(QStringLiteral("subject"))) : std::nullopt;
    // Without a configured subject the version and system details are left out as well, and the
    // system is not queried.
    if (!subject)
        return {};
    // A caller may pass an environment whose function is empty; calling that would throw
    // std::bad_function_call, so the real system is used instead.
    const RunningSystem system = m_environment.system ? m_environment.system() : RunningSystem::current();
    // For the subject "Feedback", short version 4.6, build 120 and no context this gives "Feedback
    // (V4.6-120) (Debian GNU/Linux 12) (-)".
    return *subject + QStringLiteral(" (V") + m_environment.bundle.shortVersion() + u'-' +
           m_environment.bundle.buildVersion() + QStringLiteral(") (") + system.name + u' ' + system.version +
           QStringLiteral(") (") + context.value_or(QStringLiteral("-")) + u')';
}

// Empty when the dictionary or its "pageUrl" is missing, or when the text makes no URL. Nothing is
// logged in these cases, because the application can run without a support page.
std::optional<platform::Url> BaseAppProperties::supportURL() const
{
    const std::optional<QVariantMap> support = platform::exactValue<QVariantMap>(m_dictionary.value(QStringLiteral("support")));
    if (!support)
        return std::nullopt;
    const std::optional<QString> page = platform::exactValue<QString>(support->value(QStringLiteral("pageUrl")));
    return page ? platform::Url::fromString(*page) : std::nullopt;
}

platform::Url BaseAppProperties::defaultSite() const
{
    return requiredUrl(QStringLiteral("defaultSite"));
}

platform::Url BaseAppProperties::defaultSiteProd() const
{
    return requiredUrl(QStringLiteral("defaultSiteProd"));
}

// Returns a plain URL so that callers need no failure branch. The check happens when a page is
// asked for, not when the list is loaded: make accepts a list that lacks these keys.
platform::Url BaseAppProperties::requiredUrl(const QString& key) const
{
    const std::optional<QString> text = platform::exactValue<QString>(m_dictionary.value(key));
    std::optional<platform::Url> url = text ? platform::Url::fromString(*text) : std::nullopt;
    if (!url) {
        // Without a home page no window can show anything: the package is broken.
        platform::systemLog(QStringLiteral("[ERROR] missing URL for key `%1` in AppProperties.plist file").arg(key));
        std::abort();
    }
    return *url;
}

// Picks the entries whose configured "url" text appears among the default identifiers. The result
// keeps the order of the entries, not that of the identifiers.
QList<ChannelSuggestion> BaseAppProperties::channelSuggestions() const
{
    const std::optional<QVariantList> entries = platform::exactValue<QVariantList>(m_dictionary.value(QStringLiteral("channelSuggestions")));
    const std::optional<QVariantList> identifierValues =
        platform::exactValue<QVariantList>(m_dictionary.value(QStringLiteral("defaultChannelSuggestionIdentifiers")));
    if (!entries || !identifierValues || entries->isEmpty())
        return {};
    const std::optional<QStringList> identifierTexts = platform::exactTextList(*identifierValues);
    if (!identifierTexts)
        return {};
    const QStringList& identifiers = *identifierTexts;

    // Taken once before the loop, so that all suggestions are localized for the same region.
    const QString region = m_environment.regionCode ? m_environment.regionCode() : platform::currentRegionCode();
    QList<ChannelSuggestion> suggestions;
    for (const QVariant& value : *entries) {
        const std::optional<QVariantMap> entry = platform::exactValue<QVariantMap>(value);
        // An entry that is no dictionary discards the whole result, including suggestions already
        // collected. An entry that merely lacks a title, address or image is skipped below.
        if (!entry)
            return {};
        const std::optional<QString> title = platform::exactValue<QString>(entry->value(QStringLiteral("title")));
        const std::optional<QString> urlText = platform::exactValue<QString>(entry->value(QStringLiteral("url")));
        const std::optional<QString> imageName = platform::exactValue<QString>(entry->value(QStringLiteral("imageName")));
        // The identifier is compared with the address as written in the list, before localization
        // changes it.
        if (!title || !urlText || !imageName || !identifiers.contains(*urlText))
            continue;
        std::optional<platform::Url> url =
            localizedSiteURL(*urlText, SiteURLLocalization{region, m_environment.bundle});
        // Where localization yields no address, the configured one is used unchanged; only if that
        // makes no URL either is the entry dropped.
        if (!url)
            url = platform::Url::fromString(*urlText);
        if (!url)
            continue;
        // The lower-cased words of the title go in as the last field: "Daily News" gives "daily"
        // and "news". Two spaces in a row would add an empty word, as split keeps empty parts.
        suggestions.append({*title, *url, ChannelSuggestionImageType::local(*imageName),
                            title->toLower().split(u' ')});
    }
    return suggestions;
}

std::shared_ptr<PListBasedAppProperties> PListBasedAppProperties::make(const QString& name, Environment environment)
{
    const std::optional<QVariant> list = environment.bundle.propertyList(name);
    const std::optional<QVariantMap> dictionary = list ? platform::exactValue<QVariantMap>(*list) : std::nullopt;
    // A missing list and a list that is no dictionary end here alike, with the same message;
    // callers must check for null.
    if (!dictionary) {
        platform::systemLog(QStringLiteral("[ERROR] No such file: %1 found").arg(name));
        return nullptr;
    }
    QVariantMap values = *dictionary;
    // The home page is an outside host like any other: a setting may put it elsewhere.
    const QString homePage = api::environmentSetting("LUMIVAST_DEFAULT_SITE", QString());
    // An empty setting leaves the list's own pages in place. The text is not checked here: one
    // that makes no URL stops the process in requiredUrl, once a home page is asked for.
    if (!homePage.isEmpty()) {
        values.insert(QStringLiteral("defaultSite"), homePage);
        values.insert(QStringLiteral("defaultSiteProd"), homePage);
    }
    // The environment is moved last, since its bundle is needed above to find the list.
    return std::make_shared<PListBasedAppProperties>(std::move(values), std::move(environment));
}

} // namespace lumivast
