#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/core/Storyboardable.h"
#include "LumivastStreamingAppKit/engagement/OnBoardingDelegates.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

class QStackedWidget;
class QParallelAnimationGroup;

namespace lumivast {

// The onboarding's pages side by side in a strip that slides sideways from one to the next.
// Pages are made on first need (viewControllerForIdentifier()) and kept. The index moves at
// once; the end of a slide is the end of the transition: the new page animates in and the
// container hears of the buttons and the index (updateNavigation()). The first show of the
// controller selects page 0 without a slide and counts as such an end, so that the first page
// animates in too. Made from the "OnBoarding" storyboard; main thread only.
class OnBoardingPageController : public QWidget,
                                 public PageControllerDelegate,
                                 public Storyboardable<OnBoardingPageController> {
    Q_OBJECT
public:
    static constexpr int slideMilliseconds = 300;

    explicit OnBoardingPageController(QWidget* parent = nullptr);
    ~OnBoardingPageController() override;

    // The container; linking it runs the setup that reports the page count and the buttons.
    void setContainerControllerDelegate(platform::WeakReference<ContainerControllerDelegate> delegate);

    // The page identifiers, in the order shown.
    const QStringList& viewArray() const { return m_viewArray; }
    int selectedIndex() const { return m_selectedIndex; }
    // The page at the index once it was made; none before, and outside the pages.
    QWidget* viewController(int index) const;
    QWidget* selectedViewController() const { return viewController(m_selectedIndex); }
    bool isTransitioning() const;

    // The page for an identifier of viewArray(), from the "OnBoarding" storyboard; any other
    // identifier gives an empty widget.
    static std::unique_ptr<QWidget> viewControllerForIdentifier(const QString& identifier);

    void navigateToPreviousPage() override;
    void navigateToNextPage() override;
    void takeSelectedIndexFrom(int index) override;

signals:
    // After the selected page was told to animate in and the container was updated.
    void transitionEnded(int index);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void navigateForward();
    void navigateBack();
    void moveTo(int index);
    void pageControllerDidEndLiveTransition();
    void updateNavigation();
    QWidget* makeViewControllerIfNeeded(int index);
    // Ends a running slide where it was going, without reporting its end; false when none ran.
    bool finishSlide();

    platform::WeakReference<ContainerControllerDelegate> m_containerControllerDelegate;
    // The last page made; nothing reads it.
    platform::WeakReference<PageControllerAnimationDelagate> m_pageControllerAnimationDelegate;
    QStringList m_viewArray;
    QStackedWidget* m_strip;
    QList<QPointer<QWidget>> m_pages;
    int m_selectedIndex = 0;
    bool m_appeared = false;
    QPointer<QParallelAnimationGroup> m_slide;
    QPointer<QWidget> m_slideArriving;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, OnBoardingPageController)

} // namespace lumivast
