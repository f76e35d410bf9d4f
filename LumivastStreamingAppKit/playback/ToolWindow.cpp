#include "LumivastStreamingAppKit/playback/ToolWindow.h"

#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/platform/keys/OwnerWindowKeys.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/platform/windowing/DisplayServer.h"
#include "LumivastStreamingAppKit/platform/windowing/OwnedWidget.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowPlacement.h"
#include "LumivastStreamingAppKit/playback/PIPContentStateProvider.h"
#include "LumivastStreamingAppKit/playback/PIPWindowManagerService.h"

#include <QApplication>
#include <QCursor>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace lumivast {

namespace {

const char* const fadeAnimationName = "lumivast-tool-window-fade";
constexpr int fadeInMs = 250;
constexpr double trackedWindowGrace = 10;
constexpr double accessoryGraceX = 5;
constexpr double accessoryGraceY = 8;
constexpr double anchorLeftGrace = 5;

Qt::WindowFlags floatingWindowFlags()
{
    // A Wayland compositor places a top-level window where it likes and keeps no window above
    // the others for a program; a pop-up it places against its parent window and keeps over it,
    // and one of this type never takes the keyboard.
    if (platform::isNativeWayland())
        return Qt::ToolTip | Qt::FramelessWindowHint;
    return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
}

void configureFloatingWindow(QWidget* window)
{
    platform::forwardShortcutsToOwnerWindows();
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void putContent(QWidget* window, QPointer<QWidget>& slot, QWidget* controller)
{
    if (slot == controller)
        return;
    if (slot)
        platform::deleteWidgetLater(slot);
    slot = controller;
    if (controller) {
        window->layout()->addWidget(controller);
        // A screen reader names the window by what it shows.
        window->setAccessibleName(controller->accessibleName().isEmpty() ? controller->windowTitle() : controller->accessibleName());
    }
    if (controller)
        controller->show();
}

std::shared_ptr<PIPWindowManagerService> pipWindowManager()
{
    return OptionalRequirement<PIPWindowManagerService>().get();
}

std::optional<platform::Rect> visibleFrameOf(const QWidget* window)
{
    if (const QScreen* screen = platform::containingScreen(window))
        return platform::visibleFrame(*screen);
    return std::nullopt;
}

bool isDimmed(QWidget* window)
{
    const auto* pip = dynamic_cast<const PIPContentStateProvider*>(window);
    return pip && pip->contentState() == PIPContentState::dimmed;
}

bool isNormalPIPContent(QWidget* window)
{
    const auto* pip = dynamic_cast<const PIPContentStateProvider*>(window);
    return pip && pip->contentState() == PIPContentState::normal;
}

template <class Window>
QList<Window*> childWindowsOfType(const QWidget* window)
{
    QList<Window*> found;
    for (QWidget* child : platform::childWindows(window)) {
        if (auto* typed = qobject_cast<Window*>(child))
            found.append(typed);
    }
    return found;
}

// Turns a window's child window into a window of its own that goes once the event loop gets
// to it: the routines may run from inside the child's own handlers.
void detachAndDelete(QWidget* childWindow)
{
    childWindow->hide();
    childWindow->setParent(nullptr, childWindow->windowFlags());
    platform::deleteWidgetLater(childWindow);
}

// A frame inside `window`, in Qt's coordinates of that window, on the screen (y-up).
platform::Rect convertedToScreen(const QRect& frameInWindow, const QWidget* window)
{
    const QRect global(window->mapToGlobal(frameInWindow.topLeft()), frameInWindow.size());
    return platform::flippedFrame({double(global.x()), double(global.y()), double(global.width()), double(global.height())},
                                  platform::primaryScreenHeight());
}

void fadeIn(ToolWindow* toolWindow)
{
    if (auto* running = toolWindow->findChild<QPropertyAnimation*>(fadeAnimationName, Qt::FindDirectChildrenOnly))
        running->stop(); // deletes itself when stopped
    if (!platform::canSetWindowOpacity())
        return;
    toolWindow->setWindowOpacity(0);
    auto* fade = new QPropertyAnimation(toolWindow, "windowOpacity", toolWindow);
    fade->setObjectName(fadeAnimationName);
    fade->setDuration(fadeInMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void adopt(QWidget* window, QWidget* childWindow)
{
    if (platform::parentWindow(childWindow) != window)
        childWindow->setParent(window, childWindow->windowFlags());
}

void placeToolWindow(QWidget* window, ToolWindow* toolWindow)
{
    const std::optional<platform::Rect> frame = toolWindowFrame(window, toolWindow->contentViewController());
    if (!frame)
        return;
    adopt(window, toolWindow);
    platform::setWindowFrame(toolWindow, *frame);
    fadeIn(toolWindow);
    toolWindow->show();
    platform::standardOutput(QStringLiteral("Show tool window"));
    toolWindow->raise();
    if (const std::shared_ptr<PIPWindowManagerService> manager = pipWindowManager())
        manager->dimPIPWindows(window);
}

const char* const withheldProperty = "lumivast-tool-windows-withheld";

bool showsToolWindow(const QWidget* window)
{
    const QList<ToolWindow*> tools = childWindowsOfType<ToolWindow>(window);
    return std::any_of(tools.cbegin(), tools.cend(), [](const ToolWindow* tool) { return tool->isVisible(); });
}

// The windows that open from a window's own are part of it while they show: its child windows
// at any depth, and the pop-up menu open while its control bar shows (a menu from one of the
// bar's buttons, which holds the pointer until it closes): the pointer on its way to a menu's
// entry has not left.
bool isOverChildWindows(const QWidget* window, const platform::Point& point)
{
    for (QWidget* child : platform::childWindows(window)) {
        if (!child->isVisible())
            continue;
        if (frameContainsPoint(platform::windowFrame(child), point) || isOverChildWindows(child, point))
            return true;
    }
    return false;
}

bool isOverOpenMenu(const QWidget* window, const platform::Point& point)
{
    const QWidget* popup = QApplication::activePopupWidget();
    return popup && popup->isVisible() && showsToolWindow(window)
           && frameContainsPoint(platform::windowFrame(popup), point);
}

void pointerOver(QWidget* window, WindowToolProvider& provider)
{
    const State previous = provider.state();
    provider.setState(State::mouseOver);
    if (provider.accessoryWindowState() != ToolWindowAccessoryState::iddle || window->property(withheldProperty).toBool())
        return;
    // The bar can go while the pointer stays over the window (its content hidden, the window
    // placed again as it opens): any hover over a window without its bar brings it back.
    if (previous == State::mouseOut || !showsToolWindow(window))
        showToolWindow(window);
}

} // namespace

ToolWindow::ToolWindow(QWidget* parentWindow) : QWidget(parentWindow, floatingWindowFlags())
{
    configureFloatingWindow(this);
    // A control bar that pops up under the pointer must not take the focus from the page.
    setAttribute(Qt::WA_ShowWithoutActivating);
}

ToolWindow::~ToolWindow()
{
    platform::standardOutput(QStringLiteral("Deinit tool window"));
}

void ToolWindow::setContentViewController(QWidget* controller)
{
    putContent(this, m_contentViewController, controller);
}

ToolAccessoryWindow::ToolAccessoryWindow(QWidget* parentWindow) : QWidget(parentWindow, floatingWindowFlags())
{
    configureFloatingWindow(this);
}

ToolAccessoryWindow::~ToolAccessoryWindow()
{
    platform::standardOutput(QStringLiteral("Deinit accessory window"));
}

void ToolAccessoryWindow::setContentViewController(QWidget* controller)
{
    putContent(this, m_contentViewController, controller);
}

QWidget* contentViewController(QWidget* window)
{
    if (!window)
        return nullptr;
    if (const auto* tool = qobject_cast<const ToolWindow*>(window))
        return tool->contentViewController();
    if (const auto* accessory = qobject_cast<const ToolAccessoryWindow*>(window))
        return accessory->contentViewController();
    if (const auto* mainWindow = qobject_cast<const QMainWindow*>(window))
        return mainWindow->centralWidget();
    if (dynamic_cast<WindowToolProvider*>(window))
        return window;
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isWindow() && dynamic_cast<WindowToolProvider*>(child))
            return child;
    }
    return window;
}

WindowToolProvider* windowToolProvider(QWidget* childWindow)
{
    for (QWidget* parent = platform::parentWindow(childWindow); parent; parent = platform::parentWindow(parent)) {
        if (auto* provider = dynamic_cast<WindowToolProvider*>(contentViewController(parent)))
            return provider;
    }
    return nullptr;
}

std::optional<platform::Rect> toolWindowFrame(QWidget* window, QWidget* content, double margin)
{
    if (!window || !content)
        return std::nullopt;
    QSize fitting = content->sizeHint();
    if (!fitting.isValid())
        fitting = content->size();
    const ToolWindowPlacement placement = lumivast::toolWindowFrame(
        platform::windowFrame(window), {double(fitting.width()), double(fitting.height())}, visibleFrameOf(window), margin);
    if (auto* holder = qobject_cast<ToolWindow*>(content->window()); holder && holder != content)
        holder->setWindowPosition(placement.position);
    return placement.frame;
}

void showToolWindow(QWidget* window)
{
    auto* provider = dynamic_cast<WindowToolProvider*>(contentViewController(window));
    if (!provider)
        return;
    // Asked before a content is made: a dimmed window would only throw it away.
    if (isDimmed(window))
        return;
    QWidget* content = provider->cachedToolContentViewController();
    if (!content) {
        content = provider->toolContentViewController();
        provider->setCachedToolContentViewController(content);
    }
    if (!content)
        return;
    for (ToolWindow* existing : childWindowsOfType<ToolWindow>(window)) {
        if (existing->contentViewController() == content) {
            placeToolWindow(window, existing);
            return;
        }
    }
    auto* toolWindow = new ToolWindow;
    toolWindow->setContentViewController(content);
    placeToolWindow(window, toolWindow);
    if (!toolWindow->parentWidget()) // no frame: nothing holds it
        platform::deleteWidgetLater(toolWindow);
}

void hideToolWindows(QWidget* window)
{
    if (!window)
        return;
    for (QWidget* child : platform::childWindows(window))
        hideToolWindow(window, child);
}

void hideToolWindow(QWidget* window, QWidget* childWindow)
{
    auto* toolWindow = qobject_cast<ToolWindow*>(childWindow);
    if (!toolWindow)
        return;
    const QList<QWidget*> accessories = platform::childWindows(toolWindow);
    if (!accessories.isEmpty()) {
        if (WindowToolProvider* provider = windowToolProvider(accessories.first()))
            provider->setAccessoryWindowState(ToolWindowAccessoryState::iddle);
    }
    const std::shared_ptr<PIPWindowManagerService> manager = pipWindowManager();
    if (manager)
        manager->closeToolWindows(toolWindow);
    detachAndDelete(toolWindow);
    if (!manager)
        return;
    for (const PIPWindowFrame& entry : manager->pipFrames()) {
        if (entry.window && entry.window != window) {
            if (auto* pip = dynamic_cast<PIPContentStateProvider*>(entry.window.data()))
                pip->setContentState(PIPContentState::normal);
        }
    }
    if (manager->pipFrames().size() >= 2) {
        const platform::Point point = pointerLocation();
        for (std::size_t i = 0; i < manager->pipFrames().size(); ++i) {
            platform::MainQueue::async([weakWindow = QPointer<QWidget>(window), point] {
                if (weakWindow)
                    handleToolWindowMouseMoved(weakWindow, point);
            });
        }
    }
}

void withholdToolWindows(QWidget* window, bool withheld)
{
    if (!window)
        return;
    window->setProperty(withheldProperty, withheld);
    if (withheld)
        hideToolWindows(window);
}

void layoutVisibleToolWindows(QWidget* window)
{
    if (!window)
        return;
    for (ToolWindow* toolWindow : childWindowsOfType<ToolWindow>(window)) {
        if (!toolWindow->isVisible())
            continue;
        const std::optional<platform::Rect> frame = toolWindowFrame(window, toolWindow->contentViewController());
        if (!frame)
            continue;
        adopt(window, toolWindow);
        platform::setWindowFrame(toolWindow, *frame);
        toolWindow->raise();
        if (const std::shared_ptr<PIPWindowManagerService> manager = pipWindowManager())
            manager->dimPIPWindows(window);
    }
}

ToolAccessoryWindow* showAccessoryWindow(ToolWindow* toolWindow, QWidget* content, QWidget* anchoringView)
{
    if (!toolWindow || !anchoringView)
        return nullptr;
    const auto* controls = dynamic_cast<const ToolWindowViewProvider*>(toolWindow->contentViewController());
    QWidget* rootStack = controls ? controls->rootStackView() : nullptr;
    if (!rootStack)
        return nullptr;

    auto* accessory = new ToolAccessoryWindow;
    accessory->setContentViewController(content);
    accessory->adjustSize();
    const platform::Rect anchor = convertedToScreen(anchoringView->geometry(), toolWindow);
    const platform::Rect row = convertedToScreen(rootStack->geometry(), toolWindow);
    const platform::Rect tool = platform::windowFrame(toolWindow);
    const platform::Rect accessoryFrame = platform::windowFrame(accessory);
    const platform::Point origin = accessoryWindowOrigin(anchor, row, tool, {accessoryFrame.width, accessoryFrame.height},
                                                         toolWindow->windowPosition(), visibleFrameOf(toolWindow));

    if (const std::shared_ptr<PIPWindowManagerService> manager = pipWindowManager())
        manager->appendToolAccessoryWindow(accessory, toolWindow);
    adopt(toolWindow, accessory);
    platform::setWindowOrigin(accessory, origin);
    accessory->show();
    accessory->raise();
    accessory->activateWindow();
    return accessory;
}

void closeAccessoryWindows(QWidget* toolWindow, bool hidingToolWindows)
{
    WindowToolProvider* provider = windowToolProvider(toolWindow);
    if (!provider)
        return;
    int closed = 0;
    for (ToolAccessoryWindow* accessory : childWindowsOfType<ToolAccessoryWindow>(toolWindow)) {
        if (accessory->windowWillClose)
            accessory->windowWillClose();
        detachAndDelete(accessory);
        ++closed;
    }
    if (const std::shared_ptr<PIPWindowManagerService> manager = pipWindowManager())
        manager->removeToolWindows(toolWindow);
    if (closed > 0)
        toolWindow->raise();
    provider->setAccessoryWindowState(ToolWindowAccessoryState::iddle);
    if (hidingToolWindows)
        hideToolWindows(platform::parentWindow(toolWindow));
}

void closeAccessoryWindowsIfPointerLeft(QWidget* toolWindow)
{
    WindowToolProvider* provider = windowToolProvider(toolWindow);
    if (!provider || provider->accessoryAnchoringViewState() != State::mouseOut)
        return;
    const platform::Point point = pointerLocation();
    for (ToolAccessoryWindow* accessory : childWindowsOfType<ToolAccessoryWindow>(toolWindow)) {
        if (accessory->isVisible()
            && frameContainsPoint(grownFrame(platform::windowFrame(accessory), anchorLeftGrace, anchorLeftGrace), point))
            return;
    }
    if (provider->accessoryWindowState() == ToolWindowAccessoryState::mouseOut)
        closeAccessoryWindows(toolWindow, false);
}

void handleToolWindowMouseMoved(QWidget* window, const platform::Point& point)
{
    auto* provider = dynamic_cast<WindowToolProvider*>(contentViewController(window));
    if (!provider)
        return;
    // A window placed but not shown yet is not under the pointer, wherever its frame lies: a bar
    // shown for it would be taken away as it opens, and the hover then counted as over.
    if (!window->isVisible()) {
        provider->setState(State::mouseOut);
        return;
    }
    if (isOverChildWindows(window, point) || isOverOpenMenu(window, point)) {
        pointerOver(window, *provider);
        return;
    }
    const platform::Rect graceFrame = grownFrame(platform::windowFrame(window), trackedWindowGrace, trackedWindowGrace);
    if (frameContainsPoint(graceFrame, point) && isNormalPIPContent(window)) {
        pointerOver(window, *provider);
        return;
    }
    // Recorded with no tool window too (one taken away by a drag or by hiding the content): the
    // next hover must bring the bar back.
    const State previous = provider->state();
    provider->setState(State::mouseOut);
    if (previous == State::mouseOver && provider->accessoryWindowState() != ToolWindowAccessoryState::mouseOver)
        hideToolWindows(window);
}

void handleAccessoryWindowMouseMoved(QWidget* toolWindow, const platform::Point& point)
{
    WindowToolProvider* provider = windowToolProvider(toolWindow);
    if (!provider)
        return;
    for (ToolAccessoryWindow* accessory : childWindowsOfType<ToolAccessoryWindow>(toolWindow)) {
        if (accessory->isVisible()
            && frameContainsPoint(grownFrame(platform::windowFrame(accessory), accessoryGraceX, accessoryGraceY), point)) {
            provider->setAccessoryWindowState(ToolWindowAccessoryState::mouseOver);
            return;
        }
    }
    const ToolWindowAccessoryState previous = provider->accessoryWindowState();
    provider->setAccessoryWindowState(ToolWindowAccessoryState::mouseOut);
    if (previous != ToolWindowAccessoryState::mouseOut && provider->accessoryAnchoringViewState() == State::mouseOut)
        closeAccessoryWindows(toolWindow, provider->state() == State::mouseOut);
}

void handleMouseMovedEvent(const platform::Point& point, const WindowsAtPoint& windows)
{
    if (!windows)
        return;
    // A handled window may hide or close others: each is held weakly.
    QList<QPointer<QWidget>> examined;
    for (QWidget* window : windows(point))
        examined.append(window);
    for (const QPointer<QWidget>& window : examined) {
        if (!window)
            continue;
        handleToolWindowMouseMoved(window, point);
        if (!window)
            continue;
        const QList<ToolWindow*> tools = childWindowsOfType<ToolWindow>(window);
        if (!tools.isEmpty())
            handleAccessoryWindowMouseMoved(tools.first(), point);
    }
}

platform::Point pointerLocation()
{
    const QPoint position = QCursor::pos();
    return platform::flippedPoint({double(position.x()), double(position.y())}, platform::primaryScreenHeight());
}

MouseMovedMonitors::MouseMovedMonitors(WindowsAtPoint handler)
    : m_handler(std::move(handler)), m_polls(!platform::isNativeWayland())
{
    m_poll.setInterval(pollIntervalMs);
    connect(&m_poll, &QTimer::timeout, this, &MouseMovedMonitors::poll);
    qApp->installEventFilter(this);
    if (m_polls)
        m_poll.start();
}

MouseMovedMonitors::~MouseMovedMonitors()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool MouseMovedMonitors::eventFilter(QObject* watched, QEvent* event)
{
    // A QWindow sees every pointer move over it, before the widgets (web views too) take it.
    if (event->type() == QEvent::MouseMove && watched->isWindowType()) {
        m_pointerOverWindows = true;
        const QPointF global = static_cast<QMouseEvent*>(event)->globalPosition();
        handle(platform::flippedPoint({global.x(), global.y()}, platform::primaryScreenHeight()));
    } else if (event->type() == QEvent::Enter && watched->isWindowType()) {
        m_pointerOverWindows = true;
    } else if (event->type() == QEvent::Leave && watched->isWindowType() && !m_polls) {
        // Without the poll, leaving the program's windows is the last word on the pointer. It
        // leaves one window for another (the picture for its control bar) too: only a pointer
        // still over none of them a moment later has gone. An open pop-up menu holds the pointer
        // until it closes, and its window's Enter may come later than that moment.
        m_pointerOverWindows = false;
        QTimer::singleShot(pollIntervalMs, this, [this] {
            if (!m_pointerOverWindows && !QApplication::activePopupWidget())
                handle(nowhere);
        });
    } else if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
        // A window that opens under a resting pointer is hovered too: the next poll looks again.
        m_lastPoint.reset();
        if (m_polls && !m_poll.isActive())
            m_poll.start();
    }
    return false;
}

void MouseMovedMonitors::handle(const platform::Point& point)
{
    if (m_lastPoint == point)
        return;
    m_lastPoint = point;
    handleMouseMovedEvent(point, m_handler);
}

void MouseMovedMonitors::poll()
{
    const platform::Point point = pointerLocation();
    if (!m_handler || m_handler(point).isEmpty()) {
        m_poll.stop();
        return;
    }
    handle(point);
}

std::unique_ptr<MouseMovedMonitors> addMouseMovedMonitors(WindowsAtPoint handler)
{
    return std::make_unique<MouseMovedMonitors>(std::move(handler));
}

} // namespace lumivast
