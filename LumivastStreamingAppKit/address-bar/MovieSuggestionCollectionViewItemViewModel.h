#pragma once

#include "LumivastStreamingAppKit/address-bar/AutoSuggestionCellViewModel.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/events/reactive/PassthroughSubject.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"

#include <QImage>
#include <QString>

#include <memory>
#include <optional>

namespace lumivast {

class PersistenceService;

namespace tavrin {
class MediaItem;
}

// Where a film row's watch control sends its title: the suggestion list, which opens the
// title's detail as picking the row does.
class MovieSuggestionCollectionViewItemViewModelDelegate
    : public platform::WeaklyReferenced<MovieSuggestionCollectionViewItemViewModelDelegate> {
public:
    virtual ~MovieSuggestionCollectionViewItemViewModelDelegate() = default;
    virtual void openMedia(const std::shared_ptr<const tavrin::MediaItem>& mediaItem) = 0;
};

// A row of the suggestion list for a film or a series the catalogue found: its scores, whether
// the user saved it, and saving or removing it. Main thread only.
class MovieSuggestionCollectionViewItemViewModel : public AutoSuggestionCellViewModel {
public:
    // Score icons, by the tomato score: above 75, 60 to 75, below 60.
    static const QString freshScoreImageName;
    static const QString redScoreImageName;
    static const QString lowScoreImageName;

    MovieSuggestionCollectionViewItemViewModel(std::shared_ptr<const tavrin::MediaItem> mediaItem,
                                               std::shared_ptr<PersistenceService> persistenceService);
    ~MovieSuggestionCollectionViewItemViewModel() override;
    MovieSuggestionCollectionViewItemViewModel(const MovieSuggestionCollectionViewItemViewModel&) = delete;
    MovieSuggestionCollectionViewItemViewModel& operator=(const MovieSuggestionCollectionViewItemViewModel&) = delete;

    const std::shared_ptr<const tavrin::MediaItem>& mediaItem() const { return m_mediaItem; }
    // The first scores named exactly "Rotten Tomatoes" and "IMDB"; none without one.
    std::optional<double> rottenTomatoesScore() const { return m_rottenTomatoesScore; }
    std::optional<double> imdbScore() const { return m_imdbScore; }

    platform::WeakReference<MovieSuggestionCollectionViewItemViewModelDelegate> delegate() const { return m_delegate; }
    void setDelegate(platform::WeakReference<MovieSuggestionCollectionViewItemViewModelDelegate> delegate)
    {
        m_delegate = std::move(delegate);
    }

    // Whether the pointer or the keyboard highlights the row; false at first.
    platform::Property<bool> mouseInside{false};
    // Sent whenever the saved titles change, whichever row or screen changed them.
    platform::PassthroughSubject<platform::Void> bookmarkPersistenceState() const { return m_bookmarkPersistenceState; }

    // The tomato score cut to a whole number, with "%" ("85%" for 85.9); "" without a score or
    // for one that is no finite number.
    QString rottenTomatoesText() const;
    // The score icon's name; none without a score.
    std::optional<QString> rottenTomatoesImageName() const;
    std::optional<QImage> rottenTomatoesImage() const;
    // The IMDB score in the shortest form that reads back as the same number, whole numbers with
    // ".0" ("7.5", "8.0"); "" without one.
    QString imdbText() const;

    // Whether the user has not saved the title.
    bool isNotSaved() const;
    // Saves the title, or removes it when it is saved; every row showing it hears of it.
    void toggleSaved();

    AutoSuggestionCellType cellType() const override { return AutoSuggestionCellType::movie; }
    bool isHighlighted() const override { return mouseInside.value(); }
    void setHighlighted(bool highlighted) override { mouseInside.setValue(highlighted); }
    QString title() const override;

private:
    std::shared_ptr<PersistenceService> m_persistenceService;
    std::shared_ptr<const tavrin::MediaItem> m_mediaItem;
    std::optional<double> m_rottenTomatoesScore;
    std::optional<double> m_imdbScore;
    platform::PassthroughSubject<platform::Void> m_bookmarkPersistenceState;
    platform::WeakReference<MovieSuggestionCollectionViewItemViewModelDelegate> m_delegate;
    std::shared_ptr<MovieSuggestionCollectionViewItemViewModel*> m_self =
        std::make_shared<MovieSuggestionCollectionViewItemViewModel*>(this);
    platform::DisposeBag m_disposeBag;
};

} // namespace lumivast
