#pragma once

#include "LumivastStreamingAppKit/platform/grid/CollectionView.h"

namespace lumivast {

// The grid of the channel selector's pages (channels, saved items, discovery, channel
// suggestions, the icon picker, and the strips and sheets shown over them). The arrow keys move
// its current tile and Return, Enter or Space open it, as in every grid (CollectionView); Delete
// and F2 go to the current tile, and the context-menu key (or Shift+F10) opens the tile's menu if
// it has one. There is no typing to a tile, and page keys do not scroll it.
//
// Escape is passed on to the widgets around the grid and so reaches the window that shows it: in
// the channel selector, the selector's window, which closes the selector through its
// coordinator (as it does for Escape pressed anywhere in it). Every other key ends here.
class CustomKeyEventColletionView : public platform::CollectionView {
    Q_OBJECT
public:
    explicit CustomKeyEventColletionView(QWidget* parent = nullptr);

    // A thin vertical scroll bar with a light knob, for the dark pages of the selector.
    void useLightScroller();
    // A grid on a dark page of the selector: the page shows through, no frame, no horizontal
    // scroll bar, the light scroller.
    void useDarkPageLook();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace lumivast
