/*
 * Turns a catalogue title into what its row shows and passes saving on to the persistence service.
 * The constructor picks out the two scores once, and the text and image methods derive their
 * results from them on each call. No saved flag is kept here: isNotSaved() asks the service every
 * time, and the service's change signal is forwarded without data, so a listener has to ask again.
 */
#include "LumivastStreamingAppKit/address-bar/MovieSuggestionCollectionViewItemViewModel.h"

#include "LumivastStreamingAppKit/address-bar/SuggestionImages.h"
#include "LumivastStreamingAppKit/core/SavedMediaItem.h"
#include "LumivastStreamingAppKit/core/persistence/PersistenceService.h"
#include "LumivastStreamingAppKit/discovery/content-client/MediaItem.h"

#include <QLocale>

#include <cmath>

namespace lumivast {

const QString MovieSuggestionCollectionViewItemViewModel::freshScoreImageName = QStringLiteral("rotten-fresh");
const QString MovieSuggestionCollectionViewItemViewModel::redScoreImageName = QStringLiteral("rotten-red");
const QString MovieSuggestionCollectionViewItemViewModel::lowScoreImageName = QStringLiteral("rotten-low");

namespace {

// The name must match exactly, including case, and a second score from the same provider is
// ignored. A missing list and a list without the provider both give nullopt.
std::optional<double> firstScore(const std::optional<QList<tavrin::Scoring>>& scores, const QString& providerName)
{
    if (!scores)
        return std::nullopt;
    for (const tavrin::Scoring& score : *scores) {
        if (score.providerName == providerName)
            return score.value;
    }
    return std::nullopt;
}

} // namespace

MovieSuggestionCollectionViewItemViewModel::MovieSuggestionCollectionViewItemViewModel(
    std::shared_ptr<const tavrin::MediaItem> mediaItem, std::shared_ptr<PersistenceService> persistenceService)
    : m_persistenceService(std::move(persistenceService)), m_mediaItem(std::move(mediaItem))
{
    const std::optional<QList<tavrin::Scoring>> scores = m_mediaItem->scores();
    m_rottenTomatoesScore = firstScore(scores, QStringLiteral("Rotten Tomatoes"));
    m_imdbScore = firstScore(scores, QStringLiteral("IMDB"));

    // The observer captures a weak pointer to the cell that holds this, not this itself. The cell
    // goes away with the view model, so a change reported afterwards fails to lock and sends
    // nothing.
    const std::weak_ptr<MovieSuggestionCollectionViewItemViewModel*> weakSelf = m_self;
    m_disposeBag.add(m_persistenceService->persistenceServiceSavedMediaItemChange().observe(
        [weakSelf](const QList<SavedMediaItem>&) {
            if (const auto self = weakSelf.lock())
                (*self)->m_bookmarkPersistenceState.send();
        }));
}

MovieSuggestionCollectionViewItemViewModel::~MovieSuggestionCollectionViewItemViewModel() = default;

QString MovieSuggestionCollectionViewItemViewModel::title() const
{
    return m_mediaItem->title();
}

QString MovieSuggestionCollectionViewItemViewModel::rottenTomatoesText() const
{
    // Beyond 2^53 a double holds no fractional part to cut, and a whole number of that size is
    // no percentage anyone reads: such values get no text, as infinities and NaN do.
    constexpr double largestShown = 9007199254740992.0;
    if (!m_rottenTomatoesScore || !std::isfinite(*m_rottenTomatoesScore) || std::abs(*m_rottenTomatoesScore) > largestShown)
        return QString();
    // The limit above also keeps the value within qint64, outside which the conversion would be
    // undefined.
    return QString::number(qint64(std::trunc(*m_rottenTomatoesScore))) + u'%';
}

std::optional<QString> MovieSuggestionCollectionViewItemViewModel::rottenTomatoesImageName() const
{
    if (!m_rottenTomatoesScore || std::isnan(*m_rottenTomatoesScore))
        return std::nullopt;
    // The uncut score decides: 75.5 gets the fresh image beside the text "75%", while exactly 75
    // falls through to the red one.
    if (*m_rottenTomatoesScore > 75)
        return freshScoreImageName;
    if (*m_rottenTomatoesScore >= 60)
        return redScoreImageName;
    return lowScoreImageName;
}

std::optional<QImage> MovieSuggestionCollectionViewItemViewModel::rottenTomatoesImage() const
{
    const std::optional<QString> name = rottenTomatoesImageName();
    return name ? bundledImage(*name) : std::nullopt;
}

QString MovieSuggestionCollectionViewItemViewModel::imdbText() const
{
    if (!m_imdbScore)
        return QString();
    // 8 comes out as "8" and gains its tenths below; 7.5 already has a point, and a form with an
    // exponent would be spoilt by a suffix.
    QString text = QString::number(*m_imdbScore, 'g', QLocale::FloatingPointShortest);
    // "8" reads as a count; a score is shown with its tenths.
    if (std::isfinite(*m_imdbScore) && !text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

bool MovieSuggestionCollectionViewItemViewModel::isNotSaved() const
{
    return !m_persistenceService->isMediaItemSaved(m_mediaItem->uniqueIdentifier());
}

void MovieSuggestionCollectionViewItemViewModel::toggleSaved()
{
    m_persistenceService->toggleSaved(savedMediaItem(*m_mediaItem));
}

} // namespace lumivast
