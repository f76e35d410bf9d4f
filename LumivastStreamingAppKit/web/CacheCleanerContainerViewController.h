#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/core/Storyboardable.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/web/WebCacheCleaner.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QHBoxLayout;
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

    // Each completion runs once the data is gone (later, on the main queue), with what could
    // not be cleared.
    using Completion = std::function<void(const ClearingFailure& failure)>;
    virtual void clearAllSites(Completion completion) = 0;
    virtual void clearCurrentSite(Completion completion) = 0;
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
// the selected navigation of the window's site service, or "current site" without one. The
// site's button is as wide as its name (at least 90); preferredWidth() is what shows it whole.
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
    // The prompt's width that shows the site's name whole, at least the sheet's own 380.
    int preferredWidth() const;
    // Within `width`, the site's button shows as much of the name as fits, elided in the middle
    // where it must be, with the whole name as its tooltip.
    void fitToWidth(int width);

    QLabel* messageLabel() const { return m_messageLabel; }
    CustomButton* cancelButton() const { return m_cancelButton; }
    CustomButton* allSitesButton() const { return m_allSitesButton; }
    CustomButton* currentSiteButton() const { return m_currentSiteButton; }

private:
    int buttonsWidthBesideSite() const;

    platform::WeakReference<CacheCleanerViewControllerDelegate> m_delegate;
    std::shared_ptr<SiteService> m_siteService;
    QString m_siteName;
    QHBoxLayout* m_buttonsRow;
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

// The completion screen: the check mark, "Data Cleared" and Done, with what waits for the next
// start where something does; where the data could not all be cleared, "Data Not Cleared" and
// why, without the check mark.
class CacheCleanerCompletedViewController : public CacheCleanerBackgroundView,
                                            public Storyboardable<CacheCleanerCompletedViewController> {
    Q_OBJECT
public:
    explicit CacheCleanerCompletedViewController(QWidget* parent = nullptr);

    void setDelegate(platform::WeakReference<CacheCleanerCompletedControllerDelegate> delegate) { m_delegate = std::move(delegate); }
    CustomButton* doneButton() const { return m_doneButton; }
    CheckMarkView* checkMarkView() const { return m_checkMarkView; }
    QLabel* titleLabel() const { return m_titleLabel; }
    // Empty and hidden after a clearing that went.
    QLabel* failureLabel() const { return m_failureLabel; }
    // What a clearing that went leaves for the next start; hidden when nothing, and after a failure.
    QLabel* remarkLabel() const { return m_remarkLabel; }

    void showOutcome(const ClearingFailure& failure, const QString& remark = {});

private:
    platform::WeakReference<CacheCleanerCompletedControllerDelegate> m_delegate;
    CustomButton* m_doneButton;
    CheckMarkView* m_checkMarkView;
    QLabel* m_titleLabel;
    QLabel* m_failureLabel;
    QLabel* m_remarkLabel;
};

// The clear-data sheet: the prompt, then a spinner with "Clearing Data..." while the data is
// cleared, then the completion screen, for which the sheet grows to 400 x 192 within 0.25 s
// (wider when the prompt was, taller for a failure's words). Choosing a site switches to the
// spinner (0.25 s) and asks the delegate; the completion, while the sheet lives, fades the
// spinner out (0.2 s) and fades the completion screen in.
//
// Keys, as in every sheet: Escape is Cancel in the prompt and Done once cleared; Return presses
// the button that has the keyboard, which is the screen's default button (the site's own in the
// prompt, Done once cleared) as it shows. While the data is cleared, neither does anything.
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

    enum class Stage { prompt, progress, completed };

    explicit CacheCleanerContainerViewController(QWidget* parent = nullptr);

    CacheCleanerContainerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(platform::WeakReference<CacheCleanerContainerDelegate> delegate) { m_delegate = std::move(delegate); }
    // Sizes the prompt to show the site's name whole, within `maximumWidth` (the window the
    // sheet hangs on) where that is narrower.
    void setSiteService(std::shared_ptr<SiteService> siteService, int maximumWidth = QWIDGETSIZE_MAX);
    Stage stage() const { return m_stage; }

    QWidget* cacheCleanerPromptContainer() const { return m_promptContainer; }
    QWidget* cacheCleanerCompleteContainer() const { return m_completeContainer; }
    CircularIndicatorView* cacheCleanerIndicatorView() const { return m_indicatorView; }
    CacheCleanerViewController* prompt() const { return m_prompt; }
    CacheCleanerCompletedViewController* cacheCleanerCompletedViewController() const { return m_completed; }

    void showProgress();
    void finishProgress(const ClearingFailure& failure = std::nullopt);
    void showCompleted(const ClearingFailure& failure = std::nullopt);

    // ---- CacheCleanerViewControllerDelegate
    void allSitesSelected() override;
    void currentSiteSelected() override;
    void cancelSelected() override;
    // ---- CacheCleanerCompletedControllerDelegate
    void doneSelected() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    CacheCleanerContainerDelegate::Completion finishWhileAlive();
    // The button Return presses on the screen in front; none while the data is cleared.
    CustomButton* defaultButton() const;

    Stage m_stage = Stage::prompt;
    bool m_clearingAllSites = false;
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
