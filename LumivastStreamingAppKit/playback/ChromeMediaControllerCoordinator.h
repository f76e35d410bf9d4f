#pragma once

#include "LumivastStreamingAppKit/core/ViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/platform/WeakReference.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace lumivast {

class ContentViewerService;
class PIPService;

// The media controls panel of a page's video; it tells its delegate when it closes.
class ChromeMediaViewControllerDelegate : public platform::WeaklyReferenced<ChromeMediaViewControllerDelegate> {
public:
    virtual ~ChromeMediaViewControllerDelegate() = default;
    virtual void chromeMediaViewControllerDidClose() = 0;
};

class ChromeMediaViewController : public QWidget {
    Q_OBJECT
public:
    explicit ChromeMediaViewController(std::shared_ptr<ContentViewerService> contentViewerService, QWidget* parent = nullptr);

    void setDelegate(platform::WeakReference<ChromeMediaViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    std::shared_ptr<ContentViewerService> m_contentViewerService;
    platform::WeakReference<ChromeMediaViewControllerDelegate> m_delegate;
};

class ChromeMediaControllerFactory {
public:
    virtual ~ChromeMediaControllerFactory() = default;

    virtual std::shared_ptr<ContentViewerService> contentViewerService() const = 0;
    virtual std::shared_ptr<PIPService> pipService() const = 0;
    // None once Qt has deleted it.
    virtual QWidget* anchoringView() const = 0;
    // A new panel at every call.
    virtual ChromeMediaViewController* makeChromeMediaViewController() const = 0;
};

class LVChromeMediaControllerFactory : public ChromeMediaControllerFactory {
public:
    LVChromeMediaControllerFactory(std::shared_ptr<ContentViewerService> contentViewerService,
                                   std::shared_ptr<PIPService> pipService, QWidget* anchoringView)
        : m_contentViewerService(std::move(contentViewerService)), m_pipService(std::move(pipService)), m_anchoringView(anchoringView)
    {
    }

    std::shared_ptr<ContentViewerService> contentViewerService() const override { return m_contentViewerService; }
    std::shared_ptr<PIPService> pipService() const override { return m_pipService; }
    QWidget* anchoringView() const override { return m_anchoringView; }
    ChromeMediaViewController* makeChromeMediaViewController() const override
    {
        return new ChromeMediaViewController(m_contentViewerService);
    }

private:
    std::shared_ptr<ContentViewerService> m_contentViewerService;
    std::shared_ptr<PIPService> m_pipService;
    QPointer<QWidget> m_anchoringView;
};

// The window content coordinator, as the media controls reach it.
class ChromeMediaControllerCoordinatorDelegate : public platform::WeaklyReferenced<ChromeMediaControllerCoordinatorDelegate> {
public:
    virtual ~ChromeMediaControllerCoordinatorDelegate() = default;
    // The panel closed: the delegate drops every media-controls coordinator.
    virtual void removeChromeMediaCoordinators() = 0;
};

// Shows the media controls in a child window of the anchoring view's window, beside the view.
// The panel is made on the first start and shown again by later ones. Main thread only.
class ChromeMediaControllerCoordinator : public ViewControllerCoordinator, public ChromeMediaViewControllerDelegate {
public:
    explicit ChromeMediaControllerCoordinator(std::shared_ptr<ChromeMediaControllerFactory> factory) : m_factory(std::move(factory)) {}

    ChromeMediaControllerCoordinatorDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(platform::WeakReference<ChromeMediaControllerCoordinatorDelegate> delegate) { m_delegate = std::move(delegate); }

    void start() override;
    void chromeMediaViewControllerDidClose() override;

private:
    std::shared_ptr<ChromeMediaControllerFactory> m_factory;
    platform::WeakReference<ChromeMediaControllerCoordinatorDelegate> m_delegate;
};

} // namespace lumivast
