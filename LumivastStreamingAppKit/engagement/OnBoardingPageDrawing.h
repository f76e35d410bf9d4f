#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

class QLabel;

namespace lumivast {

class LayerView;

// What the four onboarding pages share: their background, their texts and the mock window
// parts they draw with. Main thread only.
namespace onboarding {

// The first colour of every page's background, and the second of the title, content-settings
// and picture-in-picture pages; the streaming-sites page has a second colour of its own.
QColor backgroundFirstColor();
QColor backgroundSecondColor();
QColor streamingSitesBackgroundSecondColor();
QColor sliderKnobColor();
QColor mockMenuBarColor();
// The mock close, minimize and fullscreen buttons.
QColor windowCloseColor();
QColor windowMinimizeColor();
QColor windowFullscreenColor();

// A page's background: a two-colour gradient from the first colour at the bottom edge to the
// second at the top.
class GradientView : public QWidget {
    Q_OBJECT
public:
    GradientView(QColor first, QColor second, QWidget* parent = nullptr);

    QColor firstColor() const { return m_first; }
    QColor secondColor() const { return m_second; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_first;
    QColor m_second;
};

// Circles in the red, yellow and green of a window's title bar.
void styleWindowButtons(LayerView* close, LayerView* minimize, LayerView* fullscreen);
// Places the three buttons from the left of a bar, centred on its height.
void placeWindowButtons(LayerView* close, LayerView* minimize, LayerView* fullscreen, int barHeight, int diameter);

QLabel* makeTitleLabel(const QString& text, QWidget* parent);
QLabel* makeSubtitleLabel(const QString& text, QWidget* parent);
// Puts a page's title and subtitle at the top of the page, centred, `top` points down.
int placeTexts(QLabel* title, QLabel* subtitle, int pageWidth, int top);

// The pages' schedules are in seconds, Qt's animations in milliseconds.
int milliseconds(double seconds);

// What the mock windows play: a drawn landscape of our own, in colour and in black and white.
QImage mockContentImage(const QSize& size);
QImage blackAndWhite(const QImage& image);

} // namespace onboarding

} // namespace lumivast
