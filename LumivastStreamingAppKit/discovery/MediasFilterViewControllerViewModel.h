#pragma once

#include "LumivastStreamingAppKit/discovery/MediasFilter.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace lumivast {

// The sheet's model, as a genre check box reaches it.
class MediasFilterGenreCollectionViewItemViewModelDelegate
    : public platform::WeaklyReferenced<MediasFilterGenreCollectionViewItemViewModelDelegate> {
public:
    virtual ~MediasFilterGenreCollectionViewItemViewModelDelegate() = default;
    // The check box of the genre with this id was clicked.
    virtual void toggleGenreSelection(qint64 genreId) = 0;
};

// One genre check box of the filter sheet.
class MediasFilterGenreCollectionViewItemViewModel {
public:
    MediasFilterGenreCollectionViewItemViewModel(MediaFilterGenre mediaGenre,
                                                 platform::WeakReference<MediasFilterGenreCollectionViewItemViewModelDelegate> delegate);

    // A copy of the filter's entry as it was when the cell was made.
    const MediaFilterGenre& mediaGenre() const { return m_mediaGenre; }
    MediasFilterGenreCollectionViewItemViewModelDelegate* delegate() const { return m_delegate.get(); }
    // What the check box shows; starts as the entry's selection. Set by "select all", "clear
    // all" and Reset; a click on the box changes the box and the filter, not this.
    const platform::Property<bool>& isSelected() const { return m_isSelected; }
    platform::Property<bool>& isSelected() { return m_isSelected; }

private:
    MediaFilterGenre m_mediaGenre;
    platform::WeakReference<MediasFilterGenreCollectionViewItemViewModelDelegate> m_delegate;
    platform::Property<bool> m_isSelected;
};

// The sheet's coordinator, as the sheet's model reaches it.
class MediasFilterViewControllerViewModelDelegate
    : public platform::WeaklyReferenced<MediasFilterViewControllerViewModelDelegate> {
public:
    virtual ~MediasFilterViewControllerViewModelDelegate() = default;
    // The discovery screen's default filter, or none.
    virtual std::optional<MediasFilter> defaultMediasFilter() = 0;
    // Close the sheet.
    virtual void dismissMediasFilter() = 0;
};

// A year text as a number: an optional "+" or "-", then one or more digits 0-9 and nothing else;
// none for anything else, the empty text, or a number beyond 64 bits.
std::optional<qint64> yearNumber(const QString& text);

// The filter sheet's logic. It edits a copy of the applied filter with one property per control
// and hands the copy to the updater on Apply; Cancel drops it. The one exception is
// userChannelsResultsOnly: it is the discovery screen's own property, so a change takes effect
// at once, whatever the sheet does next.
//
// The year texts: a text that is a number Y is taken into the filter only when 1900 <= Y <= the
// current calendar year (asked at each check) and the range stays ordered (the other text must
// be a number on the right side of Y); any other text leaves the filter's year as it is. The
// bounds the controls offer (minimumYear, maximumYear) are the filter's own and are checked by
// the view.
//
// The rating: a slider value becomes the rating rounded to one decimal (halves away from zero);
// a rating goes to the first scoring entry named exactly "IMDB" (none: only the controls move),
// back to the slider value and, as compactDescription(), to the label. The two are bound to each
// other and settle in one pass; a stored score with more decimals is rounded as soon as the
// model is made.
//
// Main thread only.
class MediasFilterViewControllerViewModel final : public MediasFilterGenreCollectionViewItemViewModelDelegate {
public:
    using CellViewModel = MediasFilterGenreCollectionViewItemViewModel;

    MediasFilterViewControllerViewModel(MediasFilter mediasFilter, platform::Property<bool> userChannelsResultsOnly,
                                        std::shared_ptr<MediasFilterUpdater> mediasFilterUpdater);
    MediasFilterViewControllerViewModel(const MediasFilterViewControllerViewModel&) = delete;
    MediasFilterViewControllerViewModel& operator=(const MediasFilterViewControllerViewModel&) = delete;

    MediasFilterViewControllerViewModelDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(platform::WeakReference<MediasFilterViewControllerViewModelDelegate> delegate) { m_delegate = std::move(delegate); }

    // The working copy.
    const MediasFilter& mediasFilter() const { return m_mediasFilter; }
    const std::shared_ptr<MediasFilterUpdater>& mediasFilterUpdater() const { return m_mediasFilterUpdater; }

    // Written by the view.
    platform::Property<QString>& releaseYearFrom() { return m_releaseYearFrom; }
    platform::Property<QString>& releaseYearUntil() { return m_releaseYearUntil; }
    platform::Property<double>& imdbRatingSliderValue() { return m_imdbRatingSliderValue; }
    platform::Property<DiscoverableMediaFetchType>& mediasFilterFetchType() { return m_mediasFilterFetchType; }
    platform::Property<tavrin::MediaType>& mediasType() { return m_mediasType; }
    platform::Property<bool>& userChannelsResultsOnly() { return m_userChannelsResultsOnly; }

    // Read by the view.
    const platform::Property<double>& imdbRating() const { return m_imdbRating; }
    const platform::Property<QString>& imdbRatingText() const { return m_imdbRatingText; }
    // Enabled unless every genre is selected / unless none is.
    const platform::Property<bool>& isSelectAllButtonEnabled() const { return m_isSelectAllButtonEnabled; }
    const platform::Property<bool>& isClearAllButtonEnabled() const { return m_isClearAllButtonEnabled; }
    // The filter's year bounds.
    double minimumYear() const { return m_minimumYear; }
    double maximumYear() const { return m_maximumYear; }
    // The number of genre cells.
    int numberOfGenres() const { return int(m_mediasFilter.mediaGenres.size()); }

    // A new cell model for the genre at `item` (0-based, within numberOfGenres()), kept in
    // cellsViewModels(), which only grows.
    std::shared_ptr<CellViewModel> makeGenreCellViewModel(int item);
    const QList<std::shared_ptr<CellViewModel>>& cellsViewModels() const { return m_cellsViewModels; }

    // Selects or clears every genre, in the filter and on every cell made so far.
    void setAllGenresSelected(bool selected);
    // Flips the filter's entry of the first genre with this id; the cells are left alone (the
    // clicked box shows the new state already).
    void toggleGenreSelection(qint64 genreId) override;

    // Hands the working copy to the updater, then asks the delegate to close the sheet.
    void applyMediasFilter();
    // Asks the delegate to close the sheet; nothing is applied.
    void cancelMediasFilter();
    // Loads the delegate's default filter into every control, every genre selected; neither
    // applies nor closes. Nothing without a delegate or a default filter. The year bounds and
    // userChannelsResultsOnly stay.
    void resetMediasFilter();

private:
    void bindFilter();
    void updateGenreButtons();
    static double imdbScore(const MediasFilter& filter);

    std::shared_ptr<MediasFilterUpdater> m_mediasFilterUpdater;
    MediasFilter m_mediasFilter;
    platform::Property<bool> m_userChannelsResultsOnly;
    platform::WeakReference<MediasFilterViewControllerViewModelDelegate> m_delegate;
    QList<std::shared_ptr<CellViewModel>> m_cellsViewModels;
    platform::Property<QString> m_releaseYearFrom{QString()};
    platform::Property<QString> m_releaseYearUntil{QString()};
    double m_minimumYear = 0;
    double m_maximumYear = 0;
    platform::Property<double> m_imdbRating{0};
    platform::Property<double> m_imdbRatingSliderValue{0};
    platform::Property<QString> m_imdbRatingText{QString()};
    platform::Property<bool> m_isSelectAllButtonEnabled{true};
    platform::Property<bool> m_isClearAllButtonEnabled{false};
    platform::Property<DiscoverableMediaFetchType> m_mediasFilterFetchType{DiscoverableMediaFetchType::popular};
    platform::Property<tavrin::MediaType> m_mediasType{tavrin::MediaType::all};
    // Last: its observations hold `this` and end before any other member goes.
    platform::DisposeBag m_disposeBag;
};

} // namespace lumivast
