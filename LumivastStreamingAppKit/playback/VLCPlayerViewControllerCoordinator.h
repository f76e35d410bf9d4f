#pragma once

#include "LumivastStreamingAppKit/core/ViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/playback/VLCPlayerViewController.h"

#include <QPointer>

#include <memory>

namespace lumivast {

// What the native player tab is made from.
class VLCPlayerControllerFactory {
public:
    virtual ~VLCPlayerControllerFactory() = default;

    // The window content's tab view (a QStackedWidget) that receives the player as a page.
    virtual QWidget* rootViewController() const = 0;
    // A new view model over the window's services at every call.
    virtual std::shared_ptr<VLCPlayerViewControllerViewModel> makeViewModel() const = 0;
    // What makes the player's video view and media player; none plays nothing.
    virtual std::shared_ptr<MediaService> mediaService() const = 0;
};

class LVVLCPlayerControllerFactory : public VLCPlayerControllerFactory {
public:
    LVVLCPlayerControllerFactory(VLCPlayerViewControllerViewModel services, std::shared_ptr<MediaService> mediaService,
                                 QWidget* rootViewController)
        : m_services(std::move(services)), m_mediaService(std::move(mediaService)), m_rootViewController(rootViewController)
    {
    }

    QWidget* rootViewController() const override { return m_rootViewController; }
    std::shared_ptr<VLCPlayerViewControllerViewModel> makeViewModel() const override { return std::make_shared<VLCPlayerViewControllerViewModel>(m_services); }
    std::shared_ptr<MediaService> mediaService() const override { return m_mediaService; }

private:
    VLCPlayerViewControllerViewModel m_services;
    std::shared_ptr<MediaService> m_mediaService;
    QPointer<QWidget> m_rootViewController;
};

// The coordinator of a main window's native player tab. Its first start makes the player
// (from the "VLCPlayer" storyboard) with the factory's media service and a view model from it
// and, when the root is a QStackedWidget, adds it there as a page; later starts add nothing. As
// a content viewer it
// speaks for its player: no video before there is one, and the state-change handler it is
// given hears the coordinator as the viewer. Main thread only.
class VLCPlayerViewControllerCoordinator : public ViewControllerCoordinator, public ContentViewer {
public:
    explicit VLCPlayerViewControllerCoordinator(std::shared_ptr<VLCPlayerControllerFactory> factory)
        : m_factory(std::move(factory)), m_rootViewController(m_factory->rootViewController())
    {
    }

    const std::shared_ptr<VLCPlayerControllerFactory>& factory() const { return m_factory; }
    VLCPlayerViewController* playerViewController() const { return qobject_cast<VLCPlayerViewController*>(viewController()); }

    void start() override;

    // ---- ContentViewer
    ContentViewerVideoState videoContentState() const override;
    void onContentViewerStateChange(StateChangeCallback callback) override;
    void perform(const ContentViewerCommand& command) override;
    std::optional<bool> isVideoZoomed() const override { return std::nullopt; }

private:
    std::shared_ptr<VLCPlayerControllerFactory> m_factory;
    QPointer<QWidget> m_rootViewController;
};

} // namespace lumivast
