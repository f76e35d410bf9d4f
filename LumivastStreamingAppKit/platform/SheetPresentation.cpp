/*
 * Shows a widget as a frameless dialog, modal to its presenter's window. The Qt parent is that
 * window, so the presenting widget itself is remembered in a property, which presentedSheets
 * compares. Dismissing hides the sheet and clears the property but leaves the parent as it is.
 */
#include "LumivastStreamingAppKit/platform/SheetPresentation.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace lumivast::platform {

namespace {

const char* const presenterProperty = "lumivastSheetPresenter";

QWidget* presenterOf(const QWidget* sheet)
{
    return sheet->property(presenterProperty).value<QPointer<QWidget>>();
}

} // namespace

void presentAsSheet(QWidget* sheet, QWidget* presenter)
{
    QWidget* window = presenter ? presenter->window() : nullptr;
    if (!sheet || !window || window == sheet)
        return;
    // Changing the parent hides a widget, so show() has to come after this.
    sheet->setParent(window, Qt::Dialog | Qt::FramelessWindowHint);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setProperty(presenterProperty, QVariant::fromValue(QPointer<QWidget>(presenter)));
    const QPoint topCentre = window->mapToGlobal(QPoint(window->width() / 2, 0));
    // Centres the sheet on the window's top edge: with the top centre at x 500, a sheet 300 wide
    // starts at 350.
    sheet->move(topCentre.x() - sheet->width() / 2, topCentre.y());
    sheet->show();
    sheet->raise();
    sheet->activateWindow();
}

void dismissSheet(QWidget* sheet)
{
    if (!sheet)
        return;
    sheet->hide();
    sheet->setProperty(presenterProperty, QVariant());
}

QList<QWidget*> presentedSheets(const QWidget* presenter)
{
    QList<QWidget*> sheets;
    if (!presenter)
        return sheets;
    // Direct children are enough, because presentAsSheet parents each sheet to the window itself.
    for (QWidget* child : presenter->window()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow() && child->isVisible() && presenterOf(child) == presenter)
            sheets << child;
    }
    return sheets;
}

} // namespace lumivast::platform
