#pragma once

#include <QWidget>

namespace lumivast {

// Paints the palette's window colour inside a rectangle with rounded corners (radius 10 unless
// set) and nothing outside it, so what lies behind shows through the corners. As the content of
// a frameless window, the window needs Qt::WA_TranslucentBackground for the corners to show
// the desktop.
class RoundedCornersView : public QWidget {
    Q_OBJECT
public:
    explicit RoundedCornersView(QWidget* parent = nullptr);

    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_cornerRadius = 10;
};

} // namespace lumivast
