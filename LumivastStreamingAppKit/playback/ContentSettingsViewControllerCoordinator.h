#pragma once

#include "LumivastStreamingAppKit/core/ViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/platform/OwnedWidget.h"
#include "LumivastStreamingAppKit/platform/WeakReference.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <variant>

namespace lumivast {

class ContentSettingService;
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

// The panel of the window's viewing adjustments. It tells its delegate when it closes.
class ContentSettingsViewControllerDelegate : public platform::WeaklyReferenced<ContentSettingsViewControllerDelegate> {
public:
    virtual ~ContentSettingsViewControllerDelegate() = default;
    virtual void contentSettingsViewControllerDidClose() = 0;
};

class ContentSettingsViewController : public QWidget {
    Q_OBJECT
public:
    explicit ContentSettingsViewController(std::shared_ptr<ContentSettingService> contentSettingService, QWidget* parent = nullptr);

    void setDelegate(platform::WeakReference<ContentSettingsViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }
    ContentSettingsViewControllerDelegate* delegate() const { return m_delegate.get(); }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    std::shared_ptr<ContentSettingService> m_contentSettingService;
    platform::WeakReference<ContentSettingsViewControllerDelegate> m_delegate;
};

class ContentSettingsControllerFactory {
public:
    virtual ~ContentSettingsControllerFactory() = default;

    virtual std::shared_ptr<ContentSettingService> contentSettingService() const = 0;
    virtual const ContentSettingDisplayContext& displayContext() const = 0;
    virtual std::shared_ptr<PIPService> pipService() const = 0;
    virtual std::shared_ptr<PIPWindowManagerService> pipWindowManagerService() const = 0;
    // The factory's one panel; none once Qt has deleted it.
    virtual ContentSettingsViewController* contentSettingsViewController() const = 0;
};

// Makes the panel when it is made, and owns it until a coordinator shows it.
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
    ContentSettingsViewController* contentSettingsViewController() const override { return m_controller.get(); }

private:
    std::shared_ptr<ContentSettingService> m_contentSettingService;
    ContentSettingDisplayContext m_displayContext;
    std::shared_ptr<PIPService> m_pipService;
    std::shared_ptr<PIPWindowManagerService> m_pipWindowManagerService;
    platform::OwnedWidget<ContentSettingsViewController> m_controller;
};

// The window content coordinator, as the content settings reach it.
class ContentSettingsCoordinatorDelegate : public platform::WeaklyReferenced<ContentSettingsCoordinatorDelegate> {
public:
    virtual ~ContentSettingsCoordinatorDelegate() = default;
    // The panel closed: the delegate drops every content-settings coordinator.
    virtual void removeContentSettingsCoordinators() = 0;
};

// Shows the content settings by its display context: a popup anchored below the view, or a
// floating tool window above the given window. Each start shows the same panel again. When the
// panel closes, the delegate hears of it. Main thread only.
class ContentSettingsViewControllerCoordinator : public ViewControllerCoordinator,
                                                 public ContentSettingsViewControllerDelegate {
public:
    explicit ContentSettingsViewControllerCoordinator(std::shared_ptr<ContentSettingsControllerFactory> factory);

    const ContentSettingDisplayContext& displayContext() const { return m_factory->displayContext(); }

    ContentSettingsCoordinatorDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(platform::WeakReference<ContentSettingsCoordinatorDelegate> delegate) { m_delegate = std::move(delegate); }

    void start() override;

    void contentSettingsViewControllerDidClose() override;

private:
    std::shared_ptr<ContentSettingsControllerFactory> m_factory;
    platform::WeakReference<ContentSettingsCoordinatorDelegate> m_delegate;
};

} // namespace lumivast
