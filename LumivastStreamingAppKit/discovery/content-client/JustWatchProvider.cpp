/*
 * Reads provider entries from JSON, writes them back, and holds the one catalogue the whole
 * process shares. A download's bytes go through decodeCatalogue, which reads each entry with its
 * nested objects; the resulting list is indexed by id in a JustWatchProviderCatalogue and then
 * published by one of the two setters. Readers take a shared pointer to whatever is current. A
 * published catalogue is const, so the mutex guards only the pointer to it, and a reader holds the
 * lock no longer than one pointer copy.
 */
#include "LumivastStreamingAppKit/discovery/content-client/JustWatchProvider.h"

#include "LumivastStreamingAppKit/discovery/content-client/JsonCoding.h"

#include <QMutex>
#include <QMutexLocker>

namespace lumivast::tavrin {

namespace {

template <class E>
nlohmann::ordered_json enumerationArray(const QList<E>& members)
{
    // Made an array explicitly: a default-made JSON value is null, so an empty list would
    // otherwise be written as null instead of [].
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const E member : members)
        array.push_back(enumerationString(member));
    return array;
}

struct CurrentCatalogue {
    QMutex mutex;
    // Never null: it starts as an empty catalogue and the setter turns null into one, so readers
    // dereference it unchecked.
    std::shared_ptr<const JustWatchProviderCatalogue> catalogue = std::make_shared<const JustWatchProviderCatalogue>();
};

CurrentCatalogue& current()
{
    // Built on the first call, which C++ makes safe between threads, so code running during static
    // initialisation can already use it.
    static CurrentCatalogue instance;
    return instance;
}

} // namespace

Packages Packages::read(const nlohmann::json& value, const CodingPath& path)
{
    const ObjectReader object(value, path);
    // The values fill the struct by position. All six have the same type, so a swapped pair would
    // still compile and silently mix up platforms; keep this order equal to the declaration.
    return Packages{
        object.required<AndroidTv>("android_tv"), object.required<AndroidTv>("fire_tv"),
        object.required<AndroidTv>("tvos"),       object.required<AndroidTv>("tizenos"),
        object.required<AndroidTv>("webos"),      object.required<AndroidTv>("xbox"),
    };
}

nlohmann::ordered_json Packages::toJson() const
{
    // ordered_json keeps the order of insertion, where plain json sorts by key, so the order of
    // the assignments is the order written.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["android_tv"] = enumerationString(androidTv);
    object["fire_tv"] = enumerationString(fireTv);
    object["tvos"] = enumerationString(tvos);
    object["tizenos"] = enumerationString(tizenos);
    object["webos"] = enumerationString(webos);
    object["xbox"] = enumerationString(xbox);
    return object;
}

DataClass DataClass::read(const nlohmann::json& value, const CodingPath& path)
{
    const ObjectReader object(value, path);
    return DataClass{object.required<QList<JSONAny>>("deeplink_data"), object.required<Packages>("packages")};
}

nlohmann::ordered_json DataClass::toJson() const
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    nlohmann::ordered_json deeplinks = nlohmann::ordered_json::array();
    for (const JSONAny& deeplink : deeplinkData)
        deeplinks.push_back(deeplink.toJson());
    object["deeplink_data"] = std::move(deeplinks);
    object["packages"] = packages.toJson();
    return object;
}

JustWatchProvider JustWatchProvider::read(const nlohmann::json& value, const CodingPath& path)
{
    const ObjectReader object(value, path);
    // Filled by position, as in Packages: the three names and the two priorities are neighbours of
    // equal type, so the compiler won't notice a swap.
    return JustWatchProvider{
        object.required<qint64>("id"),
        object.required<QString>("technical_name"),
        object.required<QString>("short_name"),
        object.required<QString>("clear_name"),
        object.required<qint64>("display_priority"),
        object.required<qint64>("priority"),
        object.required<QList<MonetizationType>>("monetization_types"),
        object.required<QString>("icon_url"),
        object.required<QString>("icon_blur_hash"),
        object.required<QString>("slug"),
        object.required<DataClass>("data"),
        object.optional<QStringList>("addon_packages"),
        object.optional<QList<ParentPackage>>("parent_packages"),
    };
}

