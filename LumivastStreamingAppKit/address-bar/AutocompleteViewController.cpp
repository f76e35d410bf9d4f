/*
 * Shows search results as a grid of tiles above a status row of three labels, and lets keys and
 * clicks open them. After bind, the labels follow the view model's values, and each set of results
 * makes the grid reload, pulling its count and tiles from the view model through the data source
 * methods. The keyboard highlight is an index kept here and copied into the tiles. The grid takes
 * no focus, so keys have to be handed to handleKey, which says whether it used them. Return and a
 * click both end in the view model's openItem.
 */
#include "LumivastStreamingAppKit/address-bar/AutocompleteViewController.h"

#include "LumivastStreamingAppKit/address-bar/AutocompleteViewModel.h"
#include "LumivastStreamingAppKit/address-bar/SearchCollectionViewItem.h"
#include "LumivastStreamingAppKit/platform/events/reactive/WidgetBindings.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/widgets/CenteringCollectionViewFlowLayout.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"

#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <utility>

namespace lumivast {

AutocompleteViewController::AutocompleteViewController(QWidget* parent, const platform::ImageLoader* loader)
    : QWidget(parent),
      m_searchTermLabel(new QLabel(this)),
      m_loadingTermLabel(new QLabel(this)),
      m_resultTermLabel(new QLabel(this)),
      m_collectionView(new platform::CollectionView(this))
{
    setObjectName(QStringLiteral("AutocompleteViewController"));
    m_searchTermLabel->setObjectName(QStringLiteral("searchTermLabel"));
    m_loadingTermLabel->setObjectName(QStringLiteral("loadingTermLabel"));
    m_resultTermLabel->setObjectName(QStringLiteral("resultTermLabel"));
    for (QLabel* label : {m_searchTermLabel, m_loadingTermLabel, m_resultTermLabel}) {
        // The labels show search terms; with automatic format detection, a term such as "<b>x</b>"
        // would be rendered as markup.
        label->setTextFormat(Qt::PlainText);
        style::apply(*label, style::suggestionList().autocompleteTerm);
    }

    m_collectionView->setObjectName(QStringLiteral("collectionView"));
    m_collectionView->setAccessibleName(QStringLiteral("Suggestions"));
    // Neither the grid nor its viewport paints a background, so the fill from paintEvent shows
    // between the tiles.
    m_collectionView->viewport()->setAutoFillBackground(false);
    m_collectionView->setAutoFillBackground(false);
    m_collectionView->setFrameShape(QFrame::NoFrame);
    m_collectionView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_collectionView->setCollectionViewLayout(std::make_unique<CenteringCollectionViewFlowLayout>());
    // The loader is captured as a bare pointer and used whenever the pool needs a new tile, so it
    // must stay valid for as long as tiles can be made.
    m_collectionView->reusePool().registerItem(QString::fromLatin1(SearchCollectionViewItem::reuseIdentifier),
                                               [loader] { return new SearchCollectionViewItem(nullptr, loader); });
    // The casts choose which base's weakReference is called, one for the data source and one for
    // the delegate.
    m_collectionView->setDataSource(static_cast<platform::CollectionViewDataSource*>(this)->weakReference());
    m_collectionView->setDelegate(static_cast<platform::CollectionViewDelegate*>(this)->weakReference());
    m_collectionView->setSelectable(true);
    // The field keeps the keyboard: the results window never takes it.
    m_collectionView->setFocusPolicy(Qt::NoFocus);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->setSpacing(0);
    // The grid must stay the first layout item and the status row the second, because
    // fittingHeight looks the row up by index 1.
    layout->addWidget(m_collectionView, 1);
    auto* status = new QHBoxLayout;
    status->setContentsMargins(12, 2, 12, 0);
    status->setSpacing(12);
    for (QLabel* label : {m_searchTermLabel, m_loadingTermLabel, m_resultTermLabel})
        status->addWidget(label);
    status->addStretch(1);
    layout->addLayout(status);

    // Runs after the layout is filled, which fittingHeight reads, and gives the handler below a
    // first value to compare with.
    m_fittingHeight = fittingHeight();
    connect(m_collectionView, &platform::CollectionView::contentSizeChanged, this, [this] {
        const int height = fittingHeight();
        // Stores the new height and compares the old one: 200 then 200 is silent, 200 then 260
        // emits 260.
        if (std::exchange(m_fittingHeight, height) != height)
            emit fittingHeightChanged(height);
    });
}

int AutocompleteViewController::fittingHeight() const
{
    const QMargins margins = layout()->contentsMargins();
    // The grid counts only when there are results. With a grid hint of 300, a status row of 20 and
    // a bottom margin of 6 the height is 326; without results it is 26.
    const int grid = numberOfResults() > 0 ? m_collectionView->sizeHint().height() : 0;
    return margins.top() + grid + layout()->itemAt(1)->sizeHint().height() + margins.bottom();
}

AutocompleteViewController::~AutocompleteViewController() = default;

void AutocompleteViewController::bind()
{
    if (!m_viewModel)
        return;
    // Ends the subscriptions of an earlier bind, so calling it again does not update everything
    // twice.
    m_disposeBag.dispose();
    m_disposeBag.add(platform::bindText(m_viewModel->searchTerm(), m_searchTermLabel));
    // No placeholder text: a label without a term is empty.
    m_disposeBag.add(platform::bindText(
        m_viewModel->loading().map([](const std::optional<QString>& term) { return term.value_or(QString()); }),
        m_loadingTermLabel));
    m_disposeBag.add(platform::bindText(m_viewModel->searchResults().map([](const std::optional<AutocompleteSearchResults>& results) {
        return results ? results->term : QString();
    }),
                                        m_resultTermLabel));
    // The observer checks this guarded pointer, as it could otherwise be called after the widget
    // is gone.
    const QPointer<AutocompleteViewController> self(this);
    m_disposeBag.add(m_viewModel->searchResults().observe([self](const std::optional<AutocompleteSearchResults>& results) {
        if (!self || !results)
            return;
        platform::standardOutput(QStringLiteral("Result for %1 %2").arg(results->term, QString::number(results->collection.items.size())));
        // The index belongs to the previous results. It is cleared before the reload because tiles
        // read it while they are being set up.
        self->m_highlightedItem.reset();
        self->m_collectionView->reloadData();
    }));
}

int AutocompleteViewController::numberOfResults() const
{
    return numberOfItemsInSection(*m_collectionView, 0);
}

int AutocompleteViewController::columnCount() const
{
    // Frames are read below, so a pending layout has to be carried out first.
    m_collectionView->layoutIfNeeded();
    platform::CollectionViewLayout* layout = m_collectionView->collectionViewLayout();
    const int count = numberOfResults();
    if (!layout || count == 0)
        return 1;
    const std::optional<platform::CollectionViewLayoutAttributes> first = layout->layoutAttributesForItem({0, 0});
    int columns = 1;
    // Counts the tiles that start level with the first one. With tops of 10, 10, 10 and 150 the
    // fourth ends the loop and the answer is 3. Half a unit of slack absorbs fractional positions.
    // The result is at least 1, so a vertical step always moves.
    while (first && columns < count) {
        const std::optional<platform::CollectionViewLayoutAttributes> next = layout->layoutAttributesForItem({0, columns});
        if (!next || next->frame.top() > first->frame.top() + 0.5)
            break;
        ++columns;
    }
    return columns;
}

std::optional<int> AutocompleteViewController::highlightedItem() const
{
    return m_highlightedItem;
}

void AutocompleteViewController::highlightItem(std::optional<int> item)
{
    // An index outside the results clears the highlight: 5 with five results is treated as none.
    if (item && (*item < 0 || *item >= numberOfResults()))
        item.reset();
    // Stored as well as painted, so that tiles made later can pick it up in itemForIndexPath.
    m_highlightedItem = item;
    // Every tile made, those near the visible part included.
    for (int index = 0; index < numberOfResults(); ++index) {
        // The cast gives null where no tile exists yet, and such places are skipped. With no item,
        // the comparison is false for each index, which switches all tiles off.
        if (auto* tile = qobject_cast<SearchCollectionViewItem*>(m_collectionView->itemAtIndexPath({0, index})))
            tile->setKeyboardHighlighted(item == index);
    }
    if (item)
        m_collectionView->scrolling().scrollToItems({platform::IndexPath{0, *item}}, platform::CollectionView::ScrollPosition::nearest);
}

// True means the key was used here; false leaves it to the caller. Without a highlight only Down
// is taken, and only when there are results, so the other keys can still serve the text field.
bool AutocompleteViewController::handleKey(int key)
{
    const int count = numberOfResults();
    const std::optional<int> current = highlightedItem();
    switch (key) {
    case Qt::Key_Down:
        if (count == 0)
            return false;
        // With 8 results in 3 columns, Down goes from 4 to 7, but stays on 6 because 9 is past the
        // end. The key still counts as used.
        if (!current)
            highlightItem(0);
        else if (*current + columnCount() < count)
            highlightItem(*current + columnCount());
        return true;
    // In 3 columns, Up goes from 4 to 1, while from 2 it clears the highlight.
    case Qt::Key_Up:
        if (!current)
            return false;
        // From the first row the keys go back to the field.
        highlightItem(*current >= columnCount() ? std::optional<int>(*current - columnCount()) : std::nullopt);
        return true;
    // Left and Right follow the reading order across rows: in 3 columns, Left from 3 goes to 2,
    // the end of the row above. They stop at the first and last result without wrapping.
    case Qt::Key_Left:
        if (!current)
            return false;
        if (*current > 0)
            highlightItem(*current - 1);
        return true;
    case Qt::Key_Right:
        if (!current)
            return false;
        if (*current + 1 < count)
            highlightItem(*current + 1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!current || !m_viewModel)
            return false;
        m_viewModel->openItem(*current);
        return true;
    default:
        return false;
    }
}

void AutocompleteViewController::didSelectItems(platform::CollectionView& collectionView,
                                                const QList<platform::IndexPath>& indexPaths)
{
    if (indexPaths.isEmpty())
        return;
    // Copied before the selection is cleared, since indexPaths is a reference and might change
    // with it.
    const int picked = indexPaths.first().item;
    // A click opens the title; it is no state of the grid.
    collectionView.deselectAll();
    if (m_viewModel)
        m_viewModel->openItem(picked);
}

int AutocompleteViewController::numberOfItemsInSection(const platform::CollectionView&, int) const
{
    if (!m_viewModel)
        return 0;
    // Read from the view model at each call, so the count follows the current results even before
    // the grid has reloaded. The section number is ignored, as there is just one.
    const std::optional<AutocompleteSearchResults> results = m_viewModel->searchResults().value();
    return results ? int(results->collection.items.size()) : 0;
}

platform::CollectionViewItem* AutocompleteViewController::itemForIndexPath(platform::CollectionView& collectionView,
                                                                          const platform::IndexPath& indexPath)
{
    platform::CollectionViewItem* item =
        collectionView.reusePool().makeItem(QString::fromLatin1(SearchCollectionViewItem::reuseIdentifier));
    if (auto* tile = qobject_cast<SearchCollectionViewItem*>(item)) {
        // A pooled tile may still carry the state of its last use, so model, content and highlight
        // are all set again, the highlight even when it is off.
        tile->setViewModel(m_viewModel ? m_viewModel->itemViewModel(indexPath) : nullptr);
        tile->updateContent();
        tile->setKeyboardHighlighted(m_highlightedItem == indexPath.item);
    }
    return item;
}

std::optional<QSizeF> AutocompleteViewController::sizeForItem(platform::CollectionView&, const platform::IndexPath&)
{
    // All tiles share one size, so those in a row line up, which columnCount relies on.
    return itemSize;
}

std::optional<QMarginsF> AutocompleteViewController::insetForSection(platform::CollectionView&, int)
{
    return sectionInset;
}

void AutocompleteViewController::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), style::suggestionList().autocompleteBackground);
}

} // namespace lumivast
