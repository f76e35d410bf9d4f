/*
 * Stacks the page's two containers below a top margin, the strip at a fixed height and the
 * discovery area in whatever height remains.
 */
#include "LumivastStreamingAppKit/channels/ModernHomePageViewController.h"

#include "LumivastStreamingAppKit/platform/ViewAlpha.h"
#include "LumivastStreamingAppKit/windows/StyleColors.h"

#include <QVBoxLayout>

namespace lumivast {

namespace {

const StoryboardScene<ModernHomePageViewController> scene(QStringLiteral("ModernHomePageViewController"));

} // namespace

ModernHomePageViewController::ModernHomePageViewController(QWidget* parent)
    : QWidget(parent), m_channelStripContainer(new QWidget(this)), m_discoveryContainer(new QWidget(this))
{
    setObjectName(QStringLiteral("homePage"));
    // Without this Qt would not fill a child widget with its palette's window colour.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, style::grey(33)); // white 0.13
    setPalette(palette);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, topMargin, 0, 0);
    layout->setSpacing(24);
    m_channelStripContainer->setFixedHeight(channelStripHeight);
    layout->addWidget(m_channelStripContainer);
    // The stretch of 1 gives this container all remaining height: a page 800 high leaves 800 - 48
    // - 136 - 24 = 592.
    layout->addWidget(m_discoveryContainer, 1);

    // Hidden the way a discovery area without content is: fully transparent, its place kept.
    platform::setViewAlpha(m_discoveryContainer, 0);
    // Transparency alone would still let the container take clicks.
    m_discoveryContainer->setAttribute(Qt::WA_TransparentForMouseEvents);
}

} // namespace lumivast
