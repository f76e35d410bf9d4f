#pragma once

#include "LumivastStreamingAppKit/core/Storyboardable.h"
#include "LumivastStreamingAppKit/library/HistoryRowItem.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/grid/CollectionView.h"
#include "LumivastStreamingAppKit/platform/windowing/OwnedWidget.h"
#include "LumivastStreamingAppKit/widgets/GridScreen.h"
#include "LumivastStreamingAppKit/widgets/ToolbarItemProvider.h"

#include <QWidget>

#include <memory>

class QLabel;

namespace lumivast {

class CustomHiglightButton;
class CustomKeyEventColletionView;
class RecentsCollectionViewModel;
class RecentsViewControllerViewModel;

class RecentsViewControllerDelegate : public platform::WeaklyReferenced<RecentsViewControllerDelegate> {
public:
    virtual ~RecentsViewControllerDelegate() = default;
    virtual void recentsViewControllerDidOpenHistoryEntry() = 0;
    virtual void recentsViewControllerDidRequestClose() = 0;
    virtual void recentsViewControllerWillDisappear() = 0;
};

// One visit of the full history: icon, page name, title or address, and a delete button shown
// while the pointer is over the row.
class RecentsCollectionViewItem : public HistoryRowItem {
    Q_OBJECT
public:
    static inline const QString identifier = QStringLiteral("RecentsCollectionViewItem");

    explicit RecentsCollectionViewItem(QWidget* parent = nullptr);
    ~RecentsCollectionViewItem() override;

    // None shows nothing new, and the delete button then does nothing.
    void configure(std::shared_ptr<RecentsCollectionViewModel> viewModel);
    const std::shared_ptr<RecentsCollectionViewModel>& viewModel() const { return m_viewModel; }

    void prepareForReuse() override;

private:
    std::shared_ptr<RecentsCollectionViewModel> m_viewModel;
};

// A day's header.
class RecentsCollectionViewHeader : public platform::CollectionReusableView {
    Q_OBJECT
public:
    static inline const QString identifier = QStringLiteral("RecentsCollectionViewHeader");

    explicit RecentsCollectionViewHeader(QWidget* parent = nullptr);
    QLabel* titleLabel() const { return m_titleLabel; }
    // The day's title, kept left to right as one piece: in a right-to-left window the bidirectional
    // algorithm would otherwise move the year and the day's number about the month's name.
    void setTitle(const QString& title);

private:
    QLabel* m_titleLabel;
};

// Every stored visit by day, newest first, shown over the "My Streaming" page: a click opens the
// visit in the window, a row's button deletes it, "Clear All" empties the history. Its buttons
// stand in the selector's toolbar while it is shown. The rows have the keyboard when it shows
// (arrows move between them, Return opens one); Escape closes it, as Close does. Main thread only.
class RecentsViewController : public GridScreen, public Storyboardable<RecentsViewController>, public ToolbarItemProvider {
    Q_OBJECT
public:
    static constexpr qreal headerHeight = 40;
    static constexpr qreal rowHeight = 28;
    static constexpr qreal rowWidthInset = 72;
    static constexpr qreal lineSpacing = 4;
    static inline const QMarginsF sectionInsets{48, 2, 24, 4}; // left, top, right, bottom

    explicit RecentsViewController(QWidget* parent = nullptr);
    ~RecentsViewController() override;

    // Set once, before the screen is first shown; the screen keeps it alive.
    void setViewModel(std::shared_ptr<RecentsViewControllerViewModel> viewModel);
    const std::shared_ptr<RecentsViewControllerViewModel>& viewModel() const { return m_viewModel; }
    platform::WeakReference<RecentsViewControllerDelegate> delegate() const { return m_delegate; }
    void setDelegate(platform::WeakReference<RecentsViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    CustomKeyEventColletionView* recentsCollectionView() const { return m_recentsCollectionView; }
    QWidget* emptyRecentSitesView() const { return m_emptyRecentSitesView; }
    CustomHiglightButton* closeButton() const;
    CustomHiglightButton* clearAllButton() const;

    void clearAllButtonClicked();
    void closeButtonClicked();

    QList<QAbstractButton*> items() const override;
    QList<QAbstractButton*> rightBarButtonItems() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    void bindViewModel();
    void reload();

    int numberOfSections(const platform::CollectionView& collectionView) const override;
    int numberOfItemsInSection(const platform::CollectionView& collectionView, int section) const override;
    platform::CollectionViewItem* itemForIndexPath(platform::CollectionView& collectionView, const platform::IndexPath& indexPath) override;
    platform::CollectionReusableView* viewForSupplementaryElement(platform::CollectionView& collectionView,
                                                                  platform::SupplementaryElementKind kind,
                                                                  const platform::IndexPath& indexPath) override;
    void didSelectItems(platform::CollectionView& collectionView, const QList<platform::IndexPath>& indexPaths) override;
    std::optional<QSizeF> sizeForItem(platform::CollectionView& collectionView, const platform::IndexPath& indexPath) override;

    std::shared_ptr<RecentsViewControllerViewModel> m_viewModel;
    platform::WeakReference<RecentsViewControllerDelegate> m_delegate;
    CustomKeyEventColletionView* m_recentsCollectionView;
    QWidget* m_emptyRecentSitesView;
    mutable platform::OwnedWidget<CustomHiglightButton> m_closeButton;
    mutable platform::OwnedWidget<CustomHiglightButton> m_clearAllButton;
    platform::DisposeBag m_disposeBag;
};

} // namespace lumivast
