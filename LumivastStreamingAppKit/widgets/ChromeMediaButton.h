#pragma once

#include "LumivastStreamingAppKit/platform/events/reactive/PassthroughSubject.h"
#include "LumivastStreamingAppKit/widgets/LayerButton.h"
#include "LumivastStreamingAppKit/widgets/style/ControlStyles.h"

#include <QPointer>

namespace lumivast {

// The pointer entered or left a button; equal when the kind and the button are the same.
struct MouseTracking {
    enum class Kind { mouseIn, mouseOut };

    static MouseTracking mouseIn(QWidget* anchoringView) { return {Kind::mouseIn, anchoringView}; }
    static MouseTracking mouseOut(QWidget* anchoringView) { return {Kind::mouseOut, anchoringView}; }

    Kind kind;
    QPointer<QWidget> anchoringView;

    friend bool operator==(const MouseTracking& a, const MouseTracking& b)
    {
        return a.kind == b.kind && a.anchoringView == b.anchoringView;
    }
};

// The round media buttons of the player and mini-browser controls: a pill filled with
// layerBackgroundColor (the style's background until set), the style's hover colour while
// hovered and that colour at the style's pressed alpha while pressed; the title takes the
// style's pressed title while pressed. Icon and title are drawn inside the button inset by the
// paddings.
class ChromeMediaButton : public LayerButton {
    Q_OBJECT
public:
    explicit ChromeMediaButton(QWidget* parent = nullptr, const style::MediaButton& st = style::mediaButton::standard());

    qreal verticalImagePadding() const { return m_verticalImagePadding; }
    void setVerticalImagePadding(qreal padding);
    qreal horizontalImagePadding() const { return m_horizontalImagePadding; }
    void setHorizontalImagePadding(qreal padding);
    QColor layerBackgroundColor() const { return m_layerBackgroundColor; }
    void setLayerBackgroundColor(const QColor& color);

    bool mouseInTrackingArea() const { return m_mouseInTrackingArea; }

    // One mouseIn as the pointer comes in and one mouseOut as it leaves, carrying this button.
    platform::Signal<MouseTracking> mouseTrackingObserver() const { return m_mouseTrackingObserver; }

    // The rectangle icon and title are drawn in: the bounds inset by the paddings.
    QRect contentRect() const override;

protected:
    void updateLookForDrawing() override;
    void hoverChanged(bool inside) override;

private:
    void applyBackgroundRule();

    const style::MediaButton& m_st;
    qreal m_verticalImagePadding = 0;
    qreal m_horizontalImagePadding = 0;
    QColor m_layerBackgroundColor;
    bool m_mouseInTrackingArea = false;
    platform::PassthroughSubject<MouseTracking> m_mouseTrackingObserver;
};

} // namespace lumivast
