#pragma once

#include "LumivastStreamingAppKit/platform/WeakReference.h"
#include "LumivastStreamingAppKit/platform/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/reactive/PassthroughSubject.h"
#include "LumivastStreamingAppKit/web/WebNavigationHandler.h"
#include "LumivastStreamingAppKit/windows/ToolWindow.h"

#include <QWidget>

#include <memory>
#include <optional>

class QAbstractButton;

namespace lumivast {

class ContentSettingService;
class ContentViewerService;
class PIPService;

// The window content coordinator, as the control bar of a tool window reaches it.
class MiniBrowserControlsViewControllerDelegate : public platform::WeaklyReferenced<MiniBrowserControlsViewControllerDelegate> {
public:
    virtual ~MiniBrowserControlsViewControllerDelegate() = default;

    // The volume accessory opens next to the anchor, or closes (`hide`).
    virtual void toggleVolumeAccessory(QWidget* anchoringView, bool hide) = 0;
    // `presenter` is the view controller presenting a popover, or the window of a floating
    // panel.
    virtual void showContentSettings(QWidget* presenter, QWidget* anchoringView, bool floating) = 0;
    virtual void handleNavigation(WebNavigationAction action) = 0;
    virtual bool canHandleNavigation(WebNavigationAction action) const = 0;
    virtual void showMoreActionsMenu(QWidget* view, std::optional<bool> isToolbarItem) = 0;
};

struct MiniBrowserControlsViewControllerViewModel {
    std::shared_ptr<ContentViewerService> contentViewerService;
    std::shared_ptr<PIPService> pipService;
    std::shared_ptr<ContentSettingService> contentSettingService;
};

// The control bar of a main window's tool window: back, forward, volume, filters and more
// actions in one row, each handed to the delegate. Main thread only.
class MiniBrowserControlsViewController : public QWidget, public ToolWindowViewProvider {
    Q_OBJECT
public:
    explicit MiniBrowserControlsViewController(MiniBrowserControlsViewControllerViewModel viewModel, QWidget* parent = nullptr);

    const MiniBrowserControlsViewControllerViewModel& viewModel() const { return m_viewModel; }

    MiniBrowserControlsViewControllerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(platform::WeakReference<MiniBrowserControlsViewControllerDelegate> delegate);

    // Each event refreshes the navigation buttons from the delegate.
    void setNavigationStateChange(const platform::PassthroughSubject<platform::Void>& subject);
    void updateNavigationButtons();

    QWidget* rootStackView() const override { return m_rootStackView; }
    QAbstractButton* button(const QString& name) const;

private:
    QAbstractButton* addButton(const QString& name, const QString& text);

    MiniBrowserControlsViewControllerViewModel m_viewModel;
    platform::WeakReference<MiniBrowserControlsViewControllerDelegate> m_delegate;
    QWidget* m_rootStackView;
    platform::DisposeBag m_disposeBag;
};

} // namespace lumivast
