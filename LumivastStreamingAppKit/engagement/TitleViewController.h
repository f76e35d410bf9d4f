#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/core/Storyboardable.h"
#include "LumivastStreamingAppKit/engagement/OnBoardingDelegates.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QAbstractButton;
class QVariantAnimation;

class QLabel;

namespace lumivast {

namespace platform {
class UrlOpener;
}
namespace onboarding {
class GradientView;
}

// The onboarding's welcome page: the application's icon, name and promise, and a link to the
// terms of service. Its content waits 40 points below its place, invisible, until animateIn()
// brings it up and fades it in (0.4 s). Made from the "OnBoarding" storyboard; main thread only.
class TitleViewController : public QWidget, public PageControllerAnimationDelagate, public Storyboardable<TitleViewController> {
    Q_OBJECT
public:
    static constexpr qreal stackViewIniatialConstant = 40;
    static constexpr int animateInMilliseconds = 400;

    explicit TitleViewController(QWidget* parent = nullptr);
    ~TitleViewController() override;

    // The terms page: "/tos" on the web host (LUMIVAST_WEB_HOST); none when the setting makes
    // no address, and the link then opens nothing.
    static std::optional<platform::Url> termsOfServiceUrl();
    // Where the terms link opens; the desktop's by default.
    void setUrlOpener(std::shared_ptr<platform::UrlOpener> opener) { m_urlOpener = std::move(opener); }

    QWidget* backgroundView() const;
    QWidget* contentStackView() const { return m_contentStackView; }
    QAbstractButton* privacyLinkButton() const { return m_privacyLinkButton; }
    // The program's picture at the top, drawn for the screen's pixel density when shown.
    QLabel* logoView() const { return m_logoView; }
    static constexpr int logoSide = 80;
    // The content's offset below its centred place.
    qreal stackViewCenterYConstant() const { return m_stackViewCenterYConstant; }

    void animateIn() override;
    void privacyLinkButtonClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void layoutPage();
    void showLogo();

    onboarding::GradientView* m_backgroundView;
    QWidget* m_contentStackView;
    QLabel* m_logoView;
    QAbstractButton* m_privacyLinkButton;
    qreal m_stackViewCenterYConstant = stackViewIniatialConstant;
    QPointer<QVariantAnimation> m_slide;
    std::shared_ptr<platform::UrlOpener> m_urlOpener;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, TitleViewController)

} // namespace lumivast
