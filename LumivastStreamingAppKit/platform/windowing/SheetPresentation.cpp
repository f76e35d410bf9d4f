#include "LumivastStreamingAppKit/platform/windowing/SheetPresentation.h"

#include "LumivastStreamingAppKit/platform/windowing/WindowPlacement.h"

#include <QEvent>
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

// A sheet goes with its window: when the window is hidden (closed, or all windows hidden), the
// sheet is dismissed, so whoever waits for its end hears it.
class SheetHostWatcher : public QObject {
public:
    SheetHostWatcher(QWidget* sheet, QWidget* host) : QObject(sheet), m_sheet(sheet), m_host(host)
    {
        host->installEventFilter(this);
    }
    ~SheetHostWatcher() override
    {
        if (m_host)
            m_host->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_host && event->type() == QEvent::Hide && !event->spontaneous() && m_sheet)
            dismissSheet(m_sheet);
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_sheet;
    QPointer<QWidget> m_host;
};

void stopWatchingHost(QWidget* sheet)
{
    // Not findChildren(): without a meta-object of its own the watcher's type would match every child.
    for (QObject* child : sheet->children()) {
        if (auto* watcher = dynamic_cast<SheetHostWatcher*>(child))
            watcher->deleteLater();
    }
}

// A sheet wider or taller than its window would hang over the window's sides; it opens as a
// window of its own instead, titled and with a close button, over the middle of the window.
constexpr Qt::WindowFlags sheetWindowFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

bool fitsOnWindow(const QWidget* sheet, const QWidget* window)
{
    return sheet->width() <= window->width() && sheet->height() <= window->height();
}

} // namespace

Rect sheetFrame(const Size& sheet, const Rect& windowContent, bool ownWindow)
{
    const double x = windowContent.x + (windowContent.width - sheet.width) / 2;
    const double top = ownWindow ? maxY(windowContent) - (windowContent.height - sheet.height) / 2 : maxY(windowContent);
    return {x, top - sheet.height, sheet.width, sheet.height};
}

void presentAsSheet(QWidget* sheet, QWidget* presenter)
{
    QWidget* window = presenter ? presenter->window() : nullptr;
    if (!sheet || !window || window == sheet)
        return;
    // Presenting a sheet that shows already brings it forward: a new parent would hide it first,
    // which ends it for whoever waits for its end.
    if (!(isPresentedAsSheet(sheet) && sheet->parentWidget() == window)) {
        const bool ownWindow = !fitsOnWindow(sheet, window);
        sheet->setParent(window, ownWindow ? sheetWindowFlags : Qt::Dialog | Qt::FramelessWindowHint);
        sheet->setWindowModality(Qt::WindowModal);
        sheet->setProperty(presenterProperty, QVariant::fromValue(QPointer<QWidget>(presenter)));
        stopWatchingHost(sheet);
        new SheetHostWatcher(sheet, window);
        const QPointer<QWidget> host(window);
        placeWindow(sheet, window, [host, ownWindow](const Size& size) -> std::optional<WindowPlace> {
            if (!host)
                return std::nullopt;
            return WindowPlace{sheetFrame(size, contentFrame(host), ownWindow), std::nullopt};
        });
    }
    sheet->show();
    sheet->raise();
    sheet->activateWindow();
}

void dismissSheet(QWidget* sheet)
{
    if (!sheet)
        return;
    stopWatchingHost(sheet);
    const QPointer<QWidget> presenter = presenterOf(sheet);
    sheet->setProperty(presenterProperty, QVariant());
    const bool hadKeyboard = sheet->isActiveWindow();
    sheet->hide();
    // The window under the sheet has the keyboard back, where it was before the sheet came.
    if (hadKeyboard && presenter && presenter->window()->isVisible())
        presenter->window()->activateWindow();
}

bool isPresentedAsSheet(const QWidget* sheet)
{
    return sheet && sheet->isVisible() && presenterOf(sheet);
}

QList<QWidget*> presentedSheets(const QWidget* presenter)
{
    QList<QWidget*> sheets;
    if (!presenter)
        return sheets;
    for (QWidget* child : presenter->window()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow() && child->isVisible() && presenterOf(child) == presenter)
            sheets << child;
    }
    return sheets;
}

} // namespace lumivast::platform
