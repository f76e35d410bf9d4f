#pragma once

#include "LumivastStreamingAppKit/widgets/LayerButton.h"

namespace lumivast {

enum class WindowToolbarButtonState { normal, toggled };
enum class WindowToolbarButtonMediaState { playing, paused };

// An image button of the main window toolbar: no title, no border, corner radius 6.
// Background:
// - toggled: "37543a" while the media plays, "544a37" while it is paused, hovered or not;
// - normal: grey 0.27 at alpha 0.85 while the pointer is inside, clear otherwise.
class WindowToolbarButton : public LayerButton {
    Q_OBJECT
public:
    explicit WindowToolbarButton(QWidget* parent = nullptr);

    // Setting these only stores them; updateAppearance() applies them.
    WindowToolbarButtonState buttonState() const { return m_buttonState; }
    void setButtonState(WindowToolbarButtonState state) { m_buttonState = state; }
    WindowToolbarButtonMediaState mediaState() const { return m_mediaState; }
    void setMediaState(WindowToolbarButtonMediaState state) { m_mediaState = state; }

    void updateAppearance();

    bool mouseInTrackingArea() const { return m_mouseInTrackingArea; }

protected:
    void hoverChanged(bool inside) override;
    bool showsTitle() const override { return false; }

private:
    WindowToolbarButtonState m_buttonState = WindowToolbarButtonState::normal;
    WindowToolbarButtonMediaState m_mediaState = WindowToolbarButtonMediaState::paused;
    bool m_mouseInTrackingArea = false;
};

} // namespace lumivast
