#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/core/Storyboardable.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/grid/CollectionView.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;

namespace lumivast {

namespace platform {
class ImageLoader;
}

namespace tavrin {
class MediaItem;
}

class NavigationService;
class PopularViewController;

// The text of an index path in the console lines of the grids: "[section, item]".
QString indexPathDescription(const platform::IndexPath& indexPath);

// Whoever shows the popular grid; it asks nothing of them yet.
class PopularViewModelDelegate : public platform::WeaklyReferenced<PopularViewModelDelegate> {
public:
    virtual ~PopularViewModelDelegate() = default;
};

// The popular grid's titles, as given: the grid fetches nothing. A click prints "Select item
// at " and, after a blank, the index path, then requests the title's detail page (http or
// https only; outside input) as a site, with translation on, on the navigation service it was
// given: that of the window showing the grid.
class PopularViewModel {
public:
    PopularViewModel(QList<std::shared_ptr<const tavrin::MediaItem>> items, std::shared_ptr<NavigationService> navigationService);

    const QList<std::shared_ptr<const tavrin::MediaItem>>& items() const { return m_items; }
    const std::shared_ptr<NavigationService>& navigationService() const { return m_navigationService; }

    PopularViewModelDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(platform::WeakReference<PopularViewModelDelegate> delegate) { m_delegate = std::move(delegate); }
    PopularViewController* viewController() const { return m_viewController; }
    void setViewController(PopularViewController* viewController);

    void select(const platform::IndexPath& indexPath);

private:
    QList<std::shared_ptr<const tavrin::MediaItem>> m_items;
    std::shared_ptr<NavigationService> m_navigationService;
    platform::WeakReference<PopularViewModelDelegate> m_delegate;
    QPointer<PopularViewController> m_viewController;
};

class PopularCollectionViewItemViewModel {
public:
    explicit PopularCollectionViewItemViewModel(std::shared_ptr<const tavrin::MediaItem> item) : m_item(std::move(item)) {}

    const std::shared_ptr<const tavrin::MediaItem>& item() const { return m_item; }
    // The poster's address, with the console line "movieurl" + blank + address; none without a
    // poster.
    std::optional<QUrl> posterImageURL() const;

private:
    std::shared_ptr<const tavrin::MediaItem> m_item;
};

// A title of the popular grid: its poster over its title. The poster loads off the main thread
// through the image loader (cached, decoded no larger than 250 x 300); the cell is filled at
// once and the poster comes when it is there. A reused cell drops the load of its previous
// title. Main thread only.
class PopularCollectionViewItem : public platform::CollectionViewItem {
    Q_OBJECT
public:
    static constexpr const char* identifier = "PopularCollectionViewItem";
    static constexpr QSize posterThumbnailPixelSize{250, 300};

    explicit PopularCollectionViewItem(QWidget* parent = nullptr, const platform::ImageLoader* loader = nullptr);

    const std::shared_ptr<PopularCollectionViewItemViewModel>& viewModel() const { return m_viewModel; }
    void setViewModel(std::shared_ptr<PopularCollectionViewItemViewModel> viewModel) { m_viewModel = std::move(viewModel); }
    void updateContent();

    QLabel* posterView() const { return m_posterView; }
    QLabel* titleLabel() const { return m_titleLabel; }

protected:
    void prepareForReuse() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_posterView;
    QLabel* m_titleLabel;
    const platform::ImageLoader* m_loader;
    std::shared_ptr<PopularCollectionViewItemViewModel> m_viewModel;
};

// A plain grid of 120 x 200 titles, rows centred, on a clear background; a click goes to the
// model. Without a model it shows nothing and ignores clicks. Main thread only.
class PopularViewController : public QWidget,
                              public Storyboardable<PopularViewController>,
                              private platform::CollectionViewDataSource,
                              private platform::CollectionViewDelegate {
    Q_OBJECT
public:
    static constexpr QSizeF itemSize{120, 200};

    explicit PopularViewController(QWidget* parent = nullptr);
    ~PopularViewController() override;

    const std::shared_ptr<PopularViewModel>& viewModel() const { return m_viewModel; }
    void setViewModel(std::shared_ptr<PopularViewModel> viewModel);
    // Posters load through `loader` (the shared one by default), which must outlive the grid.
    void setImageLoader(const platform::ImageLoader* loader) { m_imageLoader = loader; }

    platform::CollectionView* collectionView() const { return m_collectionView; }

private:
    int numberOfItemsInSection(const platform::CollectionView& collectionView, int section) const override;
    platform::CollectionViewItem* itemForIndexPath(platform::CollectionView& collectionView,
                                                   const platform::IndexPath& indexPath) override;
    void didSelectItems(platform::CollectionView& collectionView, const QList<platform::IndexPath>& indexPaths) override;

    platform::CollectionView* m_collectionView;
    std::shared_ptr<PopularViewModel> m_viewModel;
    const platform::ImageLoader* m_imageLoader = nullptr;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, PopularViewController)

} // namespace lumivast
