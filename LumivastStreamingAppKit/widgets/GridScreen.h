#pragma once

#include "LumivastStreamingAppKit/platform/grid/CollectionView.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace lumivast {

// A screen built around a grid of tiles: it answers for its grids as their data source and
// delegate, gives a grid the keyboard each time the program shows the screen, and takes Escape
// as the screen's cancel. A screen sets up only the parts it uses; the others do nothing.
class GridScreen : public QWidget,
                   protected platform::CollectionViewDataSource,
                   protected platform::CollectionViewDelegateFlowLayout {
    Q_OBJECT
public:
    explicit GridScreen(QWidget* parent = nullptr);

protected:
    // The grid asks this screen for its items and tells it what the user does (held weakly).
    void serve(platform::CollectionView& grid);
    // The grid takes the keyboard whenever the screen is shown by the program (not when its
    // window comes back) while no widget of the screen has it.
    void giveKeyboardOnShow(platform::CollectionView* grid) { m_keyboardGrid = grid; }
    // Escape without modifiers, in the screen and not taken by a widget in it, runs `cancel`.
    void cancelOnEscape(std::function<void()> cancel) { m_cancel = std::move(cancel); }
    // Every section's header this high, across the whole grid.
    void setHeaderHeight(qreal height) { m_headerHeight = height; }

    std::optional<QSizeF> referenceSizeForHeader(platform::CollectionView& collectionView, int section) override;

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<platform::CollectionView> m_keyboardGrid;
    std::function<void()> m_cancel;
    std::optional<qreal> m_headerHeight;
};

} // namespace lumivast
