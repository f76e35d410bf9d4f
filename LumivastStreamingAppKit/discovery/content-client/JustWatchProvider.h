#pragma once

#include "LumivastStreamingAppKit/discovery/content-client/JSONAny.h"
#include "LumivastStreamingAppKit/discovery/content-client/JsonCodingTypes.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// The catalogue's list of streaming providers, read from the providers answer (a JSON array of
// entries, see JsonCoding.h for the rules). The titles name their offers from it: an offer
// carries only a provider id, looked up by JustWatchProvider::id for its clearName. Nothing
// else of an entry is interpreted; it is carried as received. Texts are kept exactly as
// received; "icon_url" is text only: the program never downloads or shows a provider's icon.
namespace lumivast::tavrin {

enum class MonetizationType { ads, buy, cinema, flatrate, free, rent };
enum class ParentPackage { amp, prv };
// Whether the provider's app exists on a device platform: "" or "enabled", nothing else.
enum class AndroidTv { empty, enabled };

template <>
struct JsonEnumeration<MonetizationType> {
    static constexpr std::string_view name = "MonetizationType";
    static constexpr std::array<std::pair<MonetizationType, std::string_view>, 6> cases{{
        {MonetizationType::ads, "ads"},
        {MonetizationType::buy, "buy"},
        {MonetizationType::cinema, "cinema"},
        {MonetizationType::flatrate, "flatrate"},
        {MonetizationType::free, "free"},
        {MonetizationType::rent, "rent"},
    }};
};

template <>
struct JsonEnumeration<ParentPackage> {
    static constexpr std::string_view name = "ParentPackage";
    static constexpr std::array<std::pair<ParentPackage, std::string_view>, 2> cases{{
        {ParentPackage::amp, "amp"},
        {ParentPackage::prv, "prv"},
    }};
};

template <>
struct JsonEnumeration<AndroidTv> {
    static constexpr std::string_view name = "AndroidTv";
    static constexpr std::array<std::pair<AndroidTv, std::string_view>, 2> cases{{
        {AndroidTv::empty, ""},
        {AndroidTv::enabled, "enabled"},
    }};
};

// The provider's apps per device platform; all six members required.
struct Packages {
    AndroidTv androidTv = AndroidTv::empty;  // "android_tv"
    AndroidTv fireTv = AndroidTv::empty;     // "fire_tv"
    AndroidTv tvos = AndroidTv::empty;       // "tvos"
    AndroidTv tizenos = AndroidTv::empty;    // "tizenos"
    AndroidTv webos = AndroidTv::empty;      // "webos"
    AndroidTv xbox = AndroidTv::empty;       // "xbox"

    static Packages read(const nlohmann::json& value, const CodingPath& path);
    nlohmann::ordered_json toJson() const;
};

// An entry's "data" object; both members required.
struct DataClass {
    QList<JSONAny> deeplinkData; // "deeplink_data", any JSON (may be empty)
    Packages packages;           // "packages"

    static DataClass read(const nlohmann::json& value, const CodingPath& path);
    nlohmann::ordered_json toJson() const;
};

// One catalogue entry. Members 1 to 11 required; the two package lists are absent when the
// member is missing or null, and written only when present.
struct JustWatchProvider {
    qint64 id = 0;                                   // "id"
    QString technicalName;                           // "technical_name"
    QString shortName;                               // "short_name"
    QString clearName;                               // "clear_name": the name shown for its offers
    qint64 displayPriority = 0;                      // "display_priority"
    qint64 priority = 0;                             // "priority"
    QList<MonetizationType> monetizationTypes;       // "monetization_types" (may be empty)
    QString iconURL;                                 // "icon_url"
    QString iconBlurHash;                            // "icon_blur_hash"
    QString slug;                                    // "slug"
    DataClass data;                                  // "data"
    std::optional<QStringList> addonPackages;        // "addon_packages"
    std::optional<QList<ParentPackage>> parentPackages; // "parent_packages"

    static JustWatchProvider read(const nlohmann::json& value, const CodingPath& path);
    // The members in the order above.
    nlohmann::ordered_json toJson() const;

    // The providers answer, whole: one bad entry fails it all, naming the entry ("[3].data...").
    static Decoded<QList<JustWatchProvider>> decodeCatalogue(const QByteArray& json);
};

using JustWatchProviders = std::shared_ptr<const QList<JustWatchProvider>>;

// A catalogue and its look-up by provider id, made once for each catalogue: a title with
// thousands of offers looks up one entry per offer, and a scan of a catalogue of thousands of
// entries for each would take minutes.
class JustWatchProviderCatalogue {
public:
    JustWatchProviderCatalogue() = default;
    explicit JustWatchProviderCatalogue(QList<JustWatchProvider> providers);

    const QList<JustWatchProvider>& providers() const { return m_providers; }
    // The first entry with that id, the one a scan from the front finds; none when no entry has it.
    const JustWatchProvider* provider(qint64 id) const;

private:
    QList<JustWatchProvider> m_providers;
    QHash<qint64, qsizetype> m_firstEntryById;
};

// The process's provider catalogue: empty until the first catalogue download of a catalogue
// client succeeds; each later success replaces it whole (never merged), a failure leaves it. The
// client replaces it on the main thread only; a reader on any thread gets a whole catalogue.
// justWatchProviders() is the list of justWatchProviderCatalogue(), kept alive by it.
JustWatchProviders justWatchProviders();
std::shared_ptr<const JustWatchProviderCatalogue> justWatchProviderCatalogue();
void setJustWatchProviders(QList<JustWatchProvider> providers);
// The same for a catalogue made beforehand (off the main thread); none stands for an empty one.
void setJustWatchProviderCatalogue(std::shared_ptr<const JustWatchProviderCatalogue> catalogue);

} // namespace lumivast::tavrin
