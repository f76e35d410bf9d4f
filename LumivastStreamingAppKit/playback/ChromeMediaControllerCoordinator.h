#pragma once

#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/core/ViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/playback/ChromeMediaControlsViewController.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace lumivast {

class ChromeMediaControlsControllerViewModel;
class ContentViewerService;
class HistoryFavIconProvider;
class PIPService;

class ChromeMediaControllerFactory {
public:
    virtual ~ChromeMediaControllerFactory() = default;

    // The toolbar view the panel hangs from; none once Qt has deleted it.
    virtual QWidget* anchoringView() const = 0;
    // A new view model at every call, on the window's services.
    virtual std::unique_ptr<ChromeMediaControlsControllerViewModel> makeViewModel() const = 0;
};

// Made by the window content factory with the window's own services; the favicon provider is
// the application's, resolved in `resolver` at every makeViewModel(), which stops the process
// when none is defined (the launch defines it).
class LVChromeMediaControllerFactory : public ChromeMediaControllerFactory {
public:
    LVChromeMediaControllerFactory(std::shared_ptr<ContentViewerService> contentViewerService,
                                   std::shared_ptr<PIPService> pipService, QWidget* anchoringView,
                                   std::shared_ptr<di::Resolver> resolver = sharedMainContainer());

    const std::shared_ptr<ContentViewerService>& contentViewerService() const { return m_contentViewerService; }
    const std::shared_ptr<PIPService>& pipService() const { return m_pipService; }
    QWidget* anchoringView() const override { return m_anchoringView; }
    std::unique_ptr<ChromeMediaControlsControllerViewModel> makeViewModel() const override;

private:
    Requirement<HistoryFavIconProvider> m_historyFavIconProvider;
    std::shared_ptr<ContentViewerService> m_contentViewerService;
    std::shared_ptr<PIPService> m_pipService;
    QPointer<QWidget> m_anchoringView;
};

// The window content coordinator, as the media controls reach it.
class ChromeMediaControllerCoordinatorDelegate : public platform::WeaklyReferenced<ChromeMediaControllerCoordinatorDelegate> {
public:
    virtual ~ChromeMediaControllerCoordinatorDelegate() = default;
    // The panel's window is going away: the delegate drops every media-controls coordinator,
    // so the next request makes a new panel.
    virtual void mediaControlsWillDisappear() = 0;
};

// Shows the media controls in a dark child window of the anchoring view's window, beside the
// view (close button kept). The panel is made on the first start; a later start places its
// window again beside the view and raises it. Nothing shows while the view is in no window.
// Main thread only.
class ChromeMediaControllerCoordinator : public ViewControllerCoordinator, public ChromeMediaControlsDelagate {
public:
    explicit ChromeMediaControllerCoordinator(std::shared_ptr<ChromeMediaControllerFactory> factory);

    ChromeMediaControllerCoordinatorDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(platform::WeakReference<ChromeMediaControllerCoordinatorDelegate> delegate) { m_delegate = std::move(delegate); }

    void start() override;

    ChromeMediaControlsViewController* chromeMediaControlsViewController() const;
    // The panel's child window, once shown; none before and once Qt has deleted it.
    QWidget* window() const { return m_window; }

    // Passed to the delegate.
    void mediaControlsWillDisappear() override;

private:
    std::shared_ptr<ChromeMediaControllerFactory> m_factory;
    QPointer<QWidget> m_anchoringView;
    QPointer<QWidget> m_window;
    platform::WeakReference<ChromeMediaControllerCoordinatorDelegate> m_delegate;
};

} // namespace lumivast
