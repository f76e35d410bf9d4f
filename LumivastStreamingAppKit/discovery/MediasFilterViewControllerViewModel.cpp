/*
 * Turns control values into edits on a private MediasFilter and hands that copy out on Apply. The
 * constructor loads the properties from the filter, then bindFilter() subscribes the rules that
 * write later property changes back into m_mediasFilter. Genres take a separate route: their flags
 * are changed directly in the copy, and updateGenreButtons() then recomputes the two button
 * states. Closing goes through a weakly held delegate, so without one Apply still updates the
 * filter but nothing is dismissed.
 */
#include "LumivastStreamingAppKit/discovery/MediasFilterViewControllerViewModel.h"

#include <cmath>

namespace lumivast {

namespace {

// Lower bound in both year rules: a short text such as "201" reads as a number but falls below it,
// so the filter keeps its year.
constexpr qint64 earliestYear = 1900;

// The rating a slider value stands for: one decimal, halves away from zero.
double roundedRating(double sliderValue)
{
    // For example 7.25 becomes 72.5, rounds to 73 and gives 7.3.
    return std::round(sliderValue * 10) / 10;
}

// Points into the filter's own list, so the result is good only until that list changes; the
// rating rule looks it up again at each write.
tavrin::MediaScoringFilter* imdbEntry(MediasFilter& filter)
{
    for (tavrin::MediaScoringFilter& entry : filter.scoringFilter) {
        if (entry.name == QLatin1String(imdbScoringName))
            return &entry;
    }
    return nullptr;
}

} // namespace

std::optional<qint64> yearNumber(const QString& text)
{
    qsizetype digitsFrom = 0;
    if (text.startsWith(u'+') || text.startsWith(u'-'))
        digitsFrom = 1;
    // Catches both the empty text (0 == 0) and a lone sign (1 == 1), which would otherwise pass
    // the digit loop without a single digit.
    if (text.size() == digitsFrom)
        return std::nullopt;
    // toLongLong() alone would accept surrounding spaces, so the characters are checked here
    // first.
    for (qsizetype i = digitsFrom; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    }
    bool fits = false;
    const qint64 number = text.toLongLong(&fits);
    // With only digits left, the conversion fails just when the number does not fit 64 bits.
    if (!fits)
        return std::nullopt;
    return number;
}

// The selection is read from the member because the parameter has already been moved from; this
// relies on m_mediaGenre being declared before m_isSelected.
MediasFilterGenreCollectionViewItemViewModel::MediasFilterGenreCollectionViewItemViewModel(
    MediaFilterGenre mediaGenre, platform::WeakReference<MediasFilterGenreCollectionViewItemViewModelDelegate> delegate)
    : m_mediaGenre(std::move(mediaGenre)), m_delegate(std::move(delegate)), m_isSelected(m_mediaGenre.isSelected)
{
}

MediasFilterViewControllerViewModel::MediasFilterViewControllerViewModel(MediasFilter mediasFilter,
                                                                         platform::Property<bool> userChannelsResultsOnly,
                                                                         std::shared_ptr<MediasFilterUpdater> mediasFilterUpdater)
    : m_mediasFilterUpdater(std::move(mediasFilterUpdater)),
      m_mediasFilter(std::move(mediasFilter)),
      m_userChannelsResultsOnly(std::move(userChannelsResultsOnly))
{
    // The properties are filled before bindFilter() because its observers replay what they find:
    // bound first, they would write the defaults, such as a rating of 0, into the filter.
    m_mediasFilterFetchType.setValue(m_mediasFilter.filterFetchType);
    m_mediasType.setValue(m_mediasFilter.mediaType);
    m_releaseYearFrom.setValue(QString::number(m_mediasFilter.releaseYearFrom));
    m_releaseYearUntil.setValue(QString::number(m_mediasFilter.releaseYearUntil));
    m_imdbRating.setValue(imdbScore(m_mediasFilter));
    bindFilter();
    m_minimumYear = double(m_mediasFilter.minimumReleaseYear);
    m_maximumYear = double(m_mediasFilter.maximumReleaseYear);
    updateGenreButtons();
}

void MediasFilterViewControllerViewModel::bindFilter()
{
    // Observing replays the current value, so every rule below runs once on the given filter.
    m_disposeBag.add(m_releaseYearFrom.compactMap(yearNumber).observe([this](qint64 year) {
        // The other year is read from its text, not from the filter. With "2010" as the upper
        // text, "2015" is refused here and the filter keeps its earlier first year. Texts that are
        // no number are dropped by compactMap and never get this far.
        const std::optional<qint64> until = yearNumber(m_releaseYearUntil.value());
        if (year >= earliestYear && until && *until >= year && year <= currentCalendarYear())
            m_mediasFilter.releaseYearFrom = year;
    }));
    m_disposeBag.add(m_releaseYearUntil.compactMap(yearNumber).observe([this](qint64 year) {
        const std::optional<qint64> from = yearNumber(m_releaseYearFrom.value());
        if (year >= earliestYear && from && year >= *from && year <= currentCalendarYear())
            m_mediasFilter.releaseYearUntil = year;
    }));
    m_disposeBag.add(m_mediasFilterFetchType.observe(
        [this](DiscoverableMediaFetchType type) { m_mediasFilter.filterFetchType = type; }));
    m_disposeBag.add(m_imdbRating.observe([this](double rating) {
        if (tavrin::MediaScoringFilter* entry = imdbEntry(m_mediasFilter))
            entry->minimumScoringValue = rating;
    }));
    // These two bindings form a loop; a value that comes back round to the binding delivering
    // it is dropped, so a slider value settles as its rounded rating in one pass.
    m_disposeBag.add(m_imdbRating.bind(m_imdbRatingSliderValue));
    m_disposeBag.add(m_imdbRating.map(compactDescription).bind(m_imdbRatingText));
    // Bound after the rating has reached the slider; the other way round, the slider's initial 0
    // would overwrite the stored score. A stored 7.26 goes to the slider, comes back as 7.3, and
    // that value reaches the scoring entry, the slider and the label.
    m_disposeBag.add(m_imdbRatingSliderValue.map(roundedRating).bind(m_imdbRating));
    m_disposeBag.add(m_mediasType.observe([this](tavrin::MediaType type) { m_mediasFilter.mediaType = type; }));
}

double MediasFilterViewControllerViewModel::imdbScore(const MediasFilter& filter)
{
    for (const tavrin::MediaScoringFilter& entry : filter.scoringFilter) {
        if (entry.name == QLatin1String(imdbScoringName))
            return entry.minimumScoringValue;
    }
    // Without an IMDB entry the slider starts at 0.
    return 0;
}

void MediasFilterViewControllerViewModel::updateGenreButtons()
{
    qsizetype selected = 0;
    for (const MediaFilterGenre& genre : m_mediasFilter.mediaGenres) {
        if (genre.isSelected)
            ++selected;
    }
    // With three genres and one selected, both buttons are enabled. With no genres at all, 0
    // equals the size and both are disabled.
    m_isSelectAllButtonEnabled.setValue(selected != m_mediasFilter.mediaGenres.size());
    m_isClearAllButtonEnabled.setValue(selected != 0);
}

std::shared_ptr<MediasFilterGenreCollectionViewItemViewModel> MediasFilterViewControllerViewModel::makeGenreCellViewModel(int item)
{
    // The cell gets its own copy of the entry, so later changes to the filter reach it only
    // through the list it is appended to below.
    auto cell = std::make_shared<CellViewModel>(m_mediasFilter.mediaGenres.at(item),
                                                MediasFilterGenreCollectionViewItemViewModelDelegate::weakReference());
    m_cellsViewModels.append(cell);
    return cell;
}

void MediasFilterViewControllerViewModel::setAllGenresSelected(bool selected)
{
    // Filter and cells hold separate flags, so both are written; otherwise the boxes and the
    // applied filter would disagree.
    for (MediaFilterGenre& genre : m_mediasFilter.mediaGenres)
        genre.isSelected = selected;
    for (const std::shared_ptr<CellViewModel>& cell : m_cellsViewModels)
        cell->isSelected().setValue(selected);
    updateGenreButtons();
}

void MediasFilterViewControllerViewModel::toggleGenreSelection(qint64 genreId)
{
    // An unknown id falls through the loop and changes nothing, the buttons included.
    for (MediaFilterGenre& genre : m_mediasFilter.mediaGenres) {
        if (genre.genre.id == genreId) {
            genre.isSelected = !genre.isSelected;
            updateGenreButtons();
            return;
        }
    }
}

void MediasFilterViewControllerViewModel::applyMediasFilter()
{
    // The filter is handed over before the sheet is asked to close, since closing ends with the
    // coordinator being reported as finished. A null updater skips only this step.
    if (m_mediasFilterUpdater)
        m_mediasFilterUpdater->updateMediasFilter(m_mediasFilter);
    if (MediasFilterViewControllerViewModelDelegate* delegate = m_delegate.get())
        delegate->dismissMediasFilter();
}

void MediasFilterViewControllerViewModel::cancelMediasFilter()
{
    if (MediasFilterViewControllerViewModelDelegate* delegate = m_delegate.get())
        delegate->dismissMediasFilter();
}

void MediasFilterViewControllerViewModel::resetMediasFilter()
{
    MediasFilterViewControllerViewModelDelegate* delegate = m_delegate.get();
    if (!delegate)
        return;
    std::optional<MediasFilter> defaultFilter = delegate->defaultMediasFilter();
    if (!defaultFilter)
        return;
    // Replaced before the controls are set, because a year rule may still see the other control's
    // old text. With 1950 to 1960 showing and a default of 1970 to 2020, "1970" is refused against
    // 1960, but the copy already holds 1970.
    m_mediasFilter = *defaultFilter;
    // The rules bound to the controls write the same values back into the working copy.
    m_releaseYearFrom.setValue(QString::number(defaultFilter->releaseYearFrom));
    m_releaseYearUntil.setValue(QString::number(defaultFilter->releaseYearUntil));
    m_mediasFilterFetchType.setValue(defaultFilter->filterFetchType);
    m_imdbRating.setValue(imdbScore(*defaultFilter));
    m_mediasType.setValue(defaultFilter->mediaType);
    // Runs last and overrides the genre flags that came with the default filter; it also refreshes
    // the cells and the two buttons.
    setAllGenresSelected(true);
}

} // namespace lumivast
