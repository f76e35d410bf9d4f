#pragma once

#include "LumivastStreamingAppKit/discovery/MediasFilterViewControllerViewModel.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"

#include <QWidget>

#include <memory>

class QCheckBox;

namespace lumivast {

// One genre of the filter sheet: a check box titled with the genre's name in white. The box
// shows the cell model's isSelected for as long as the cell lives; a click tells the cell
// model's delegate (the sheet's model) which genre was clicked. The sheet makes a cell at least
// itemWidth x itemHeight, more where a larger font needs it for the name.
class MediasFilterGenresCollectionViewitem : public QWidget {
public:
    static constexpr int itemWidth = 140;
    static constexpr int itemHeight = 18;

    explicit MediasFilterGenresCollectionViewitem(QWidget* parent = nullptr);

    QCheckBox* mediasFilterGenre() const { return m_mediasFilterGenre; }
    const std::shared_ptr<MediasFilterGenreCollectionViewItemViewModel>& viewModel() const { return m_viewModel; }

    // Takes the cell model and shows it; none leaves the box empty and its clicks unheard.
    void setViewModel(std::shared_ptr<MediasFilterGenreCollectionViewItemViewModel> viewModel);

    void genreButtonClicked();

private:
    void configure();

    QCheckBox* m_mediasFilterGenre;
    std::shared_ptr<MediasFilterGenreCollectionViewItemViewModel> m_viewModel;
    platform::DisposeBag m_disposeBag;
};

} // namespace lumivast
