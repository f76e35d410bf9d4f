#pragma once

#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/playback/ContentSettingService.h"

#include <QSlider>
#include <QWidget>

class QAbstractButton;
class QCheckBox;

namespace lumivast {

// The transparency slider shows the opacity as a whole number: opacity × 100 cut toward zero
// (0.29 shows 28), kept within the slider's 10 ... 100 so that a window never vanishes; an
// opacity that is not a number shows 100. A position is written as whole ÷ 100.
constexpr int transparencySliderMinimum = 10;
constexpr int transparencySliderMaximum = 100;
int transparencySliderValue(double opacity);
double opacityFromTransparencySlider(int whole);

// Brightness, saturation and contrast share a non-linear scale on 0 ... 200 where 100 is the
// neutral 1.0 and 200 six times it. From a slider position, in 32-bit steps: b = position ÷ 100
// (at most 2), value = 1.5 b ÷ (2.5 − b); so 0, 50, 100, 150 and 200 give 0, 0.375, 1, 2.25 and
// 6. To a position: 100 × 2.5 ÷ (1.5 ÷ v + 1), 0 for 0 and below; a result beyond the range
// is clamped into it and one that is not a number gives the neutral 100.
constexpr int videoSliderMaximum = 200;
constexpr int neutralSliderValue = 100;
double videoValueFromSlider(float position);
float videoSliderValue(double value);

// The slider of the panel: a thin bar, dark grey, blue up to the knob, under the style's knob.
// It keeps its position as a float (what the scale gives), and shows its whole part.
class CustomSliderCell : public QSlider {
    Q_OBJECT
public:
    explicit CustomSliderCell(QWidget* parent = nullptr);

    float floatValue() const { return m_floatValue; }
    // Kept within the range; the whole part goes to value(). Sends no valueChanged().
    void setFloatValue(float value);
    // The filled part of the bar: (width − 8) × how far the value lies in the range.
    double filledWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    float m_floatValue = 0;
};

// What the panel asks of its delegate: the window's content settings, read and written.
class ContentSettingsDelegate : public platform::WeaklyReferenced<ContentSettingsDelegate> {
public:
    virtual ~ContentSettingsDelegate() = default;

    virtual double windowOpacity() const = 0;
    virtual double videoBrightness() const = 0;
    virtual double saturation() const = 0;
    virtual double contrast() const = 0;
    virtual FilterMode filterMode() const = 0;
    virtual void setWindowOpacity(double value) = 0;
    virtual void setVideoBrightness(double value) = 0;
    virtual void setSaturation(double value) = 0;
    virtual void setContrast(double value) = 0;
    virtual void setFilterMode(FilterMode mode) = 0;
    // The panel is going away (its window closed).
    virtual void contentSettingsWillDisappear() = 0;
};

// The panel of a window's viewing adjustments: transparency, brightness, saturation and
// contrast with their reset buttons, and whether the colour filter is for the video only. It
// shows the delegate's values every time it shows (neutral ones without a delegate) and writes
// every move at once; without a delegate it writes nothing. Where windows cannot be see-through
// (Wayland itself), the transparency slider is disabled and its tooltip says why. Main thread only.
class ContentSettingsViewController : public QWidget {
    Q_OBJECT
public:
    explicit ContentSettingsViewController(QWidget* parent = nullptr);

    ContentSettingsDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(platform::WeakReference<ContentSettingsDelegate> delegate) { m_delegate = std::move(delegate); }

    CustomSliderCell* transparencySlider() const { return m_transparencySlider; }
    CustomSliderCell* videoBrightnessSlider() const { return m_videoBrightnessSlider; }
    CustomSliderCell* saturationSlider() const { return m_saturationSlider; }
    CustomSliderCell* contrastSlider() const { return m_contrastSlider; }
    QAbstractButton* resetVideoBrightnessButton() const { return m_resetVideoBrightnessButton; }
    QAbstractButton* resetSaturationButton() const { return m_resetSaturationButton; }
    QAbstractButton* resetContrastButton() const { return m_resetContrastButton; }
    QCheckBox* videoOnlyCheckbox() const { return m_videoOnlyCheckbox; }

    // Every control from the delegate's values now.
    void refresh();

    // The controls' actions.
    void transparencySliderValueChanged();
    void videoBrightnessSliderValueChanged();
    void saturationSliderValueChanged();
    void contrastSliderValueChanged();
    void videoOnlyCheckboxValueChanged();
    void resetVideoBrightnessAction();
    void resetSaturationAction();
    void resetContrastAction();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refreshResetButtons();

    platform::WeakReference<ContentSettingsDelegate> m_delegate;
    CustomSliderCell* m_transparencySlider;
    CustomSliderCell* m_videoBrightnessSlider;
    CustomSliderCell* m_saturationSlider;
    CustomSliderCell* m_contrastSlider;
    QAbstractButton* m_resetVideoBrightnessButton;
    QAbstractButton* m_resetSaturationButton;
    QAbstractButton* m_resetContrastButton;
    QCheckBox* m_videoOnlyCheckbox;
};

} // namespace lumivast
