#pragma once

#include "LumivastStreamingAppKit/widgets/style/Palette.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

namespace lumivast {

// A view drawn as a layer is: its background colour inside rounded corners (a circle when it
// is circular), nothing outside them. The colour can be animated; setting it stops a running
// animation. Transparent for the pointer unless told otherwise.
class LayerView : public QWidget {
    Q_OBJECT
public:
    explicit LayerView(QWidget* parent = nullptr);

    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);
    // Animates from the colour shown now; nothing runs when that is already the colour.
    void animateBackgroundColor(const QColor& color, int milliseconds);
    bool isAnimating() const;

    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);
    // A corner radius of half the height, whatever the size.
    void setCircular(bool circular);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void show(const QColor& color);

    QColor m_backgroundColor = style::palette::clear();
    qreal m_cornerRadius = 0;
    bool m_circular = false;
    QPointer<QVariantAnimation> m_animation;
};

} // namespace lumivast
