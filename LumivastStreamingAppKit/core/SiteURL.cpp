/*
 * Turns a site key into a regional address in steps: region code to language folder, folder to
 * strings table, key to text, text to URL. The text lookup falls back to the key itself, so only
 * the last step can give nothing.
 */
#include "LumivastStreamingAppKit/core/SiteURL.h"

#include <QMap>

namespace lumivast {

namespace {

const QString kSiteURLTable = QStringLiteral("SiteURL");

} // namespace

SiteURLLocalization SiteURLLocalization::current()
{
    return {platform::currentRegionCode(), platform::Bundle::main()};
}

QString localeIdentifierForRegion(const QString& regionCode)
{
    static const QMap<QString, QString> folders{
        {"US", "en-US"}, {"BA", "bs-BA"}, {"BG", "bg-BG"}, {"CZ", "cs"},    {"DE", "de"},    {"GB", "en-GB"},
        {"HR", "hr-HR"}, {"HU", "hu"},    {"IT", "it"},    {"JP", "ja"},    {"ME", "en-ME"}, {"MK", "mk-MK"},
        {"PL", "pl"},    {"RS", "sr-RS"}, {"RO", "ro"},    {"SI", "sl-SI"}, {"SK", "sk"},
    };
    return folders.value(regionCode, QStringLiteral("en"));
}

QString localizedSiteURLText(const QString& key, const SiteURLLocalization& localization)
{
    // An empty region becomes "US" here and so selects "en-US"; given straight to
    // localeIdentifierForRegion() it would select "en", as an unlisted code such as "FR" does.
    const QString region = localization.regionCode.isEmpty() ? QStringLiteral("US") : localization.regionCode;
    const QString language = localeIdentifierForRegion(region);
    const platform::Bundle& bundle = localization.bundle;

    std::optional<QMap<QString, QString>> table;
    // The folder's existence decides, not its content: if the folder is there but its table cannot
    // be read, the package's own table is not tried and the key is returned.
    if (bundle.pathForResource(language, QStringLiteral("lproj")))
        table = bundle.stringsTable(kSiteURLTable, language);
    else if (const std::optional<QByteArray> bytes = bundle.resourceData(kSiteURLTable, QStringLiteral("strings")))
        table = platform::parseStringsFile(*bytes);
    // An unreadable table is as good as one without the key.
    return table ? table->value(key, key) : key;
}

std::optional<platform::Url> localizedSiteURL(const QString& key, const SiteURLLocalization& localization)
{
    return platform::Url::fromString(localizedSiteURLText(key, localization));
}

} // namespace lumivast
