#pragma once

#include <QColor>
#include <QWidget>

namespace lumivast::platform {

// A rounded line drawn over part of another widget (its parent), which the pointer passes
// through: the focus ring around the widget that has the keyboard, a grid's ring around its
// current item, the frame around the item a drop lands on. With no width it is a filled rounded
// bar instead (a grid's mark for a drop between items). The caller gives the colour: this layer
// knows no palette roles. Hidden until placed.
class OutlineOverlay : public QWidget {
public:
    // Its shape; the colour comes with each place().
    struct Look {
        qreal width = 2; // 0: filled
        qreal radius = 4;
        // From the overlay's edge to the middle of the line; a line half its width in lies just
        // inside the edge.
        qreal inset = 1;
    };

    OutlineOverlay(QWidget* parent, const Look& look);

    // Covers `rect` of the parent, above the parent's other children, in the given colour.
    void place(const QRect& rect, const QColor& color);
    void setLook(const Look& look);
    const Look& look() const { return m_look; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look m_look;
    QColor m_color;
};

} // namespace lumivast::platform
