#pragma once

#include "LumivastStreamingAppKit/library/HistoryRowItem.h"
#include "LumivastStreamingAppKit/library/UserItemsViewControllerViewModel.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/grid/CollectionView.h"
#include "LumivastStreamingAppKit/widgets/GridScreen.h"
#include "LumivastStreamingAppKit/widgets/ToolbarItemProvider.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace lumivast {

class CustomKeyEventColletionView;
class HoverLift;
class LayerView;

// A RECENT row: a visit (with its icon and delete button) or the "See all..." row.
class UserItemsRecentsCollectionViewItem : public HistoryRowItem {
    Q_OBJECT
public:
    static inline const QString identifier = QStringLiteral("UserItemsRecentsCollectionViewItem");

    explicit UserItemsRecentsCollectionViewItem(QWidget* parent = nullptr);

    const std::optional<UserItemsRecentsCollectionViewItemViewModel>& viewModel() const { return m_viewModel; }
    void setViewModel(std::optional<UserItemsRecentsCollectionViewItemViewModel> viewModel);

    void prepareForReuse() override;

protected:
    bool highlights() const override;
    bool deletable() const override;

private:
    std::optional<UserItemsRecentsCollectionViewItemViewModel> m_viewModel;
    int m_configuration = 0; // tells a late icon which configuration asked for it
};

// A SAVED tile: the poster over the title; under the pointer the tile grows by 6 % with a
// shadow, the poster shows at full strength and a delete button appears.
class SavedMediaItemCollectionViewItem : public platform::CollectionViewItem {
    Q_OBJECT
public:
    static inline const QString identifier = QStringLiteral("SavedMediaItemCollectionViewItem");
    static constexpr int hoverMilliseconds = 200;
    static constexpr qreal restingPosterAlpha = 0.85;
    static constexpr qreal zoom = 1.06;
    static constexpr qreal shadowRadius = 5;
    static constexpr QSize thumbnailPixelSize{250, 300};

    explicit SavedMediaItemCollectionViewItem(QWidget* parent = nullptr);

    const std::optional<SavedMediaItemCollectionViewItemViewModel>& viewModel() const { return m_viewModel; }
    void setViewModel(std::optional<SavedMediaItemCollectionViewItemViewModel> viewModel);

    QLabel* posterImageView() const { return m_posterImageView; }
    // How strongly the poster shows: 1 under the pointer, less at rest.
    qreal posterAlpha() const;
    QLabel* mediaTitleLabel() const { return m_mediaTitleLabel; }
    QPushButton* deleteButton() const { return m_deleteButton; }
    // The lift under the pointer; the tile wears its drawing only while lifted or settling back.
    HoverLift* hoverLift() const { return m_hoverLift; }
    bool mouseInTrackingArea() const { return m_mouseInTrackingArea; }
    // Whether the poster failed and the placeholder shows in its place.
    bool showsPlaceholder() const { return m_showsPlaceholder; }

    void prepareForReuse() override;

protected:
    void hoverChanged(bool hovered) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showPlaceholder();

    QLabel* m_posterImageView;
    LayerView* m_posterDimView;
    QLabel* m_mediaTitleLabel;
    QPushButton* m_deleteButton;
    HoverLift* m_hoverLift;
    std::optional<SavedMediaItemCollectionViewItemViewModel> m_viewModel;
    bool m_mouseInTrackingArea = false;
    bool m_showsPlaceholder = false;
};

// The one text row of an empty section.
class UserItemsMessageCollectionViewItem : public platform::CollectionViewItem {
    Q_OBJECT
public:
    static inline const QString identifier = QStringLiteral("UserItemsMessageCollectionViewItem");
    explicit UserItemsMessageCollectionViewItem(QWidget* parent = nullptr);
    QLabel* messageLabel() const { return m_messageLabel; }

private:
    QLabel* m_messageLabel;
};

class UserItemsCollectionViewSectionHeader : public platform::CollectionReusableView {
    Q_OBJECT
public:
    static inline const QString identifier = QStringLiteral("UserItemsCollectionViewSectionHeader");
    explicit UserItemsCollectionViewSectionHeader(QWidget* parent = nullptr);
    // Shows the section's title and icon; none changes nothing.
    void setSection(const std::optional<UserItemsSection>& section);
    QLabel* headerIconImageView() const { return m_headerIconImageView; }
    QLabel* headerTitleLabel() const { return m_headerTitleLabel; }

private:
    QLabel* m_headerIconImageView;
    QLabel* m_headerTitleLabel;
};

// The divider under RECENT.
class UserItemsCollectionFooterView : public platform::CollectionReusableView {
    Q_OBJECT
public:
    static inline const QString identifier = QStringLiteral("UserItemsCollectionFooterView");
    explicit UserItemsCollectionFooterView(QWidget* parent = nullptr);
    QWidget* dividerView() const { return m_dividerView; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_dividerView;
};

// The channel selector's "My Streaming" page: RECENT rows over a divider, then SAVED poster
// tiles, five to a row. Its fitting height is its content. Main thread only.
class UserItemsViewController : public GridScreen, public ToolbarItemProvider {
    Q_OBJECT
public:
    static constexpr int batchMilliseconds = 250;

    explicit UserItemsViewController(std::shared_ptr<UserItemsViewControllerViewModel> viewModel, QWidget* parent = nullptr);
    ~UserItemsViewController() override;

    const std::shared_ptr<UserItemsViewControllerViewModel>& viewModel() const { return m_viewModel; }
    CustomKeyEventColletionView* userItemsCollectionView() const { return m_userItemsCollectionView; }

    QAbstractScrollArea* contentScrollView() const override;
    QSize sizeHint() const override;

    // The item sizes, insets and spacings of a section, for a grid of the given width.
    static QSizeF itemSize(const UserItemsSection& section, qreal gridWidth);
    static QMarginsF sectionInset(const UserItemsSection& section);

signals:
    // After every change of the content's height (a reload or a batch).
    void contentSizeChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void applyBatch(const UserItemsBatchUpdate& batch);
    void resizeToContent();

    int numberOfSections(const platform::CollectionView& collectionView) const override;
    int numberOfItemsInSection(const platform::CollectionView& collectionView, int section) const override;
    platform::CollectionViewItem* itemForIndexPath(platform::CollectionView& collectionView, const platform::IndexPath& indexPath) override;
    platform::CollectionReusableView* viewForSupplementaryElement(platform::CollectionView& collectionView,
                                                                  platform::SupplementaryElementKind kind,
                                                                  const platform::IndexPath& indexPath) override;
    void didSelectItems(platform::CollectionView& collectionView, const QList<platform::IndexPath>& indexPaths) override;
    std::optional<QSizeF> sizeForItem(platform::CollectionView& collectionView, const platform::IndexPath& indexPath) override;
    std::optional<QMarginsF> insetForSection(platform::CollectionView& collectionView, int section) override;
    std::optional<qreal> minimumLineSpacingForSection(platform::CollectionView& collectionView, int section) override;
    std::optional<qreal> minimumInteritemSpacingForSection(platform::CollectionView& collectionView, int section) override;
    std::optional<QSizeF> referenceSizeForHeader(platform::CollectionView& collectionView, int section) override;
    std::optional<QSizeF> referenceSizeForFooter(platform::CollectionView& collectionView, int section) override;

    std::shared_ptr<UserItemsViewControllerViewModel> m_viewModel;
    CustomKeyEventColletionView* m_userItemsCollectionView;
    platform::DisposeBag m_disposeBag;
    // Rows ask for their sites' icons, which may mean a download: none before the page shows.
    bool m_shown = false;
};

} // namespace lumivast
