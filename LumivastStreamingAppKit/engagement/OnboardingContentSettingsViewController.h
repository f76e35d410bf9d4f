#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/core/Storyboardable.h"
#include "LumivastStreamingAppKit/engagement/OnBoardingDelegates.h"

#include <QEasingCurve>
#include <QWidget>

#include <array>

class QLabel;

namespace lumivast {

class ImageView;
class LayerView;
namespace onboarding {
class GradientView;
}

// The onboarding's page on content settings: a mock window beside a panel of three sliders. Each
// animateIn() plays a chain of six steps: the saturation knob slides to its left end while the
// picture turns black and white, and back; the brightness knob likewise while the picture
// darkens; the transparency knob while the window's content fades to 10 %. A step begins once the
// one before it has ended and its own delay has passed; each acts only while the page exists,
// and a second animateIn() runs a second chain beside the first. Every chain ends where it began.
// Where windows cannot be see-through (Wayland itself), the page offers no transparency: its text
// names brightness and saturation alone, the transparency row is greyed with a tooltip saying
// why, and its steps are passed over. Made from the "OnBoarding" storyboard; main thread only.
class OnboardingContentSettingsViewController : public QWidget,
                                                public PageControllerAnimationDelagate,
                                                public Storyboardable<OnboardingContentSettingsViewController> {
    Q_OBJECT
public:
    enum class Knob { saturation, brightness, transparency };
    enum class Fading { blackAndWhiteImage, brightnessOverlay, applicationContent };
    enum class Timing { easeIn, easeOut };

    struct Step {
        double delay;       // seconds after the previous step ended (after animateIn() for the first)
        Knob knob;
        qreal knobPosition; // the knob's new offset from the start of its track
        double duration;    // seconds
        Timing timing;
        Fading fading;
        qreal alpha;        // where the faded view goes
    };
    static const std::array<Step, 6>& steps();
    // Where each knob rests, the chain's start and end.
    static qreal restingKnobPosition(Knob knob);
    static QEasingCurve curve(Timing timing);

    explicit OnboardingContentSettingsViewController(QWidget* parent = nullptr);
    ~OnboardingContentSettingsViewController() override;

    qreal knobPosition(Knob knob) const;
    QWidget* knobView(Knob knob) const;
    QLabel* knobLabel(Knob knob) const;
    QLabel* subtitleLabel() const { return m_subtitleLabel; }
    QWidget* fadingView(Fading fading) const;
    QWidget* backgroundView() const;
    LayerView* applicationContainerView() const { return m_applicationContainerView; }
    LayerView* sliderContainerView() const { return m_sliderContainerView; }

    void animateIn() override;

signals:
    // A chain has run its last step.
    void chainEnded();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Slider {
        QLabel* label;
        LayerView* track;
        LayerView* knob;
        qreal position;
    };

    void runContentSettingsStep(int step);
    Slider& slider(Knob knob);
    const Slider& slider(Knob knob) const;
    void layoutPage();

    onboarding::GradientView* m_backgroundView;
    LayerView* m_applicationContainerView;
    LayerView* m_applicationTitleBar;
    LayerView* m_applicationContentView;
    LayerView* m_applicationCloseButtonView;
    LayerView* m_applicationMinimizeButtonView;
    LayerView* m_applicationFullscreenButtonView;
    ImageView* m_contentImage;
    ImageView* m_screenCapBlackAndWhiteImage;
    LayerView* m_brightnessContentView;
    LayerView* m_sliderContainerView;
    QLabel* m_titleLabel;
    QLabel* m_subtitleLabel;
    std::array<Slider, 3> m_sliders;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, OnboardingContentSettingsViewController)

} // namespace lumivast
