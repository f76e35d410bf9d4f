#include "LumivastStreamingAppKit/widgets/ChannelSelectorPresentationAnimator.h"

#include "LumivastStreamingAppKit/platform/ViewAlpha.h"
#include "LumivastStreamingAppKit/widgets/style/ControlStyles.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace lumivast {

// Dims what lies under it and keeps the clicks from reaching it.
class ChannelSelectorPresentationAnimator::PresentationBackgroundView : public QWidget {
public:
    PresentationBackgroundView()
    {
        auto* layout = new QVBoxLayout(this);
        layout->setSpacing(0);
        hide();
    }

    // Covers the presenting controller and follows its size.
    void cover(QWidget* presenting)
    {
        if (m_covered)
            m_covered->removeEventFilter(this);
        m_covered = presenting;
        setParent(presenting);
        setGeometry(presenting->rect());
        presenting->installEventFilter(this);
        raise();
        show();
    }

    void uncover()
    {
        if (m_covered)
            m_covered->removeEventFilter(this);
        m_covered.clear();
        hide();
        setParent(nullptr);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_covered && event->type() == QEvent::Resize)
            setGeometry(m_covered->rect());
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), style::presentationDimming());
    }

    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
    void mouseMoveEvent(QMouseEvent* event) override { event->accept(); }

private:
    QPointer<QWidget> m_covered;
};

ChannelSelectorPresentationAnimator::ChannelSelectorPresentationAnimator(
    std::optional<PresentationInsets> insets, platform::WeakReference<PresentationAnimatorDelegate> delegate)
    : m_backgroundView(new PresentationBackgroundView), m_insets(insets), m_delegate(std::move(delegate))
{
}

ChannelSelectorPresentationAnimator::~ChannelSelectorPresentationAnimator() = default;

void ChannelSelectorPresentationAnimator::animatePresentation(QWidget* presented, QWidget* presenting)
{
    auto* background = static_cast<PresentationBackgroundView*>(m_backgroundView.get());
    if (!background || !presented || !presenting)
        return;
    platform::setViewAlpha(background, 0.0);
    background->cover(presenting);

    const PresentationInsets insets = m_insets.value_or(defaultInsets);
    background->layout()->setContentsMargins(insets.left, insets.top, insets.right, insets.bottom);
    background->layout()->addWidget(presented);
    presented->show();

    platform::animateViewAlpha(background, 1.0, fadeMilliseconds);

    if (PresentationAnimatorDelegate* delegate = m_delegate.get())
        delegate->presentationAnimatorDidPresent(presented);
}

void ChannelSelectorPresentationAnimator::animateDismissal(QWidget* presented, QWidget* presenting)
{
    auto* background = static_cast<PresentationBackgroundView*>(m_backgroundView.get());
    if (background) {
        const QPointer<QWidget> leaving = presented;
        const QPointer<PresentationBackgroundView> fading = background;
        platform::animateViewAlpha(background, 0.0, fadeMilliseconds, QEasingCurve::Linear, [leaving, fading] {
            if (leaving && fading && leaving->parentWidget() == fading) {
                leaving->hide();
                fading->layout()->removeWidget(leaving);
                leaving->setParent(nullptr);
            }
            if (fading)
                fading->uncover();
        });
    }
    if (PresentationAnimatorDelegate* delegate = m_delegate.get())
        delegate->presentationAnimatorWillDismiss(presenting);
}

} // namespace lumivast
