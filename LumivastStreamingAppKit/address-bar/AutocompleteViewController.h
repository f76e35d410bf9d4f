#pragma once

#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/grid/CollectionView.h"
#include "LumivastStreamingAppKit/platform/images/ImageLoader.h"

#include <QLabel>
#include <QWidget>

#include <memory>
#include <optional>

namespace lumivast {

class AutocompleteViewModel;

// The content of the results window: one section of 140 x 200 poster tiles, rows centred,
// 10 points of room above and below, and three small status lines under the grid: the term
// typed, the term being searched (empty when none) and the term the shown results answer
// (empty before any). Each set of results prints "Result for ", its term, a blank and its
// number of titles, and reloads the grid with no title chosen.
//
// A click on a title opens it (AutocompleteViewModel::openItem()). The keyboard stays in the
// search field, which hands its keys here while the results show (handleKey()); the title the
// keys are on is drawn lifted, with a ring. Main thread only.
class AutocompleteViewController : public QWidget,
                                   public platform::CollectionViewDataSource,
                                   public platform::CollectionViewDelegateFlowLayout {
    Q_OBJECT
public:
    static constexpr QSizeF itemSize{140, 200};
    static constexpr QMarginsF sectionInset{0, 10, 0, 10};

    // Posters load through `loader` (the shared one by default), which must outlive the grid.
    explicit AutocompleteViewController(QWidget* parent = nullptr, const platform::ImageLoader* loader = nullptr);
    ~AutocompleteViewController() override;

    const std::shared_ptr<AutocompleteViewModel>& viewModel() const { return m_viewModel; }
    // Held strongly; bind() connects to it.
    void setViewModel(std::shared_ptr<AutocompleteViewModel> viewModel) { m_viewModel = std::move(viewModel); }
    // Shows the view model's state; nothing without one. A second call replaces the first's
    // subscriptions.
    void bind();

    QLabel* searchTermLabel() const { return m_searchTermLabel; }
    QLabel* loadingTermLabel() const { return m_loadingTermLabel; }
    QLabel* resultTermLabel() const { return m_resultTermLabel; }
    platform::CollectionView* collectionView() const { return m_collectionView; }

    // The height that shows every row of the results and the status lines without scrolling;
    // the status lines alone before any results.
    int fittingHeight() const;

    // A key of the search field: Down enters the results at the first title, then goes a row
    // down; Up goes a row up, and from the first row back to the field; Left and Right step
    // through the titles while one is chosen; Return and Enter open the chosen one. True when
    // the key was the results'; any other key, and these where they have nothing to do (Left
    // and Right in the field, Down without results), stays the field's.
    bool handleKey(int key);
    // The title the keys are on; none while they are in the field.
    std::optional<int> highlightedItem() const;
    void highlightItem(std::optional<int> item);

    int numberOfItemsInSection(const platform::CollectionView& collectionView, int section) const override;
    platform::CollectionViewItem* itemForIndexPath(platform::CollectionView& collectionView,
                                                   const platform::IndexPath& indexPath) override;
    std::optional<QSizeF> sizeForItem(platform::CollectionView& collectionView, const platform::IndexPath& indexPath) override;
    std::optional<QMarginsF> insetForSection(platform::CollectionView& collectionView, int section) override;
    void didSelectItems(platform::CollectionView& collectionView, const QList<platform::IndexPath>& indexPaths) override;

signals:
    // The results were laid out anew and fittingHeight() changed.
    void fittingHeightChanged(int height);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int numberOfResults() const;
    // Titles in a row of the grid as it is laid out now; at least 1.
    int columnCount() const;

    std::shared_ptr<AutocompleteViewModel> m_viewModel;
    QLabel* m_searchTermLabel;
    QLabel* m_loadingTermLabel;
    QLabel* m_resultTermLabel;
    platform::CollectionView* m_collectionView;
    platform::DisposeBag m_disposeBag;
    std::optional<int> m_highlightedItem;
    int m_fittingHeight = 0;
};

} // namespace lumivast
