#pragma once

#include "LumivastStreamingAppKit/discovery/MediaClipAddresses.h"
#include "LumivastStreamingAppKit/discovery/MediaClipStrip.h"
#include "LumivastStreamingAppKit/discovery/MediasDetialViewControllerViewModel.h"
#include "LumivastStreamingAppKit/platform/desktop/SharingServices.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/windowing/OwnedWidget.h"
#include "LumivastStreamingAppKit/widgets/ChannelSelectorPresentationAnimator.h"
#include "LumivastStreamingAppKit/widgets/ToolbarItemProvider.h"

#include <QList>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QPropertyAnimation;
class QPushButton;
class QScrollArea;
class QHBoxLayout;

namespace lumivast {

class CircularIndicatorView;
class CustomHiglightButton;
class MediaClipCollectionViewItem;
class ToolBarButton;

// The page of one title, laid over the page that asked for it: poster, title, the show and
// season line, the year/rating/genres line, the synopsis, the IMDb score and a strip of clips,
// with toolbar buttons to close, save, share, watch on one of the user's channels and list
// further offers. Every text, state and action goes through the view model; the page keeps
// only view state (its toolbar buttons, the strip's geometry, the IMDb hover).
//
// The page starts the view model's load once it is made. While the title loads, the content
// and the Save, Share and Watch buttons are hidden and a spinner turns; Close stays, and More
// follows the view model. A load that fails shows "This title could not be loaded." and
// "Retry", which loads again. Hiding the page (its dismissal) asks the view model to close;
// Escape is its Close. Main thread only.
class MediaDetailViewController : public QWidget, public ToolbarItemProvider, public EscapeDismissable {
    Q_OBJECT
public:
    MediaDetailViewController(std::shared_ptr<MediasDetialViewControllerViewModel> viewModel,
                              std::shared_ptr<platform::SharingServices> sharingServices =
                                  std::make_shared<platform::DesktopSharingServices>(),
                              MediaClipAddresses clipAddresses = MediaClipAddresses::standard(),
                              QWidget* parent = nullptr);
    ~MediaDetailViewController() override;

    const std::shared_ptr<MediasDetialViewControllerViewModel>& viewModel() const { return m_viewModel; }

    // [closeButton]
    QList<QAbstractButton*> leftBarButtonItems() const override;
    // [saveButton, shareButton, watchNowButton, watchMoreButton]
    QList<QAbstractButton*> rightBarButtonItems() const override;

    // The toolbar buttons, made on first use and owned by the page wherever the toolbar puts them.
    CustomHiglightButton* closeButton() const;
    ToolBarButton* watchNowButton() const;
    ToolBarButton* watchMoreButton() const;
    CustomHiglightButton* saveButton() const;
    CustomHiglightButton* shareButton() const;

    // The page's parts, for whoever lays it out or looks at it.
    QLabel* mediaTitleLabel() const { return m_mediaTitleLabel; }
    QLabel* showSeasonLabel() const { return m_showSeasonLabel; }
    QLabel* mediaDescriptionLabel() const { return m_mediaDescriptionLabel; }
    QLabel* mediaSypnosisLabel() const { return m_mediaSypnosisLabel; }
    QLabel* posterImageView() const { return m_posterImageView; }
    QWidget* contentStackView() const { return m_contentStackView; }
    QWidget* imdbStackView() const { return m_imdbStackView; }
    QPushButton* imdbScoreButton() const { return m_imdbScoreButton; }
    CircularIndicatorView* progressIndicator() const { return m_progressIndicator; }
    QWidget* loadFailedView() const { return m_loadFailedView; }
    QLabel* loadFailedLabel() const { return m_loadFailedLabel; }
    CustomHiglightButton* retryButton() const { return m_retryButton; }
    QScrollArea* mediaClipCollectionView() const { return m_mediaClipCollectionView; }
    QPushButton* collectionViewScrollBackButton() const { return m_collectionViewScrollBackButton; }
    QPushButton* collectionViewScrollForwardButton() const { return m_collectionViewScrollForwardButton; }
    // The strip's tiles, one per clip, in clip order.
    const QList<MediaClipCollectionViewItem*>& clipItems() const { return m_clipItems; }

