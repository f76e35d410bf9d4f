#include "LumivastStreamingAppKit/address-bar/AutocompleteWindowController.h"

#include "LumivastStreamingAppKit/address-bar/AutocompleteViewController.h"
#include "LumivastStreamingAppKit/address-bar/AutocompleteViewModel.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowPlacement.h"

#include <QAccessible>
#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace lumivast {

namespace {

const StoryboardScene<AutocompleteWindowController> scene(QStringLiteral("Autocomplete"));

// A press reaches the window before Qt hands it to a widget, and Qt moves the keyboard focus to
// the widget under the pointer before the widget's own filters run: only a press stopped at the
// window does nothing else at all.
bool isPress(const QEvent* event)
{
    return event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
}

QWindow* topLevelWindow(QWindow* window)
{
    while (window && window->parent())
        window = window->parent();
    return window;
}

// Either watch may be the caller, inside its own event filter: it stops at once and is deleted
// once the event has been handled.
template <class Watch>
void retire(std::unique_ptr<Watch>& watch)
{
    if (!watch)
        return;
    watch->stop();
    if (QCoreApplication::instance())
        watch.release()->deleteLater();
    else
        watch.reset();
}

bool isWindowOf(const QWidget* widget, const QWindow* window)
{
    return widget && window && widget->windowHandle() == window;
}

} // namespace

QRect autocompleteWindowGeometry(const QRect& field, int height, int resultsWidth, int gap)
{
    // Halves round down on odd differences, as integer positions must.
    const int left = field.x() + (field.width() - resultsWidth) / 2;
    const int top = field.y() + field.height() + gap;
    return QRect(left, top, resultsWidth, height);
}

int autocompleteWindowHeight(const QRect& field, const QRect& fieldWindow, int preferred, int minimum, int gap, int margin)
{
    const int room = fieldWindow.y() + fieldWindow.height() - margin - (field.y() + field.height() + gap);
    return std::max(std::min(preferred, room), std::min(minimum, preferred));
}

AutocompletePressOutcome autocompletePressOutcome(AutocompletePressPlace place, bool hitsField, bool fieldIsEditing)
{
    switch (place) {
    case AutocompletePressPlace::resultsWindow:
        return {false, false};
    case AutocompletePressPlace::fieldWindow:
        if (!hitsField && fieldIsEditing)
            return {true, true};
        return {false, false};
    case AutocompletePressPlace::otherWindow:
        return {true, false};
    }
    return {};
}

// The application-wide watch on mouse presses while the results show.
class AutocompleteWindowController::PressMonitor : public QObject {
public:
    PressMonitor(platform::WeakReference<AutocompleteResultsPresenter> controller, QWidget* field,
                 AutocompleteWindow* results)
        : m_controller(std::move(controller)), m_field(field), m_fieldWindow(field->window()), m_results(results)
    {
        qApp->installEventFilter(this);
    }
    ~PressMonitor() override { stop(); }

    void stop()
    {
        m_controller = {};
        if (qApp)
            qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!isPress(event))
            return false;
        auto* window = qobject_cast<QWindow*>(watched);
        AutocompleteResultsPresenter* controller = m_controller.get();
        if (!window || !controller)
            return false;
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        QWindow* topLevel = topLevelWindow(window);
        AutocompletePressPlace place = AutocompletePressPlace::otherWindow;
        bool hitsField = false;
        bool editing = false;
        if (isWindowOf(m_results, topLevel)) {
            place = AutocompletePressPlace::resultsWindow;
        } else if (m_field && isWindowOf(m_fieldWindow, topLevel)) {
            place = AutocompletePressPlace::fieldWindow;
            const QWidget* hit = m_fieldWindow->childAt(m_fieldWindow->mapFromGlobal(global));
            hitsField = hit && (hit == m_field || m_field->isAncestorOf(hit));
            editing = m_fieldWindow->focusWidget() == m_field;
        }
        const AutocompletePressOutcome outcome = autocompletePressOutcome(place, hitsField, editing);
        if (outcome.closes)
            controller->cancelSuggestions();
        return outcome.swallowed;
    }

private:
    platform::WeakReference<AutocompleteResultsPresenter> m_controller;
    QPointer<QWidget> m_field;
    QPointer<QWidget> m_fieldWindow;
    QPointer<AutocompleteWindow> m_results;
};

// Closes the results once the field's window is no longer the active one. The window system
// may hand the activation to the results window itself, though it asks for none, and a menu
// opened over the field takes it only for a moment: neither counts as the field's window
// losing it.
class AutocompleteWindowController::FocusLossObserver : public QObject {
public:
    FocusLossObserver(platform::WeakReference<AutocompleteResultsPresenter> controller, QWidget* fieldWindow,
                      AutocompleteWindow* results)
        : m_controller(std::move(controller)), m_fieldWindow(fieldWindow), m_results(results)
    {
        m_focusChanges =
            connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) { focusMoved(window); });
    }
    ~FocusLossObserver() override { stop(); }

    void stop()
    {
        m_controller = {};
        disconnect(m_focusChanges);
    }

