#include "LumivastStreamingAppKit/playback/PIPWindow.h"

#include "LumivastStreamingAppKit/core/preferences/Preferences.h"
#include "LumivastStreamingAppKit/core/preferences/PreferencesService.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowHandleFilter.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowPlacement.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowSystem.h"
#include "LumivastStreamingAppKit/playback/PIPService.h"
#include "LumivastStreamingAppKit/playback/PIPWindowPlacement.h"
#include "LumivastStreamingAppKit/playback/WindowBackgroundDrag.h"
#include "LumivastStreamingAppKit/widgets/style/Palette.h"

#include <QHideEvent>
#include <QKeyEvent>
#include <QPalette>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

namespace lumivast {

PIPWindow::PIPWindow(std::shared_ptr<di::Resolver> resolver, std::shared_ptr<platform::WindowSystem> windowSystem,
                     QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_drag(new WindowBackgroundDrag(this, [] { return true; }, [this] { return m_pipService; }))
{
    // Before the window is made: the content settings may make it see-through later.
    setAttribute(Qt::WA_TranslucentBackground);
    setBackgroundColor(style::palette::mediaBackground());
    setAutoFillBackground(true);
    setMinimumSize(minimumWindowSize);
    // Frameless, it shows no title; a screen reader still names it.
    setAccessibleName(tr("Picture in picture"));
    // Qt leaves tool windows out of the count that quits the program with its last window; the
    // content lives on here after its main window closed.
    setAttribute(Qt::WA_QuitOnClose, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_drag->setResizeBand(resizeBand);
    // Both bring the content back to its main window. A shortcut, as a page holding the keyboard
    // takes Escape before the window would see it.
    m_drag->setDoubleClickHandler([this] { leavePictureInPicture(); });
    new QShortcut(QKeySequence(Qt::Key_Escape), this, [this] { leavePictureInPicture(); });

    m_preferences = Requirement<PreferencesService>(std::move(resolver)).get();
    m_isOnAllWorkspaces = BoolPreference(m_preferences, preference::windowSpaceSwitchingLocation).value();
    m_windowSystem = windowSystem ? std::move(windowSystem) : std::make_shared<platform::X11WindowSystem>();
    // The centre forgets the handler once the window is gone.
    m_preferences->onChange(this, [](PIPWindow& window, PreferencesService* const&, const std::optional<QStringList>&) {
        window.preferencesDidChange();
    });
}

PIPWindow::~PIPWindow() = default;

void PIPWindow::setPIPService(std::shared_ptr<PIPService> service)
{
    m_pipService = std::move(service);
    m_pipPositionSubscription = {};
    if (!m_pipService)
        return;
    m_pipPositionSubscription = m_pipService->pipPosition().observe([window = QPointer<PIPWindow>(this)](const PIPDefaultPosition& position) {
        if (window)
            window->snapToCorner(position);
    });
}

std::optional<bool> PIPWindow::mouseUp() const
{
    return m_drag->mouseUp();
}

bool PIPWindow::isDragging() const
{
    return m_drag->isDragging();
}

void PIPWindow::setBackgroundColor(const QColor& color)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, color);
    setPalette(palette);
}

void PIPWindow::clampIntoScreen()
{
    platform::constrainFrameToScreen(this);
}

void PIPWindow::snapToCorner(PIPDefaultPosition position)
{
    const QScreen* screen = this->screen();
    if (!screen)
        return;
    const platform::Rect frame = platform::windowFrame(this);
    platform::slideWindowOrigin(this, pipCornerOrigin(position, {frame.width, frame.height}, platform::visibleFrame(*screen)));
}

void PIPWindow::preferencesDidChange()
{
    const bool onAllWorkspaces = BoolPreference(m_preferences, preference::windowSpaceSwitchingLocation).value();
    if (onAllWorkspaces != m_isOnAllWorkspaces) {
        m_isOnAllWorkspaces = onAllWorkspaces;
        // A window not on the display yet is told once it is.
        if (m_workspacesApplied)
            m_windowSystem->setOnAllWorkspaces(this, m_isOnAllWorkspaces);
    }
    if (mouseUp() == true && m_pipService && !m_pipService->pipWindowIsMoving())
        clampIntoScreen();
}

void PIPWindow::applyWorkspaces()
{
    if (m_workspacesApplied)
        return;
    m_workspacesApplied = true;
    m_windowSystem->setOnAllWorkspaces(this, m_isOnAllWorkspaces);
}

void PIPWindow::setContentView(QWidget* content)
{
    if (content == m_contentView)
        return;
    takeContentView();
    if (!content)
        return;
    // A widget that was laid out has its size; one never shown yet has only its hint.
    const QSize size = content->testAttribute(Qt::WA_Resized) || !content->sizeHint().isValid() ? content->size()
                                                                                                  : content->sizeHint();
    m_contentView = content;
    layout()->addWidget(content);
    content->show();
    resize(size);
}

QWidget* PIPWindow::takeContentView()
{
    QWidget* content = m_contentView;
    m_contentView = nullptr;
    // Content that moved to another window meanwhile is left where it is.
    if (!content || content->parentWidget() != this)
        return content;
    layout()->removeWidget(content);
    content->hide();
    content->setParent(nullptr);
    return content;
}

void PIPWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_drag->watchWindowHandle();
    // The show event comes before the window is on the display: what a window manager is asked
    // of a window it does not manage yet may be lost (it takes a window's hints when it maps it,
    // and the toolkit may rewrite them then), so the hint waits for the first exposure.
    platform::followOwnWindowHandle(m_windowHandle, this, this);
    if (m_windowHandle && m_windowHandle->isExposed())
        applyWorkspaces();
}

void PIPWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A window manager drops the states of a window that leaves the display.
    if (!event->spontaneous())
        m_workspacesApplied = false;
}

bool PIPWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_windowHandle && event->type() == QEvent::Expose && m_windowHandle->isExposed())
        applyWorkspaces();
    return QWidget::eventFilter(watched, event);
}

void PIPWindow::keyPressEvent(QKeyEvent* event)
{
    const bool isPIPKey = event->key() == Qt::Key_P
                          && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
    if (!isPIPKey || !m_pipService) {
        QWidget::keyPressEvent(event);
        return;
    }
    m_pipService->togglePIP(PIPMode::browser);
}

void PIPWindow::leavePictureInPicture()
{
    if (m_pipService && m_pipService->pipState().isOn())
        m_pipService->togglePIP(PIPMode::browser);
}

void PIPWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    emit frameChanged();
}

void PIPWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    emit frameChanged();
}

} // namespace lumivast