    // The first and last clips wholly inside the strip, as the arrows were last worked out.
    std::optional<int> firstVisibleIndex() const { return m_firstVisibleIndex; }
    std::optional<int> lastVisibleIndex() const { return m_lastVisibleIndex; }
    // The strip's width when the page was last shown; the forward arrow scrolls by it.
    qreal collectionViewWidth() const { return m_collectionViewWidth; }

    // The buttons' actions.
    void closeButtonClicked();
    void watchNowButtonClicked();
    void watchMoreButtonClicked();
    void saveButtonClicked();
    void shareButtonClicked();
    void imdbButtonClicked();
    void collectionViewScrollBackButtonClicked();
    void collectionViewScrollForwardButtonClicked();
    // A tile was picked: the coordinator plays the clip.
    void selectClip(int index);
    // Close.
    bool dismissOnEscape() override;

    // Works out which arrows show from the tiles wholly inside the strip.
    void updateScrollArrows();

    // The share menu last shown, while it is open.
    QMenu* shareMenu() const { return m_shareMenu; }

    static constexpr int arrowWidth = 30;
    static constexpr int reloadArrowDelayMs = 100;
    static constexpr int scrollAnimationMs = 200;

signals:
    // The strip has scrolled to where an arrow sent it.
    void clipStripScrollFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPage();
    void bindViewModel();
    void updateLoadingState();
    void setWatchNowTitle(const QString& title);
    void setBookmarkState(BookmarkPersistenceState state);
    void reloadClips();
    void scrollStripTo(qreal x);
    void setImdbHovered(bool hovered);

    std::shared_ptr<MediasDetialViewControllerViewModel> m_viewModel;
    std::shared_ptr<platform::SharingServices> m_sharingServices;
    MediaClipAddresses m_clipAddresses;

    QLabel* m_posterImageView = nullptr;
    QLabel* m_mediaTitleLabel = nullptr;
    QLabel* m_showSeasonLabel = nullptr;
    QLabel* m_mediaDescriptionLabel = nullptr;
    QLabel* m_mediaSypnosisLabel = nullptr;
    QWidget* m_contentStackView = nullptr;
    QWidget* m_imdbStackView = nullptr;
    QPushButton* m_imdbScoreButton = nullptr;
    CircularIndicatorView* m_progressIndicator = nullptr;
    QWidget* m_loadFailedView = nullptr;
    QLabel* m_loadFailedLabel = nullptr;
    CustomHiglightButton* m_retryButton = nullptr;
    QWidget* m_clipStrip = nullptr;
    QScrollArea* m_mediaClipCollectionView = nullptr;
    QWidget* m_clipDocument = nullptr;
    QHBoxLayout* m_clipLayout = nullptr;
    QPushButton* m_collectionViewScrollBackButton = nullptr;
    QPushButton* m_collectionViewScrollForwardButton = nullptr;
    QList<MediaClipCollectionViewItem*> m_clipItems;
    QPropertyAnimation* m_scrollAnimation = nullptr;
    QPointer<QMenu> m_shareMenu;

    mutable platform::OwnedWidget<CustomHiglightButton> m_closeButton;
    mutable platform::OwnedWidget<ToolBarButton> m_watchNowButton;
    mutable platform::OwnedWidget<ToolBarButton> m_watchMoreButton;
    mutable platform::OwnedWidget<CustomHiglightButton> m_saveButton;
    mutable platform::OwnedWidget<CustomHiglightButton> m_shareButton;

    std::optional<int> m_firstVisibleIndex;
    std::optional<int> m_lastVisibleIndex;
    qreal m_collectionViewWidth = 0;
    bool m_isFetching = false;
    bool m_loadFailed = false;
    // A title without a channel of the user's or an offer: the main button would open nothing.
    bool m_watchNowHasNowhereToGo = false;

    platform::DisposeBag m_disposeBag; // last: observations end before the widgets they touch
};

} // namespace lumivast
