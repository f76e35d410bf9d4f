/*
 * Turns a navigation into a URL, a title or a dictionary of strings, and builds one from such a
 * dictionary or from the application's settings. The readers try the site first, then the local
 * file, and url() alone has no answer for what is left. The "site" and "localFile" forms go out
 * and come back under the same keys, so dictionary() and fromDictionary() must change together.
 * Building may need services from a resolver; the overloads without one pass the main container.
 */
#include "LumivastStreamingAppKit/core/Navigation.h"

#include "LumivastStreamingAppKit/core/AppProperties.h"
#include "LumivastStreamingAppKit/core/LocalFilesService.h"
#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/core/SiteIdentifier.h"
#include "LumivastStreamingAppKit/core/feature-flags/FeatureFlagsService.h"

namespace lumivast {

namespace {

// The type is checked first because QVariant::toString() would turn numbers into text as well. A
// missing key gives an invalid variant, and so nothing.
std::optional<platform::Url> urlFromText(const QVariant& value)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return platform::Url::fromString(value.toString());
}

} // namespace

const QStringList& playableMediaExtensions()
{
    static const QStringList extensions{
        "avi", "mpeg", "mpeg1", "mpeg2", "mpeg4", "mts", "divx", "m1v", "m2ts", "mpg", "mp2", "mp3",
        "mp4", "mov", "3gp", "3gp2", "3g2", "3gpp", "3gpp2", "ogg", "oga", "ogv", "ogx", "wmv",
        "wma", "asf", "webm", "flv", "ts", "wav", "vob", "mkv", "mka", "m4p", "m4v",
    };
    return extensions;
}

std::optional<platform::Url> Navigation::url() const
{
    if (const Site* site = asSite())
        return site->url;
    if (const LocalFile* file = asLocalFile())
        return file->accessor ? std::optional(file->accessor->url()) : std::nullopt;
    return std::nullopt;
}

QString Navigation::displayName() const
{
    if (const Site* site = asSite())
        return SiteIdentifier::displayNameFor(site->url);
    if (const LocalFile* file = asLocalFile())
        return file->accessor ? file->accessor->url().lastPathComponent() : QString();
    // With the other two kinds ruled out the variant holds a Local, so the pointer is not null.
    return asLocal()->url.lastPathComponent();
}

QVariantMap Navigation::dictionary() const
{
    if (const Site* site = asSite()) {
        QVariantMap form{{"type", "site"},
                         {"url", site->url.absoluteString()},
                         {"siteId", SiteIdentifier::fromUrl(site->url).rawValue()}};
        // A page still at the address it was opened at names its channel by itself.
        if (site->channelURL && site->channelURL->absoluteString() != site->url.absoluteString())
            form.insert("channelURL", site->channelURL->absoluteString());
        return form;
    }
    if (const LocalFile* file = asLocalFile()) {
        QVariantMap form{{"type", "localFile"}};
        // Without an accessor only the type is written, and fromDictionary() gives nothing for
        // such an entry because it has no "url".
        if (file->accessor) {
            form.insert("url", file->accessor->url().absoluteString());
            if (const auto folder = file->accessor->folder())
                form.insert("folder", folder->absoluteString());
        }
        return form;
    }
    return {{"type", "localURL"}, {"url", asLocal()->url.absoluteString()}};
}

std::optional<Navigation> Navigation::fromDictionary(const QVariantMap& dictionary)
{
    return fromDictionary(dictionary, mainContainer());
}

std::optional<Navigation> Navigation::fromDictionary(const QVariantMap& dictionary, di::Resolver& resolver)
{
    const QVariant type = dictionary.value("type");
    if (type.typeId() != QMetaType::QString)
        return std::nullopt;

    if (type.toString() == QLatin1String("site")) {
        // A readable "url" wins over "siteId", even if the two disagree. The translation flag is
        // not part of the dictionary, so the site reads back with it set to true.
        if (auto address = urlFromText(dictionary.value("url")))
            return site(std::move(*address), true, urlFromText(dictionary.value("channelURL")));
        // Only an entry without a usable address needs its site's default.
        const QVariant siteId = dictionary.value("siteId");
        if (siteId.typeId() != QMetaType::QString)
            return std::nullopt;
        const auto identifier = SiteIdentifier::fromRawValue(siteId.toString());
        if (!identifier)
            return std::nullopt;
        if (auto address = identifier->defaultURL(SiteURLLocalization::current(), resolver))
            return site(std::move(*address));
        return std::nullopt;
    }

    if (type.toString() == QLatin1String("localFile")) {
        const auto file = urlFromText(dictionary.value("url"));
        if (!file)
            return std::nullopt;
        const auto folder = urlFromText(dictionary.value("folder"));
        // Asked for only once the file's address has been read, so an entry without one needs no
        // service. A missing or unreadable "folder" is no failure: the file is then reached
        // directly.
        const auto localFiles = resolver.require<LocalFilesService>();
        if (!localFiles)
            return std::nullopt;
        return localFile(localFiles->makeFileAccessor(*file, folder));
    }
    // The "localURL" form that dictionary() writes ends here too, as does an unknown type.
    return std::nullopt;
}

Navigation Navigation::defaultSite(const AppProperties& appProperties)
{
    return defaultSite(appProperties, mainContainer());
}

Navigation Navigation::defaultSite(const AppProperties& appProperties, di::Resolver& resolver)
{
    const auto flags = resolver.require<FeatureFlagsService>();
    // Without a flags service this is false, and the default site is used rather than the
    // production one.
    const bool inProduction = flags && flags->isEnabled(QStringLiteral("inProductionMode"));
    return site(inProduction ? appProperties.defaultSiteProd() : appProperties.defaultSite());
}

} // namespace lumivast
