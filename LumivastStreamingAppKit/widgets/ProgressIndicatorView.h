#pragma once

#include <QTimer>
#include <QWidget>

class QPropertyAnimation;

namespace lumivast {

// Fills itself with the desktop's accent colour (the palette's highlight).
class CustomSystemColorView : public QWidget {
    Q_OBJECT
public:
    explicit CustomSystemColorView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A thin bar whose coloured part shows a fraction, such as a page's load progress. The bar
// itself is transparent; its coloured part starts at the left edge with width 0.
//
// The owner sets progress, then calls animateProgress(): the coloured part grows (or shrinks)
// to width x progress over 0.3 s, easing in and out. When an animation ends with progress
// exactly 1.0, the bar hides itself 0.3 s later and its coloured part goes back to width 0;
// showing it again is the owner's task. A new animateProgress() before then cancels the hide.
// A fraction above 1.0 makes the coloured part wider than the bar (the bar clips it).
class ProgressIndicatorView : public QWidget {
    Q_OBJECT
public:
    explicit ProgressIndicatorView(QWidget* parent = nullptr);

    // Setting it only stores it.
    qreal progress() const { return m_progress; }
    void setProgress(qreal progress) { m_progress = progress; }

    void animateProgress();

    // The coloured part, in the bar's coordinates.
    QRect progressRect() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void hideCompletedBar();

    qreal m_progress = 0;
    CustomSystemColorView* m_animatedProgressView;
    QPropertyAnimation* m_animation;
    QTimer m_hideTimer;
};

} // namespace lumivast
