#include "LumivastStreamingAppKit/playback/ContentSettingsViewControllerCoordinator.h"

#include "LumivastStreamingAppKit/platform/images/VectorImage.h"
#include "LumivastStreamingAppKit/platform/keys/ClosingKeys.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowPlacement.h"
#include "LumivastStreamingAppKit/playback/PIPService.h"
#include "LumivastStreamingAppKit/playback/PIPWindowManagerService.h"
#include "LumivastStreamingAppKit/widgets/style/ControlStyles.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace lumivast {

namespace {

// A window manager draws its own buttons on a title bar, a maximise button among them whatever
// the window asks for (some draw it disabled, some let it work): the floating panel has none, and
// brings its own title strip with the one button it needs.
constexpr Qt::WindowFlags floatingWindowFlags = Qt::Tool | Qt::FramelessWindowHint;
constexpr int headerHeight = 26;
constexpr int closeButtonSide = 22;

// The floating panel's title strip: its title, a close button the keyboard reaches too, and a
// press anywhere else on it moves the panel, as a title bar does.
class PanelHeader : public QWidget {
public:
    PanelHeader(QWidget& window, const QString& title) : QWidget(&window)
    {
        setObjectName(QStringLiteral("panelHeader"));
        setFixedHeight(headerHeight);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 2, 4, 2);
        auto* label = new QLabel(title, this);
        label->setObjectName(QStringLiteral("panelTitle"));
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        row->addWidget(label, 1, Qt::AlignCenter);
        auto* close = new QToolButton(this);
        close->setObjectName(QStringLiteral("closeButton"));
        close->setAutoRaise(true);
        close->setFixedSize(closeButtonSide, closeButtonSide);
        close->setToolTip(QStringLiteral("Close"));
        close->setAccessibleName(QStringLiteral("Close"));
        close->setFocusPolicy(Qt::StrongFocus);
        if (const std::optional<QPixmap> image = platform::vectorImage(QStringLiteral("close"), QSize(12, 12), 2.0))
            close->setIcon(QIcon(*image));
        else
            close->setText(QStringLiteral("x"));
        row->addWidget(close, 0, Qt::AlignRight | Qt::AlignVCenter);
        QObject::connect(close, &QToolButton::clicked, &window, [window = QPointer<QWidget>(&window)] {
            if (window)
                window->close();
        });
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && window()->windowHandle())
            window()->windowHandle()->startSystemMove();
        QWidget::mousePressEvent(event);
    }
};

// The window a floating panel belongs to: the outermost one, so that the panel outlives a tool
// window that comes and goes with the pointer.
QWidget* outermostWindow(QWidget* window)
{
    while (QWidget* parent = platform::parentWindow(window))
        window = parent;
    return window;
}

} // namespace

LumivastStreamingContentSettingsControllerFactory::LumivastStreamingContentSettingsControllerFactory(
    std::shared_ptr<ContentSettingService> contentSettingService, ContentSettingDisplayContext displayContext,
    std::shared_ptr<PIPService> pipService, std::shared_ptr<PIPWindowManagerService> pipWindowManagerService)
    : m_contentSettingService(std::move(contentSettingService)),
      m_displayContext(std::move(displayContext)),
      m_pipService(std::move(pipService)),
      m_pipWindowManagerService(std::move(pipWindowManagerService)),
      m_window(new QWidget)
{
    QWidget* window = m_window.get();
    window->setObjectName(QStringLiteral("ContentSettingsWindow"));
    window->setWindowTitle(QStringLiteral("Filters"));
    m_contentViewController = new ContentSettingsViewController(window);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_contentViewController);
}

ContentSettingsViewControllerCoordinator::ContentSettingsViewControllerCoordinator(
    std::shared_ptr<ContentSettingsControllerFactory> factory)
    : m_factory(std::move(factory)), m_contentSettingService(m_factory->contentSettingService())
{
}

