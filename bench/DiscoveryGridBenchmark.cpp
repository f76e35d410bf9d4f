// What the discovery grid costs its main thread: filling 100 reused poster tiles (posters already
// decoded in the image cache, 500 saved titles in the SQLite store, each tile asking whether its
// title is saved), and applying a 20-title page to a grid of 5,000 titles (the difference by
// identifier and the grid's batch update).
#include "BenchSupport.h"
#include "LumivastAPIKit/UrlSession.h"
#include "LumivastStreamingAppKit/core/persistence/RealmPersistenceService.h"
#include "LumivastStreamingAppKit/discovery/DiscoverableMediasCollectionViewItem.h"
#include "LumivastStreamingAppKit/discovery/TavrinViewControllerViewModel.h"
#include "LumivastStreamingAppKit/discovery/content-client/MediaItem.h"
#include "LumivastStreamingAppKit/discovery/content-client/TavrinClient.h"
#include "LumivastStreamingAppKit/platform/grid/CollectionView.h"
#include "LumivastStreamingAppKit/platform/images/ImageCache.h"
#include "LumivastStreamingAppKit/platform/images/ImageLoader.h"

#include "support/StubMediaItem.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

using namespace lumivast;

namespace {

// Every field but the fixed wording comes from the number, so different numbers give titles with
// different identifiers and posters. For 7 that is identifier "7", name "Title 7" and a poster
// path of /poster/7/s332.
std::shared_ptr<const tavrin::MediaItem> title(int number, const QString& posterRoot)
{
    test::MediaItemValues values;
    values.identifier = QString::number(number);
    values.title = QStringLiteral("Title %1").arg(number);
    values.posterURL = platform::Url::fromString(posterRoot + QStringLiteral("/poster/%1/s332").arg(number));
    // One arg() call fills both %1 places, since it replaces every occurrence of the lowest
    // marker.
    values.uniqueIdentifier = QStringLiteral("justwatch:///?jw_entity_id=tm%1&identifier=%1&mediatype=movie").arg(number);
    return test::StubMediaItem::make(std::move(values));
}

void fill100ReusedTiles(benchmark::State& state)
{
    // Declared first and so destroyed last, after the store and the cache whose files lie in it.
    QTemporaryDir folder;
    const QString posterRoot = QStringLiteral("http://127.0.0.1:1");
    auto persistence = std::make_shared<RealmPersistenceService>(folder.filePath("default.realm"));
    for (int i = 0; i < 500; ++i) {
        // Saved identifiers run from 100000 to 100499 and the tiles show 0 to 99, so every look-up
        // in the timed loop is for a title that is not saved. The numbers differ, so each toggle
        // adds a title and none takes one away again.
        const auto saved = title(100000 + i, posterRoot);
        persistence->toggleSaved(savedMediaItem(*saved));
    }
    auto cache = std::make_shared<platform::ImageCache>(folder.filePath("images"));
    platform::ImageLoader loader(std::make_shared<api::UrlSession>(api::UrlSession::Configuration{true, {}}), cache);

    QList<std::shared_ptr<const tavrin::MediaItem>> titles;
    QImage poster(250, 300, QImage::Format_RGB32);
    poster.fill(Qt::darkCyan);
    for (int i = 0; i < 100; ++i) {
        titles << title(i, posterRoot);
        const QUrl url(titles.back()->posterURL()->absoluteString());
        // The key is built from the poster's own address and the tile's thumbnail size. If either
        // differed from what the tile asks for, the poster would not be found in memory and the
        // loader's work would enter the measure.
        cache->storeInMemory(poster, platform::ImageLoader::cacheKey(url, {DiscoverableMediasCollectionViewItem::posterThumbnailPixelSize}));
    }
    // The 20 or so tiles a grid keeps, reused over and over.
    std::vector<std::unique_ptr<DiscoverableMediasCollectionViewItem>> tiles;
    for (int i = 0; i < 20; ++i) {
        // The tiles get a plain pointer to the loader, which is declared before them and so
        // outlives them.
        tiles.push_back(std::make_unique<DiscoverableMediasCollectionViewItem>(nullptr, &loader));
        tiles.back()->resize(103, 162);
    }
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            // Tile 0 takes titles 0, 20, 40, 60 and 80, and the next round starts it at 0 again,
            // so a refill always brings a different title.
            DiscoverableMediasCollectionViewItem& tile = *tiles[size_t(i % 20)];
            tile.prepareForReuse();
            // A new model for each fill keeps its construction inside the measure; models kept
            // between rounds would hide that cost.
            tile.setViewModel(std::make_shared<DiscoverableMediasCollectionViewItemViewModel>(titles[i], persistence));
            tile.updateContent();
        }
    }
    state.SetLabel("100 tiles: reuse, cell model (saved look-up among 500), title, poster from memory");
}
BENCHMARK(fill100ReusedTiles)->Unit(benchmark::kMillisecond);

