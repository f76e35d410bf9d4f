#pragma once

#include <QWidget>

#include <optional>

class QLabel;
class QVariantAnimation;

namespace lumivast {

enum class IndicatorStyle { light, dark };

// Shows that work is going on: the whole view is dimmed (grey 0.1 at alpha 0.5) and a
// 250 x 150 panel in its middle holds a white arc - radius 20, line width 2.5, open over about
// 106.5 degrees - turning once every 0.7 s, with an optional white message of at most two lines
// under it. It swallows mouse presses, so nothing behind it can be clicked.
//
// The panel is painted only once a style is set: dark is a square-cornered gradient from
// (0.137, 0.145, 0.149) at the bottom to (0.169, 0.169, 0.169) at the top; light is grey 107
// with corner radius 6.
class CircularIndicatorView : public QWidget {
    Q_OBJECT
public:
    explicit CircularIndicatorView(QWidget* parent = nullptr);
    ~CircularIndicatorView() override;

    std::optional<QString> message() const { return m_message; }
    void setMessage(const std::optional<QString>& message);

    // True hides the dimmed backdrop; false or none shows it.
    std::optional<bool> backgroundIsHidden() const { return m_backgroundIsHidden; }
    void setBackgroundIsHidden(std::optional<bool> hidden);

    IndicatorStyle style() const { return m_style; }
    void setStyle(IndicatorStyle style);

    // Whether the arc is to turn, as its owner's state says: it turns while this holds and the
    // view is shown, pauses while the view is hidden and turns again when shown.
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }

    // The panel and the square the arc turns in, in the view's coordinates.
    QRect panelRect() const;
    QRect indicatorRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void layoutMessage();

    QLabel* m_messageLabel;
    QVariantAnimation* m_rotation;
    std::optional<QString> m_message;
    std::optional<bool> m_backgroundIsHidden;
    IndicatorStyle m_style = IndicatorStyle::dark;
    bool m_styleApplied = false;
    bool m_animating = false;
    qreal m_angle = 0;
};

} // namespace lumivast
