// What a title with 14,000 offers costs: a title answer of about 2 MiB whose offers come from
// 14,000 providers of a catalogue of as many, read as the catalogue client reads it and turned
// into the offer lists the detail page shows (offerProviders, streamingProviders,
// playMediaURLs); then the detail page's model taking that title on the main thread, with the
// user's 20 channels. Provider names are made up (seeded), crowded at the front of the
// alphabet so that many hold others, as "Amazon Video" holds "Amazon".
#include "BenchSupport.h"
#include "LumivastStreamingAppKit/core/persistence/RealmPersistenceService.h"
#include "LumivastStreamingAppKit/discovery/MediasDetialViewControllerViewModel.h"
#include "LumivastStreamingAppKit/discovery/content-client/JWMediaItem.h"
#include "LumivastStreamingAppKit/discovery/content-client/JustWatchDiscoveryClient.h"
#include "LumivastStreamingAppKit/discovery/content-client/JustWatchProvider.h"
#include "LumivastStreamingAppKit/discovery/content-client/JustWatchRecords.h"
#include "LumivastStreamingAppKit/discovery/content-client/TavrinClient.h"
#include "LumivastStreamingAppKit/platform/process/Bundle.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <QTemporaryDir>
#include <QUuid>

using namespace lumivast;

namespace {

constexpr int kOffers = 14000;

QString siteName(int provider, std::mt19937& random)
{
    return bench::randomLetters(random, 3 + int(random() % 8)) + QString::number(provider % 7);
}

struct TitleWithManyOffers {
    QList<tavrin::JustWatchProvider> catalogue;
    QByteArray answer;
    QStringList sites; // of offer i at i - 1
};

// Offer i comes from provider i: three in four are subscriptions, the others rentals and sales
// in turn, half of those from a store the page shows; in hd and sd; one in fifty on the
// marketplace's site, half of those at a channel's page.
const TitleWithManyOffers& titleWithManyOffers()
{
    static const TitleWithManyOffers title = [] {
        std::mt19937 random(14000);
        const char* const stores[] = {"Amazon", "iTunes", "Google Play", "Youtube"};
        TitleWithManyOffers made;
        nlohmann::json offers = nlohmann::json::array();
        for (int id = 1; id <= kOffers; ++id) {
            tavrin::JustWatchProvider provider;
            provider.id = id;
            provider.clearName = bench::randomLetters(random, 2 + int(random() % 10));
            const char* kind = id % 4 != 0 ? "flatrate" : id % 8 == 0 ? "rent" : "buy";
            if (id % 4 == 0 && id % 16 < 8)
                provider.clearName += QLatin1Char(' ') + QLatin1String(stores[(id / 16) % 4]);
            provider.technicalName = provider.shortName = provider.slug = provider.clearName;
            made.catalogue.append(provider);
            made.sites << QStringLiteral("https://%1.example.com/").arg(siteName(id, random));
            QString address = made.sites.back() + QStringLiteral("t/%1").arg(id);
            if (id % 50 == 0)
                address = QStringLiteral("https://www.amazon.example.com/v/%1%2").arg(id).arg(id % 100 == 0 ? "/watch" : "");
            offers.push_back({{"monetization_type", kind},
                              {"provider_id", id},
                              {"presentation_type", id % 2 ? "hd" : "sd"},
                              {"urls", {{"standard_web", address.toStdString()}}}});
        }
        const nlohmann::json record = {{"id", 5005}, {"title", "Many Offers"}, {"full_path", "/us/movie/many-offers"},
                                       {"object_type", "movie"}, {"offers", std::move(offers)}};
        made.answer = QByteArray::fromStdString(record.dump());
        return made;
    }();
    return title;
}

tavrin::TitleAddressRoots roots()
{
    return tavrin::TitleAddressRoots{tavrin::ServiceRoot::fromString(QStringLiteral("https://images.example.com")),
                                     tavrin::ServiceRoot::fromString(QStringLiteral("https://www.example.com")),
                                     tavrin::ServiceRoot::fromString(QStringLiteral("https://ratings.example.com"))};
}

std::shared_ptr<const tavrin::JWMediaItem> readTitle(const QByteArray& answer)
{
    tavrin::Decoded<tavrin::JWItem> record = tavrin::JWItem::decode(answer);
    if (!record)
        return nullptr;
    return std::make_shared<const tavrin::JWMediaItem>(std::move(record).value(), roots());
}

bool answerFits(benchmark::State& state, const TitleWithManyOffers& title)
{
    state.counters["answerMiB"] = double(title.answer.size()) / (1024.0 * 1024.0);
    if (title.answer.size() <= tavrin::JustWatchDiscoveryClient::maximumTitleSize)
        return true;
    state.SkipWithError("the answer is larger than the client takes");
    return false;
}

void readTitleAndItsOfferLists(benchmark::State& state)
{
    const TitleWithManyOffers& title = titleWithManyOffers();
    if (!answerFits(state, title))
        return;
    tavrin::setJustWatchProviders(title.catalogue);
    qsizetype listed = 0;
    qsizetype streaming = 0;
    qsizetype playable = 0;
    for (auto _ : state) {
        const auto item = readTitle(title.answer);
        if (!item) {
            state.SkipWithError("the answer does not read");
            break;
        }
        listed = item->offerProviders().size();
        streaming = item->streamingProviders().size();
        playable = item->playMediaURLs().size();
    }
    state.counters["offerProviders"] = double(listed);
    state.counters["streamingProviders"] = double(streaming);
    state.counters["playMediaURLs"] = double(playable);
    tavrin::setJustWatchProviders({});
    state.SetLabel("14,000 offers of 14,000 providers: decode, offerProviders, streamingProviders, playMediaURLs");
}
BENCHMARK(readTitleAndItsOfferLists)->Unit(benchmark::kMillisecond);

// The parts of the above one by one, the title read once beforehand.
void offerListsOfAReadTitle(benchmark::State& state)
{
    const TitleWithManyOffers& title = titleWithManyOffers();
    tavrin::setJustWatchProviders(title.catalogue);
    const auto item = readTitle(title.answer);
    if (!item) {
        state.SkipWithError("the answer does not read");
        return;
    }
    for (auto _ : state) {
        switch (state.range(0)) {
        case 0: benchmark::DoNotOptimize(tavrin::JWItem::decode(title.answer)); break;
        case 1: benchmark::DoNotOptimize(item->offerProviders()); break;
        case 2: benchmark::DoNotOptimize(item->streamingProviders()); break;
        case 3: benchmark::DoNotOptimize(item->playMediaURLs()); break;
        }
    }
    tavrin::setJustWatchProviders({});
    const char* const parts[] = {"decode only", "offerProviders", "streamingProviders", "playMediaURLs"};
    state.SetLabel(parts[state.range(0)]);
}
BENCHMARK(offerListsOfAReadTitle)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// Answers every title request at once with the title it holds.
class ReadyTitleClient : public tavrin::TavrinClient {
public:
    std::shared_ptr<const tavrin::MediaItem> title;
    QList<tavrin::MediaGenre> mediaGenres() const override { return {}; }
    QList<tavrin::MediaScoringFilter> mediaScoringFilters() const override { return {}; }
    void searchMedias(const QString&, const tavrin::TavrinFilter&, std::optional<qint64>, CollectionCallback) override {}
    void fetchPopularMedias(const tavrin::TavrinFilter&, std::optional<qint64>, CollectionCallback) override {}
    void fetchNewMedias(const tavrin::TavrinFilter&, std::optional<qint64>, TimedCollectionCallback) override {}
    void fetchMediaDetail(const tavrin::MediaItem&, MediaDetailCallback callback) override { callback(tavrin::MediaDetailResult(title)); }
    void fetchMediaDetail(const QString&, const QString&, MediaDetailCallback callback) override
    {
        callback(tavrin::MediaDetailResult(title));
    }
};

// What the main thread pays when the read title reaches the detail page: its texts, its offers
// and the match of its subscriptions with the user's 20 channels, each on the site of one.
void detailPageTakesTheTitle(benchmark::State& state)
{
    const TitleWithManyOffers& title = titleWithManyOffers();
    tavrin::setJustWatchProviders(title.catalogue);
    QTemporaryDir folder;
    auto persistence = std::make_shared<RealmPersistenceService>(folder.filePath("default.realm"));
    for (int i = 0; i < 20; ++i) {
        // Subscriptions all (offer ids not divisible by 4), none on the marketplace's site.
        const int offer = 700 * i + 7;
        const auto site = platform::Url::fromString(title.sites[offer - 1]);
        persistence->save(Channel{0, std::nullopt, QUuid::createUuid(), QStringLiteral("Channel %1").arg(i), ChannelURL::custom(*site)});
    }
    auto client = std::make_shared<ReadyTitleClient>();
    client->title = readTitle(title.answer);
    if (!client->title) {
        state.SkipWithError("the answer does not read");
        return;
    }
    MediasDetialViewControllerViewModel model(MediaDetailItem::mediaItem(client->title), client, persistence,
                                              SiteURLLocalization{"US", platform::Bundle::main()});
    for (auto _ : state)
        model.loadMediaDetail();
    state.counters["offers"] = double(model.offerProviders().size());
    state.counters["matched"] = double(model.mediaStreamingProviders().size());
    tavrin::setJustWatchProviders({});
    state.SetLabel("the 14,000-offer title applied to the detail page's model, 20 channels");
}
BENCHMARK(detailPageTakesTheTitle)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return lumivast::bench::runBenchmarks(argc, argv);
}
