#pragma once

#include "LumivastStreamingAppKit/core/ViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/windowing/OwnedWidget.h"
#include "LumivastStreamingAppKit/playback/ContentSettingsViewController.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <variant>

namespace lumivast {

class PIPService;
class PIPWindowManagerService;

// Where the content settings show: in a popover that a view controller presents, anchored at a
// view, or floating in a window of their own above a given window.
class ContentSettingDisplayContext {
public:
    struct PopOver {
        QPointer<QWidget> viewController;
        QPointer<QWidget> view;
    };
    struct Floating {
        QPointer<QWidget> window;
    };

    static ContentSettingDisplayContext popOver(QWidget* viewController, QWidget* view) { return {PopOver{viewController, view}}; }
    static ContentSettingDisplayContext floating(QWidget* window) { return {Floating{window}}; }

    const PopOver* asPopOver() const { return std::get_if<PopOver>(&m_value); }
    const Floating* asFloating() const { return std::get_if<Floating>(&m_value); }

private:
    ContentSettingDisplayContext(std::variant<PopOver, Floating> value) : m_value(std::move(value)) {}
    std::variant<PopOver, Floating> m_value;
};

class ContentSettingsControllerFactory {
public:
    virtual ~ContentSettingsControllerFactory() = default;

    virtual std::shared_ptr<ContentSettingService> contentSettingService() const = 0;
    virtual const ContentSettingDisplayContext& displayContext() const = 0;
    virtual std::shared_ptr<PIPService> pipService() const = 0;
    virtual std::shared_ptr<PIPWindowManagerService> pipWindowManagerService() const = 0;
    // The factory's one panel, inside its window; none once Qt has deleted them.
    virtual ContentSettingsViewController* contentViewController() const = 0;
    virtual QWidget* window() const = 0;
};

// Makes the panel and the window that holds it when it is made, and owns the window.
class LumivastStreamingContentSettingsControllerFactory : public ContentSettingsControllerFactory {
public:
    LumivastStreamingContentSettingsControllerFactory(std::shared_ptr<ContentSettingService> contentSettingService,
                                                      ContentSettingDisplayContext displayContext,
                                                      std::shared_ptr<PIPService> pipService,
                                                      std::shared_ptr<PIPWindowManagerService> pipWindowManagerService);

    std::shared_ptr<ContentSettingService> contentSettingService() const override { return m_contentSettingService; }
    const ContentSettingDisplayContext& displayContext() const override { return m_displayContext; }
    std::shared_ptr<PIPService> pipService() const override { return m_pipService; }
    std::shared_ptr<PIPWindowManagerService> pipWindowManagerService() const override { return m_pipWindowManagerService; }
    ContentSettingsViewController* contentViewController() const override { return m_contentViewController; }
    QWidget* window() const override { return m_window.get(); }

private:
    std::shared_ptr<ContentSettingService> m_contentSettingService;
    ContentSettingDisplayContext m_displayContext;
    std::shared_ptr<PIPService> m_pipService;
    std::shared_ptr<PIPWindowManagerService> m_pipWindowManagerService;
    platform::OwnedWidget<QWidget> m_window;
    QPointer<ContentSettingsViewController> m_contentViewController;
};

// The window content coordinator, as the content settings reach it.
class ContentSettingsCoordinatorDelegate : public platform::WeaklyReferenced<ContentSettingsCoordinatorDelegate> {
public:
    virtual ~ContentSettingsCoordinatorDelegate() = default;
    // The panel closed: the delegate drops every content-settings coordinator.
    virtual void removeContentSettingsCoordinators() = 0;
};

// Shows the panel's window by its display context, and answers the panel from the window's
// content settings service. A popover is an untitled dark child window of the anchor's window,
// with a close button, placed at the anchor. A floating panel is a tool panel with a title strip
// of its own (its title and a close button only; a press on it moves the panel) and no window
// manager's title bar, centred 10 points below the given window, or above it where it would not
// fit below; while the window is in picture-in-picture the window manager places it. Escape and
// Ctrl+W in it close it.
// A later start shows the same window again, placed again. When the panel goes away, the
// delegate hears of it and drops the coordinator, and its window with it. Main thread only.
class ContentSettingsViewControllerCoordinator : public ViewControllerCoordinator, public ContentSettingsDelegate {
public:
    explicit ContentSettingsViewControllerCoordinator(std::shared_ptr<ContentSettingsControllerFactory> factory);

    const ContentSettingDisplayContext& displayContext() const { return m_factory->displayContext(); }

    ContentSettingsCoordinatorDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(platform::WeakReference<ContentSettingsCoordinatorDelegate> delegate) { m_delegate = std::move(delegate); }

    void start() override;
    // The window shown; none until the first start.
    QWidget* window() const { return m_window; }

    // ---- ContentSettingsDelegate
    double windowOpacity() const override;
    double videoBrightness() const override;
    double saturation() const override;
    double contrast() const override;
    FilterMode filterMode() const override;
    void setWindowOpacity(double value) override;
    void setVideoBrightness(double value) override;
    void setSaturation(double value) override;
    void setContrast(double value) override;
    void setFilterMode(FilterMode mode) override;
    void contentSettingsWillDisappear() override;

private:
    void placeFloatingWindow();

    std::shared_ptr<ContentSettingsControllerFactory> m_factory;
    std::shared_ptr<ContentSettingService> m_contentSettingService;
    QPointer<QWidget> m_window;
    platform::WeakReference<ContentSettingsCoordinatorDelegate> m_delegate;
};

} // namespace lumivast