void ContentSettingsViewControllerCoordinator::start()
{
    if (!viewController()) {
        ContentSettingsViewController* panel = m_factory->contentViewController();
        if (!panel)
            return;
        panel->setDelegate(ContentSettingsDelegate::weakReference());
        setViewController(panel);
    }
    if (const ContentSettingDisplayContext::PopOver* popOver = displayContext().asPopOver()) {
        if (!popOver->view)
            return;
        if (m_window) {
            platform::positionRelativeTo(m_window, popOver->view);
            m_window->raise();
            m_window->activateWindow();
            return;
        }
        QWidget* window = m_factory->window();
        if (!window)
            return;
        m_window = window;
        platform::attachAsVibrantChild(window, popOver->view, style::vibrantDarkAppearance());
        // Window managers show the program's name on an untitled window.
        window->setWindowTitle(QStringLiteral("Filters"));
        return;
    }
    const ContentSettingDisplayContext::Floating* floating = displayContext().asFloating();
    if (!floating || !floating->window)
        return;
    if (!m_window) {
        QWidget* window = m_factory->window();
        if (!window)
            return;
        m_window = window;
        window->setParent(outermostWindow(floating->window->window()), floatingWindowFlags);
        window->setWindowTitle(QStringLiteral("Filters"));
        if (auto* column = qobject_cast<QVBoxLayout*>(window->layout()))
            column->insertWidget(0, new PanelHeader(*window, window->windowTitle()));
        window->setPalette(style::vibrantDarkAppearance());
        window->setAutoFillBackground(true);
        // The panel takes its content's size.
        if (QLayout* layout = window->layout())
            layout->setSizeConstraint(QLayout::SetFixedSize);
        window->adjustSize();
        // Escape is the panel's before the window it floats at sees it: in picture-in-picture
        // that window's Escape ends picture-in-picture, and a Filters panel has focus there.
        platform::closeOnClosingKeys(*window);
        // Placed once shown: only then does Qt know the decorations that make up the frame.
        window->show();
    }
    placeFloatingWindow();
    m_window->raise();
    m_window->activateWindow();
}

void ContentSettingsViewControllerCoordinator::placeFloatingWindow()
{
    const ContentSettingDisplayContext::Floating* floating = displayContext().asFloating();
    QWidget* parent = floating ? floating->window.data() : nullptr;
    if (!m_window || !parent)
        return;
    if (m_factory->pipService()->pipState().isOn()) {
        if (const std::shared_ptr<PIPWindowManagerService> manager = m_factory->pipWindowManagerService())
            manager->positionAccessoryWindow(m_window, parent);
        return;
    }
    const QPointer<QWidget> window(m_window);
    const QPointer<QWidget> owner(parent);
    platform::placeWindow(m_window, parent, [window, owner](const platform::Size& size) -> std::optional<platform::WindowPlace> {
        if (!window || !owner)
            return std::nullopt;
        const platform::Rect frame = platform::windowFrame(window);
        const platform::ReferenceWindow reference = platform::referenceWindow(owner);
        const bool below = platform::canBePlacedBelow(frame, reference);
        const platform::Point origin = platform::originRelativeTo(frame, reference, below);
        return platform::WindowPlace{{origin.x, origin.y, size.width, size.height}, std::nullopt};
    });
}

double ContentSettingsViewControllerCoordinator::windowOpacity() const
{
    return m_contentSettingService->windowOpacity();
}

double ContentSettingsViewControllerCoordinator::videoBrightness() const
{
    return m_contentSettingService->videoBrightness();
}

double ContentSettingsViewControllerCoordinator::saturation() const
{
    return m_contentSettingService->saturation();
}

double ContentSettingsViewControllerCoordinator::contrast() const
{
    return m_contentSettingService->contrast();
}

FilterMode ContentSettingsViewControllerCoordinator::filterMode() const
{
    return m_contentSettingService->filterMode();
}

void ContentSettingsViewControllerCoordinator::setWindowOpacity(double value)
{
    m_contentSettingService->setWindowOpacity(value);
}

void ContentSettingsViewControllerCoordinator::setVideoBrightness(double value)
{
    m_contentSettingService->setVideoBrightness(value);
}

void ContentSettingsViewControllerCoordinator::setSaturation(double value)
{
    m_contentSettingService->setSaturation(value);
}

void ContentSettingsViewControllerCoordinator::setContrast(double value)
{
    m_contentSettingService->setContrast(value);
}

void ContentSettingsViewControllerCoordinator::setFilterMode(FilterMode mode)
{
    m_contentSettingService->setFilterMode(mode);
}

void ContentSettingsViewControllerCoordinator::contentSettingsWillDisappear()
{
    // The panel belongs to the factory's window, which goes with the coordinator.
    setViewController(nullptr);
    if (ContentSettingsCoordinatorDelegate* delegate = m_delegate.get())
        delegate->removeContentSettingsCoordinators();
}

} // namespace lumivast
