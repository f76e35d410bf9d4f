#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>

namespace lumivast {

// The base of our styled buttons: it draws itself as a layer would - a background filling a
// rectangle with rounded corners, a border of some width inside its edge - with the icon and
// the title on top. Subclasses choose the look for their states; paintEvent() draws what look()
// holds. Only the colours of the look are styled: the rest is a QAbstractButton (text(),
// icon(), iconSize(), setDown(), clicked()).
//
// The icon is drawn at iconSize(), centred; with a title too it sits left of the title and the
// two are centred together.
class LayerButton : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        QColor background;      // invalid: none
        QColor border;          // invalid: none
        qreal borderWidth = 0;
        qreal cornerRadius = 0;
        QColor title;           // invalid: the palette's button text colour
    };

    // The colours set by the last state change or draw. The title is text(); a new text keeps
    // the title colour of the button's current state.
    const Look& look() const { return m_look; }

    QSize sizeHint() const override;

protected:
    explicit LayerButton(QWidget* parent = nullptr);

    Look& mutableLook() { return m_look; }
    void setBackground(const QColor& color) { m_look.background = color; }
    void setBorderColor(const QColor& color) { m_look.border = color; }
    void setTitleColor(const QColor& color) { m_look.title = color; }

    // Runs before each draw: where a look depends on being pressed (isDown()), it is set here.
    virtual void updateLookForDrawing() {}
    // The pointer entered (true) or left (false) the button.
    virtual void hoverChanged(bool inside) {}
    // Where the icon and the title are drawn; the whole button unless a subclass pads it.
    virtual QRect contentRect() const;
    // The icon as drawn; subclasses tint it.
    virtual QPixmap iconPixmap() const;
    // False draws the icon alone even when there is a title.
    virtual bool showsTitle() const { return true; }

    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Look m_look;
};

} // namespace lumivast