nlohmann::ordered_json JustWatchProvider::toJson() const
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["id"] = id;
    object["technical_name"] = technicalName.toStdString();
    object["short_name"] = shortName.toStdString();
    object["clear_name"] = clearName.toStdString();
    object["display_priority"] = displayPriority;
    object["priority"] = priority;
    object["monetization_types"] = enumerationArray(monetizationTypes);
    object["icon_url"] = iconURL.toStdString();
    object["icon_blur_hash"] = iconBlurHash.toStdString();
    object["slug"] = slug.toStdString();
    object["data"] = data.toJson();
    // Absent and empty stay distinct: an absent list writes no key, an empty one writes []. A
    // member received as null reads as absent, so it is left out when written back.
    if (addonPackages) {
        nlohmann::ordered_json packages = nlohmann::ordered_json::array();
        for (const QString& package : *addonPackages)
            packages.push_back(package.toStdString());
        object["addon_packages"] = std::move(packages);
    }
    if (parentPackages)
        object["parent_packages"] = enumerationArray(*parentPackages);
    return object;
}

Decoded<QList<JustWatchProvider>> JustWatchProvider::decodeCatalogue(const QByteArray& json)
{
    return decodeJson<QList<JustWatchProvider>>(json);
}

// The index holds positions, not pointers, so it stays right when a catalogue is copied. Ids 8, 9,
// 8 give 8 -> 0 and 9 -> 1; the third entry stays in the list but no look-up reaches it.
JustWatchProviderCatalogue::JustWatchProviderCatalogue(QList<JustWatchProvider> providers) : m_providers(std::move(providers))
{
    m_firstEntryById.reserve(m_providers.size());
    for (qsizetype index = 0; index < m_providers.size(); ++index) {
        // QHash::insert overwrites an existing key, so without this test the last duplicate would
        // win instead of the first.
        if (!m_firstEntryById.contains(m_providers[index].id))
            m_firstEntryById.insert(m_providers[index].id, index);
    }
}

// The pointer leads into this catalogue's own list. Keep the shared pointer to the catalogue for
// as long as the entry is used, since a replacement may free the old one at any time.
const JustWatchProvider* JustWatchProviderCatalogue::provider(qint64 id) const
{
    const auto found = m_firstEntryById.constFind(id);
    return found == m_firstEntryById.cend() ? nullptr : &m_providers[*found];
}

JustWatchProviders justWatchProviders()
{
    std::shared_ptr<const JustWatchProviderCatalogue> catalogue = justWatchProviderCatalogue();
    // Taken before the move below, which can leave the local pointer null. The result points at
    // the list but shares ownership of the whole catalogue.
    const QList<JustWatchProvider>* list = &catalogue->providers();
    return JustWatchProviders(std::move(catalogue), list);
}

std::shared_ptr<const JustWatchProviderCatalogue> justWatchProviderCatalogue()
{
    CurrentCatalogue& instance = current();
    QMutexLocker lock(&instance.mutex);
    // The copy is made before the lock is released. Two calls may return different catalogues, so
    // work that needs consistent names should keep one result throughout.
    return instance.catalogue;
}

void setJustWatchProviders(QList<JustWatchProvider> providers)
{
    // The index is built here, on the calling thread and before the lock is taken, so a large list
    // delays the caller but not readers.
    setJustWatchProviderCatalogue(std::make_shared<const JustWatchProviderCatalogue>(std::move(providers)));
}

void setJustWatchProviderCatalogue(std::shared_ptr<const JustWatchProviderCatalogue> catalogue)
{
    if (!catalogue)
        catalogue = std::make_shared<const JustWatchProviderCatalogue>();
    CurrentCatalogue& instance = current();
    QMutexLocker lock(&instance.mutex);
    // The catalogue replaced goes with the argument, once the lock is released: freeing thousands
    // of entries holds no reader up.
    std::swap(instance.catalogue, catalogue);
}

} // namespace lumivast::tavrin
