#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/core/Storyboardable.h"
#include "LumivastStreamingAppKit/engagement/OnBoardingDelegates.h"
#include "LumivastStreamingAppKit/platform/events/reactive/PassthroughSubject.h"
#include "LumivastStreamingAppKit/platform/grid/CollectionView.h"

#include <QWidget>

#include <optional>

class QAbstractButton;

namespace lumivast {

class OnBoardingPageController;

// What a key does in the onboarding window: Left and Right leaf as the arrow buttons do; Return
// (or Enter) presses "Get Started", only while it is shown. Escape and every other key do
// nothing: closing the window finishes nothing and would leave a first launch without a window.
enum class OnBoardingKeyAction { none, back, forward, getStarted };
OnBoardingKeyAction onBoardingKeyAction(int key, bool getStartedShown);

// The onboarding window's content: the page controller under back and forward arrows, a row of
// page dots and, on the last page, "Get Started", whose press is the one thing that leaves the
// onboarding (onBoardingCompleteObserver()).
//
// The arrows follow the page controller's index as it reports it (alpha 0 or 1 in 0.15 s). The
// dots and "Get Started" follow the index stored here before that report: on the last page the
// dots hide and the button shows, in 0.5 s. A clicked dot is filled at once, then the page
// controller moves. Made from the "OnBoarding" storyboard; main thread only.
class OnBoardingContainerController : public QWidget,
                                      public ContainerControllerDelegate,
                                      public platform::CollectionViewDataSource,
                                      public platform::CollectionViewDelegate,
                                      public Storyboardable<OnBoardingContainerController> {
    Q_OBJECT
public:
    static constexpr int buttonsFadeMilliseconds = 150;
    static constexpr int getStartedFadeMilliseconds = 500;
    static constexpr QSize indicatorSize{17, 17};
    static constexpr qreal indicatorSpacing = 4;

    explicit OnBoardingContainerController(QWidget* parent = nullptr);
    ~OnBoardingContainerController() override;

    QAbstractButton* pageControllerBackButton() const { return m_pageControllerBackButton; }
    QAbstractButton* pageControllerForwardButton() const { return m_pageControllerForwardButton; }
    platform::CollectionView* pageControllerIndicatorCollectionView() const { return m_pageControllerIndicatorCollectionView; }
    QAbstractButton* getStartedButton() const { return m_getStartedButton; }
    OnBoardingPageController* pageController() const { return m_pageController; }

    // One value per press of "Get Started".
    platform::PassthroughSubject<platform::Void> onBoardingCompleteObserver() const { return m_onBoardingCompleteObserver; }
    std::optional<int> numberOfPageControllers() const { return m_numberOfPageControllers; }
    std::optional<int> selectedPageControllerIndex() const { return m_selectedPageControllerIndex; }

    void backButtonClicked();
    void forwardButtonClicked();
    void getStartedButtonClicked();

    void updatePageControllerButtons(bool backHidden, bool forwardHidden) override;
    void updateNumberOfPageControllers(int count) override;
    void updateSelectedPageControllerIndex(int index) override;

    int numberOfItemsInSection(const platform::CollectionView& collectionView, int section) const override;
    platform::CollectionViewItem* itemForIndexPath(platform::CollectionView& collectionView,
                                                   const platform::IndexPath& indexPath) override;
    void didSelectItems(platform::CollectionView& collectionView, const QList<platform::IndexPath>& indexPaths) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Links an embedded page controller both ways; anything else is left alone.
    void prepareForSegue(QWidget* destination);
    void placeControls();

    QAbstractButton* m_pageControllerBackButton;
    QAbstractButton* m_pageControllerForwardButton;
    platform::CollectionView* m_pageControllerIndicatorCollectionView;
    QAbstractButton* m_getStartedButton;
    OnBoardingPageController* m_pageController = nullptr;
    platform::WeakReference<PageControllerDelegate> m_pageControllerDelegate;
    platform::PassthroughSubject<platform::Void> m_onBoardingCompleteObserver;
    std::optional<int> m_numberOfPageControllers;
    std::optional<int> m_selectedPageControllerIndex;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, OnBoardingContainerController)

} // namespace lumivast
