#pragma once

#include "LumivastStreamingAppKit/platform/events/WeakReference.h"

#include <QPointer>
#include <QSlider>
#include <QVariantAnimation>

namespace lumivast {

// Hears the user take and let go of the time slider's knob.
class VLCPlayerTimeSliderDelegate : public platform::WeaklyReferenced<VLCPlayerTimeSliderDelegate> {
public:
    virtual void timeSliderDidBeginSeeking() = 0;
    virtual void timeSliderDidEndSeeking() = 0;

protected:
    ~VLCPlayerTimeSliderDelegate() = default;
};

// The native player's time slider: a playback fraction from 0.0 to 1.0, where the very end, 1.0,
// is a value the user can reach and the player can set. A press anywhere on it takes the knob
// there and tells the delegate that seeking begins before the value moves; moving and letting
// go move it further and emit floatValueChangedByUser(); letting go then tells the delegate that
// seeking ended. The arrows move it a hundredth of the way, Page Up and Down a tenth, Home and End
// to either end, and emit floatValueChangedByUser() without a seek begun or ended (it takes no
// keyboard focus of its own: a stand-in sends it the keys). Programmatic changes emit nothing.
// Main thread only.
class VLCPlayerTimeSlider : public QSlider {
    Q_OBJECT

public:
    // The slider's resolution along its track.
    static constexpr int steps = 10'000;
    // How far the keys move it.
    static constexpr float keyStep = 0.01f;
    static constexpr float keyPageStep = 0.1f;

    explicit VLCPlayerTimeSlider(QWidget* parent = nullptr);

    platform::WeakReference<VLCPlayerTimeSliderDelegate> delegate() const { return m_delegate; }
    void setDelegate(platform::WeakReference<VLCPlayerTimeSliderDelegate> delegate) { m_delegate = std::move(delegate); }

    // True from the press on the slider until its release.
    bool tracking() const { return m_tracking; }

    float floatValue() const { return m_floatValue; }
    // Clamped to 0.0 … 1.0; stops a running animation of the value.
    void setFloatValue(float value);
    // Moves the value there over `milliseconds`; at once for 0.
    void animateFloatValue(float value, int milliseconds);
    bool isAnimatingFloatValue() const { return m_animation != nullptr; }

signals:
    void floatValueChangedByUser(float value);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void storeFloatValue(float value);
    void takeValueAt(const QPoint& point);
    void stopAnimation();

    platform::WeakReference<VLCPlayerTimeSliderDelegate> m_delegate;
    bool m_tracking = false;
    float m_floatValue = 0.0f;
    QPointer<QVariantAnimation> m_animation;
};

} // namespace lumivast
