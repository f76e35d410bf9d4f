#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/core/Storyboardable.h"
#include "LumivastStreamingAppKit/platform/WeakReference.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QVariantAnimation;

namespace lumivast {

class CircularIndicatorView;
class CustomButton;
class SiteService;

// The sheet's coordinator: it clears and dismisses.
class CacheCleanerContainerDelegate : public platform::WeaklyReferenced<CacheCleanerContainerDelegate> {
public:
    virtual ~CacheCleanerContainerDelegate() = default;

    // Each completion runs once the data is gone (later, on the main queue).
    virtual void clearAllSites(std::function<void()> completion) = 0;
    virtual void clearCurrentSite(std::function<void()> completion) = 0;
    virtual void cancel() = 0;
    virtual void done() = 0;
};

// The clear-data sheet's three parts paint the same dark gradient, from (0.137, 0.145, 0.149)
// at the bottom to (0.169, 0.169, 0.169) at the top.
class CacheCleanerBackgroundView : public QWidget {
    Q_OBJECT
public:
    explicit CacheCleanerBackgroundView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The prompt: "Do you want to clear the data for <site> or all sites?", with Cancel on the
// left and "All Sites" and the site's own button on the right. The site is the display name of
// the selected navigation of the window's site service, or "current site" without one.
class CacheCleanerViewControllerDelegate : public platform::WeaklyReferenced<CacheCleanerViewControllerDelegate> {
public:
    virtual ~CacheCleanerViewControllerDelegate() = default;
    virtual void allSitesSelected() = 0;
    virtual void currentSiteSelected() = 0;
    virtual void cancelSelected() = 0;
};

class CacheCleanerViewController : public CacheCleanerBackgroundView, public Storyboardable<CacheCleanerViewController> {
    Q_OBJECT
public:
    explicit CacheCleanerViewController(QWidget* parent = nullptr);

    void setDelegate(platform::WeakReference<CacheCleanerViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }
    // Reads the site's name now.
    void setSiteService(std::shared_ptr<SiteService> siteService);
    void updateMessage();

    QLabel* messageLabel() const { return m_messageLabel; }
    CustomButton* cancelButton() const { return m_cancelButton; }
    CustomButton* allSitesButton() const { return m_allSitesButton; }
    CustomButton* currentSiteButton() const { return m_currentSiteButton; }

private:
    platform::WeakReference<CacheCleanerViewControllerDelegate> m_delegate;
    std::shared_ptr<SiteService> m_siteService;
    QLabel* m_messageLabel;
    CustomButton* m_cancelButton;
    CustomButton* m_allSitesButton;
    CustomButton* m_currentSiteButton;
};

// The white circle with a black check drawn into it: animate() fades the circle in over
// 0.25 s, then draws the check's stroke over 0.35 s.
class CheckMarkView : public QWidget {
    Q_OBJECT
public:
    static constexpr int circleFadeMs = 250;
    static constexpr int strokeMs = 350;

    explicit CheckMarkView(QWidget* parent = nullptr);

    void animate();
    // 0 to 1; a hidden layer draws nothing.
    qreal circleOpacity() const { return m_circleVisible ? m_circleOpacity : 0.0; }
    qreal strokeEnd() const { return m_checkVisible ? m_strokeEnd : 0.0; }

    QSize sizeHint() const override { return {47, 47}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showCircle();
    void showCheckMark();

    bool m_circleVisible = false;
    bool m_checkVisible = false;
    qreal m_circleOpacity = 0;
    qreal m_strokeEnd = 0;
};

class CacheCleanerCompletedControllerDelegate : public platform::WeaklyReferenced<CacheCleanerCompletedControllerDelegate> {
public:
    virtual ~CacheCleanerCompletedControllerDelegate() = default;
    virtual void doneSelected() = 0;
};

// The completion screen: the check mark, "Data Cleared" and Done.
class CacheCleanerCompletedViewController : public CacheCleanerBackgroundView,
                                            public Storyboardable<CacheCleanerCompletedViewController> {
    Q_OBJECT
public:
    explicit CacheCleanerCompletedViewController(QWidget* parent = nullptr);

    void setDelegate(platform::WeakReference<CacheCleanerCompletedControllerDelegate> delegate) { m_delegate = std::move(delegate); }
    CustomButton* doneButton() const { return m_doneButton; }
    CheckMarkView* checkMarkView() const { return m_checkMarkView; }

private:
    platform::WeakReference<CacheCleanerCompletedControllerDelegate> m_delegate;
    CustomButton* m_doneButton;
    CheckMarkView* m_checkMarkView;
};

// The clear-data sheet: the prompt, then a spinner with "Clearing Data..." while the data is
// cleared, then the completion screen, for which the sheet grows to 400 x 192 within 0.25 s.
// Choosing a site switches to the spinner (0.25 s) and asks the delegate; the completion,
// while the sheet lives, fades the spinner out (0.2 s) and fades the completion screen in.
class CacheCleanerContainerViewController : public CacheCleanerBackgroundView,
                                            public CacheCleanerViewControllerDelegate,
                                            public CacheCleanerCompletedControllerDelegate,
                                            public Storyboardable<CacheCleanerContainerViewController> {
    Q_OBJECT
public:
    static constexpr int switchMs = 250;
    static constexpr int spinnerFadeMs = 200;
    static constexpr QSize promptSize{380, 150};
    static constexpr QSize completedSize{400, 192};

    explicit CacheCleanerContainerViewController(QWidget* parent = nullptr);

    CacheCleanerContainerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(platform::WeakReference<CacheCleanerContainerDelegate> delegate) { m_delegate = std::move(delegate); }
    void setSiteService(std::shared_ptr<SiteService> siteService);

    QWidget* cacheCleanerPromptContainer() const { return m_promptContainer; }
    QWidget* cacheCleanerCompleteContainer() const { return m_completeContainer; }
    CircularIndicatorView* cacheCleanerIndicatorView() const { return m_indicatorView; }
    CacheCleanerViewController* prompt() const { return m_prompt; }
    CacheCleanerCompletedViewController* cacheCleanerCompletedViewController() const { return m_completed; }

    void showProgress();
    void finishProgress();
    void showCompleted();

    // ---- CacheCleanerViewControllerDelegate
    void allSitesSelected() override;
    void currentSiteSelected() override;
    void cancelSelected() override;
    // ---- CacheCleanerCompletedControllerDelegate
    void doneSelected() override;

private:
    std::function<void()> finishWhileAlive();

    platform::WeakReference<CacheCleanerContainerDelegate> m_delegate;
    QWidget* m_promptContainer;
    QWidget* m_completeContainer;
    CircularIndicatorView* m_indicatorView;
    CacheCleanerViewController* m_prompt;
    CacheCleanerCompletedViewController* m_completed;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, CacheCleanerViewController)
LUMIVAST_DI_TYPE(LumivastStreamingAppKit, CacheCleanerCompletedViewController)
LUMIVAST_DI_TYPE(LumivastStreamingAppKit, CacheCleanerContainerViewController)

} // namespace lumivast
