#pragma once

#include "LumivastStreamingAppKit/platform/grid/CollectionView.h"

namespace lumivast {

// A grid tile that lights up under the pointer: it remembers whether the pointer is over it and
// has the tile show that, so every tile follows the pointer the same way and a reused tile
// starts dark.
class HoverTile : public platform::CollectionViewItem {
public:
    using platform::CollectionViewItem::CollectionViewItem;

    bool mouseInTrackingArea() const { return m_mouseInTrackingArea; }

protected:
    // Shows whether the pointer is over the tile; called whenever that changes.
    virtual void updateHighlight() = 0;

    void hoverChanged(bool hovered) override
    {
        m_mouseInTrackingArea = hovered;
        updateHighlight();
    }

    bool m_mouseInTrackingArea = false;
};

} // namespace lumivast
