/*
 * Connects a screen to its grids: serve() makes it their data source and delegate, while the show
 * and key handlers act only on what the subclass has set up.
 */
#include "LumivastStreamingAppKit/widgets/GridScreen.h"

#include <QApplication>
#include <QKeyEvent>
#include <QShowEvent>

namespace lumivast {

GridScreen::GridScreen(QWidget* parent) : QWidget(parent) {}

void GridScreen::serve(platform::CollectionView& grid)
{
    // Each cast selects the base whose weakReference() is handed over.
    grid.setDataSource(static_cast<platform::CollectionViewDataSource*>(this)->weakReference());
    grid.setDelegate(static_cast<platform::CollectionViewDelegate*>(this)->weakReference());
}

std::optional<QSizeF> GridScreen::referenceSizeForHeader(platform::CollectionView& collectionView, int)
{
    if (!m_headerHeight)
        return std::nullopt;
    return QSizeF(collectionView.width(), *m_headerHeight);
}

void GridScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // isAncestorOf() is false for the screen itself and for null, so the grid takes the keyboard
    // in those cases too.
    if (m_keyboardGrid && !event->spontaneous() && !isAncestorOf(QApplication::focusWidget()))
        m_keyboardGrid->setFocus(Qt::OtherFocusReason);
}

void GridScreen::keyPressEvent(QKeyEvent* event)
{
    if (!m_cancel || event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier)
        return QWidget::keyPressEvent(event);
    event->accept();
    // The cancel may close the screen, and its action with it.
    const std::function<void()> cancel = m_cancel;
    cancel();
}

} // namespace lumivast