private:
    void focusMoved(QWindow* window)
    {
        QWindow* topLevel = topLevelWindow(window);
        if (topLevel && (isWindowOf(m_fieldWindow, topLevel) || isWindowOf(m_results, topLevel) || topLevel->type() == Qt::Popup))
            return;
        if (AutocompleteResultsPresenter* controller = m_controller.get())
            controller->cancelSuggestions();
    }

    platform::WeakReference<AutocompleteResultsPresenter> m_controller;
    QPointer<QWidget> m_fieldWindow;
    QPointer<AutocompleteWindow> m_results;
    QMetaObject::Connection m_focusChanges;
};

AutocompleteWindowController::AutocompleteWindowController() = default;

AutocompleteWindowController::~AutocompleteWindowController()
{
    stopWatching();
}

void AutocompleteWindowController::setViewModel(std::shared_ptr<AutocompleteViewModel> viewModel)
{
    m_viewModel = std::move(viewModel);
    if (m_viewModel)
        m_viewModel->setResultsPresenter(weakReference());
    handOverViewModel();
}

AutocompleteViewController* AutocompleteWindowController::autocompleteViewController() const
{
    return qobject_cast<AutocompleteViewController*>(contentViewController());
}

QWidget* AutocompleteWindowController::makeWindow()
{
    auto* window = new AutocompleteWindow;
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AutocompleteViewController(window));
    return window;
}

void AutocompleteWindowController::windowDidLoad()
{
    handOverViewModel();
    // New results may want another height: the window follows while it shows.
    if (AutocompleteViewController* content = autocompleteViewController()) {
        QObject::connect(content, &AutocompleteViewController::fittingHeightChanged, content, [this] {
            if (m_field && autocompleteWindow()->isVisible())
                place(m_field);
        });
    }
}

void AutocompleteWindowController::handOverViewModel()
{
    AutocompleteViewController* content = autocompleteViewController();
    if (!content || !m_viewModel)
        return;
    content->setViewModel(m_viewModel);
    content->bind();
}

void AutocompleteWindowController::begin(QWidget* field)
{
    AutocompleteWindow* results = autocompleteWindow();
    if (!results || !field || !field->parentWidget())
        return;
    QWidget* fieldWindow = field->window();
    if (!fieldWindow->isVisible())
        return;
    // Watches of an earlier call would close the window twice and leak.
    stopWatching();

    m_field = field;
    place(field);
    results->winId();
    fieldWindow->winId();
    // A transient window stays above the window it belongs to.
    results->windowHandle()->setTransientParent(fieldWindow->windowHandle());
    results->show();
    results->raise();

    if (auto* element = dynamic_cast<Autocompletable*>(field)) {
        results->setParentElement(field);
        element->setSuggestionWindow(results);
        QAccessibleEvent created(results, QAccessible::ObjectCreated);
        QAccessible::updateAccessibility(&created);
    }

    m_localMouseDownEventMonitor = std::make_unique<PressMonitor>(weakReference(), field, results);
    m_lostFocusObserver = std::make_unique<FocusLossObserver>(weakReference(), fieldWindow, results);
}

void AutocompleteWindowController::place(QWidget* field)
{
    AutocompleteWindow* results = autocompleteWindow();
    QWidget* fieldWindow = field->window();
    // As tall as its results, a row of them at least and the default height at most (room for
    // three rows), and ending inside the field's window. Under the field, or over it where the
    // screen ends, as long as the field's window moves; it keeps the height it has as it opens:
    // shortened where the screen has no room, it grows back where the window moves to room.
    const AutocompleteViewController* content = autocompleteViewController();
    const int preferred = content ? std::clamp(content->fittingHeight(), autocompleteWindowMinimumHeight,
                                               AutocompleteWindow::defaultSize.height())
                                  : AutocompleteWindow::defaultSize.height();
    const QPointer<QWidget> anchor(field);
    const int height = autocompleteWindowHeight(QRect(field->mapToGlobal(QPoint(0, 0)), field->size()),
                                                QRect(fieldWindow->mapToGlobal(QPoint(0, 0)), fieldWindow->size()), preferred);
    platform::placeWindow(results, field, [anchor, height](const platform::Size&) -> std::optional<platform::WindowPlace> {
        if (!anchor)
            return std::nullopt;
        const QRect fieldRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
        const QRect wanted = autocompleteWindowGeometry(fieldRect, height);
        const platform::Rect frame = platform::flippedFrame(
            {double(wanted.x()), double(wanted.y()), double(wanted.width()), double(wanted.height())},
            platform::primaryScreenHeight());
        return platform::WindowPlace{frame, platform::viewFrameOnScreen(anchor)};
    });
}

void AutocompleteWindowController::cancelSuggestions()
{
    if (AutocompleteWindow* results = isWindowLoaded() ? autocompleteWindow() : nullptr) {
        if (results->windowHandle())
            results->windowHandle()->setTransientParent(nullptr);
        results->hide();
        if (auto* element = dynamic_cast<Autocompletable*>(results->parentElement()))
            element->setSuggestionWindow(nullptr);
        results->setParentElement(nullptr);
    }
    m_field = nullptr;
    stopWatching();
}

void AutocompleteWindowController::stopWatching()
{
    retire(m_lostFocusObserver);
    retire(m_localMouseDownEventMonitor);
}

} // namespace lumivast
