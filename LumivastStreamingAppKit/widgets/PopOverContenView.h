#pragma once

#include <QWidget>

namespace lumivast {

// The content of our popovers: it paints "272524" under all of its children, over its whole
// area whatever its size.
class PopOverContenView : public QWidget {
    Q_OBJECT
public:
    explicit PopOverContenView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace lumivast