// Answers every listing at once with the page it is given.
class PageClient : public tavrin::TavrinClient {
public:
    // Read at the moment of the fetch, so it has to be set before the model is told to load.
    tavrin::MediaCollection next;
    QList<tavrin::MediaGenre> mediaGenres() const override { return {}; }
    QList<tavrin::MediaScoringFilter> mediaScoringFilters() const override { return {}; }
    // The callback is dropped, so a search would never be answered; only the popular listing
    // delivers a page.
    void searchMedias(const QString&, const tavrin::TavrinFilter&, std::optional<qint64>, CollectionCallback) override {}
    void fetchPopularMedias(const tavrin::TavrinFilter&, std::optional<qint64>, CollectionCallback callback) override
    {
        // Runs before the fetch returns and ignores the position asked for: the caller gets
        // whatever `next` holds.
        callback(next);
    }
    void fetchNewMedias(const tavrin::TavrinFilter&, std::optional<qint64>, TimedCollectionCallback) override {}
    void fetchMediaDetail(const tavrin::MediaItem&, MediaDetailCallback) override {}
    void fetchMediaDetail(const QString&, const QString&, MediaDetailCallback) override {}
};

// Reads the count from the model at each call, so the grid and the model can disagree until the
// grid is told of a change. The model is held by reference and must outlive the source.
class GridSource : public platform::CollectionViewDataSource {
public:
    explicit GridSource(const TavrinViewControllerViewModel& model) : m_model(model) {}
    int numberOfItemsInSection(const platform::CollectionView&, int) const override { return m_model.numberOfItems(); }
    platform::CollectionViewItem* itemForIndexPath(platform::CollectionView& grid, const platform::IndexPath&) override
    {
        // The items stay blank, which keeps the cost of filling tiles out of this benchmark. The
        // "tile" identifier has to be registered with the pool beforehand.
        return grid.reusePool().makeItem(QStringLiteral("tile"));
    }

private:
    const TavrinViewControllerViewModel& m_model;
};

void apply20TitlesTo5000(benchmark::State& state)
{
    const QString posterRoot = QStringLiteral("http://127.0.0.1:1");
    auto client = std::make_shared<PageClient>();
    platform::Property<MediasFilterState> filterState{MediasFilterState::off};
    platform::Property<bool> restricted{false};
    auto model = std::make_shared<TavrinViewControllerViewModel>(client, nullptr, MediasFilter{}, filterState, restricted);

    platform::CollectionView grid;
    grid.reusePool().registerItem(QStringLiteral("tile"), [] { return new platform::CollectionViewItem; });
    auto layout = std::make_unique<platform::CollectionViewFlowLayout>();
    layout->setItemSize({103, 162});
    grid.setCollectionViewLayout(std::move(layout));
    GridSource source(*model);
    grid.setDataSource(source.weakReference());
    grid.resize(594, 480);
    grid.show();

    QList<std::shared_ptr<const tavrin::MediaItem>> all;
    for (int i = 0; i < 5000; ++i)
        all << title(i, posterRoot);
    client->next.items = all;
    client->next.page = 1;
    // Stays true for the whole run, as later rounds replace only the items and the page number.
    client->next.hasNextPage = true;
    model->loadMedias();
    QCoreApplication::processEvents();
    // No observer is registered yet, so the grid learns of the first 5,000 titles only through
    // this reload.
    grid.reloadData();
    grid.layoutIfNeeded();

    bool appending = false;
    platform::DisposeBag bag;
    bag.add(model->batchUpdates().observe([&](const platform::ListDifference& difference) {
        // The page-1 answers that reset the grid between rounds are reloaded instead.
        if (!appending)
            return;
        grid.performBatchUpdates([&] {
            QList<platform::IndexPath> inserted;
            // Only insertions are passed on, which is enough because an appended page brings
            // nothing but new identifiers: 20 titles after 5,000 become items 5000 to 5019 of
            // section 0.
            for (int index : difference.insertions)
                inserted.append({0, index});
            grid.insertItems(inserted);
        });
    }));

    // Keeps rising across rounds, 5000 to 5019 and then 5020 to 5039, so a page never repeats an
    // identifier of the base list.
    int next = 5000;
    qint64 page = 2;
    for (auto _ : state) {
        state.PauseTiming();
        QList<std::shared_ptr<const tavrin::MediaItem>> twenty;
        for (int i = 0; i < 20; ++i)
            twenty << title(next++, posterRoot);
        client->next.items = twenty;
        client->next.page = page++;
        // Index 4998 of 5,000, the second to last title, stands for a user who has scrolled to the
        // end.
        model->loadNextPageIfNeeded(model->numberOfItems() - 2);
        // Has to be set before the events are processed, or the observer would ignore the page.
        appending = true;
        state.ResumeTiming();
        // The answer waits on the main queue: this applies it, diff and batch included.
        QCoreApplication::processEvents();
        state.PauseTiming();
        appending = false;
        // Without this check, a round in which no page arrived would count as a very fast one.
        if (grid.numberOfItemsInSection(0) != 5020)
            state.SkipWithError("the page was not appended");
        // Back to 5,000 titles for the next round, outside the measure.
        client->next.items = all;
        client->next.page = 1;
        model->loadMedias();
        QCoreApplication::processEvents();
        // The observer ignored the reset, so the grid still counts 5,020 items; the next insertion
        // would start from the wrong count without this reload.
        grid.reloadData();
        // Does the pending layout now, while the clock is stopped, so that it does not fall into
        // the next round's measure.
        grid.layoutIfNeeded();
        state.ResumeTiming();
    }
    state.SetLabel("a 20-title page appended to 5,000: difference by identifier and the grid's batch update");
}
BENCHMARK(apply20TitlesTo5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return lumivast::bench::runWidgetBenchmarks(argc, argv);
}
