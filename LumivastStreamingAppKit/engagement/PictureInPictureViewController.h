#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/core/Storyboardable.h"
#include "LumivastStreamingAppKit/engagement/OnBoardingDelegates.h"

#include <functional>
#include <QRectF>
#include <QWidget>

class QLabel;

namespace lumivast {

class ImageView;
class LayerView;
namespace onboarding {
class GradientView;
}

// The onboarding's page on picture-in-picture: a mock screen whose mock application window
// shrinks into the bottom-trailing corner without its menu bar (1 s), stays there 0.6 s and
// comes back (1 s). A second animateIn() during those 2.6 s runs a second demonstration beside
// the first. Made from the "OnBoarding" storyboard; main thread only.
class PictureInPictureViewController : public QWidget,
                                       public PageControllerAnimationDelagate,
                                       public Storyboardable<PictureInPictureViewController> {
    Q_OBJECT
public:
    static constexpr int moveMilliseconds = 1000;
    static constexpr double pauseSeconds = 0.6;
    // The mock application's menu bar, and the gap between the small window and the screen's edges.
    static constexpr qreal applicationMenuBarHeight = 16;
    static constexpr qreal cornerMargin = 6;

    // The mock application's two layouts.
    struct ApplicationLayout {
        QSizeF size;
        // In the screen's bottom-trailing corner, else centred on the screen.
        bool pinnedToCorner = false;
        // The picture's offset from the bottom of the menu bar: up by the bar's height in the
        // small layout, so that it fills the window the bar has left.
        qreal imageTop = 0;
    };
    static ApplicationLayout applicationLayout(bool forPictureInPicture, qreal menuBarHeight);
    // Where the layout puts the window on a screen of that size.
    static QRectF applicationFrame(const ApplicationLayout& layout, const QSizeF& screen);

    explicit PictureInPictureViewController(QWidget* parent = nullptr);
    ~PictureInPictureViewController() override;

    // Sets the layout the next layout pass or move of the page brings the window to.
    void setUpApplicationLayout(bool forPictureInPicture);
    const ApplicationLayout& currentLayout() const { return m_layout; }

    QWidget* backgroundView() const;
    LayerView* screenView() const { return m_screenView; }
    LayerView* animatedApplicationView() const { return m_animatedApplicationView; }
    LayerView* animatedApplicationMenuBar() const { return m_animatedApplicationMenuBar; }
    ImageView* applicationImageView() const { return m_applicationImageView; }

    void animateIn() override;

signals:
    // A demonstration has come back to the full layout.
    void demonstrationEnded();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Moves the window to the current layout in 1 s, fading the menu bar to `menuBarAlpha`.
    void animateLayout(qreal menuBarAlpha, std::function<void()> completion);
    void layoutPage();
    void placeApplication(const QRectF& frame, qreal imageTop);

    onboarding::GradientView* m_backgroundView;
    LayerView* m_pipIconContainerView;
    QLabel* m_titleLabel;
    QLabel* m_subtitleLabel;
    LayerView* m_screenView;
    LayerView* m_screenViewMenuBar;
    LayerView* m_animatedApplicationView;
    LayerView* m_animatedApplicationMenuBar;
    LayerView* m_closeButtonView;
    LayerView* m_minimizeButtonView;
    LayerView* m_fullscreenButtonView;
    ImageView* m_applicationImageView;
    ApplicationLayout m_layout;
    qreal m_imageTop = 0;
    int m_runningMoves = 0;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, PictureInPictureViewController)

} // namespace lumivast
