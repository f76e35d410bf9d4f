#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/core/Storyboardable.h"

#include <QWidget>

namespace lumivast {

// The home page a main window shows in place of a web page: grey 0.13, the channel strip near
// the top and, below it, the place of the discovery strip, kept transparent (alpha 0) and empty
// until something fills it. The page holds the places only; its coordinator fills them.
class ModernHomePageViewController : public QWidget, public Storyboardable<ModernHomePageViewController> {
    Q_OBJECT
public:
    static constexpr int topMargin = 48;
    // The strip's row of tiles with their top inset and room below the names.
    static constexpr int channelStripHeight = 136;

    explicit ModernHomePageViewController(QWidget* parent = nullptr);

    QWidget* channelStripContainer() const { return m_channelStripContainer; }
    QWidget* discoveryContainer() const { return m_discoveryContainer; }

private:
    QWidget* m_channelStripContainer;
    QWidget* m_discoveryContainer;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, ModernHomePageViewController)

} // namespace lumivast
