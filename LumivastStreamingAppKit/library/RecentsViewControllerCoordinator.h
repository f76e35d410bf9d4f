#pragma once

#include "LumivastDIKit/Container.h"
#include "LumivastStreamingAppKit/core/ViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/library/RecentsViewController.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"

#include <QPointer>

#include <memory>

namespace lumivast {

class ChannelSelectorPresentationAnimator;
class NavigationService;
class Router;

// What the full history screen is made from.
class RecentsControllerFactory {
public:
    virtual ~RecentsControllerFactory() = default;
    // The page the screen is laid over.
    virtual QWidget* rootViewController() const = 0;
    virtual std::shared_ptr<Router> router() const = 0;
    virtual RecentsViewController* makeRecentsViewController(platform::WeakReference<RecentsViewControllerDelegate> delegate) const = 0;
};

class LVRecentControllerFactory : public RecentsControllerFactory {
public:
    // `resolver` gives the screen its site service and icons (the main container by default).
    LVRecentControllerFactory(QWidget* rootViewController, std::shared_ptr<Router> router,
                              std::shared_ptr<NavigationService> navigationService, std::shared_ptr<di::Resolver> resolver = nullptr);

    QWidget* rootViewController() const override { return m_rootViewController; }
    std::shared_ptr<Router> router() const override { return m_router; }
    const std::shared_ptr<NavigationService>& navigationService() const { return m_navigationService; }
    RecentsViewController* makeRecentsViewController(platform::WeakReference<RecentsViewControllerDelegate> delegate) const override;

private:
    QPointer<QWidget> m_rootViewController;
    std::shared_ptr<Router> m_router;
    std::shared_ptr<NavigationService> m_navigationService;
    std::shared_ptr<di::Resolver> m_resolver;
};

class RecentsViewControllerCoordinatorDelegate : public platform::WeaklyReferenced<RecentsViewControllerCoordinatorDelegate> {
public:
    virtual ~RecentsViewControllerCoordinatorDelegate() = default;
    virtual void recentsCoordinatorDidOpenHistoryEntry() = 0;
    // The screen is gone; the owner drops this coordinator (which may be its last owner).
    virtual void recentsCoordinatorDidClose() = 0;
};

// Presents the full history screen over the "My Streaming" page on a dimmed background. The
// screen is made once per coordinator (so a new coordinator reads the history anew); every
// start() presents it again. Closing (its Close button, or the screen going away with the
// selector) dismisses it and tells the owner once. Main thread only.
class RecentsViewControllerCoordinator : public ViewControllerCoordinator, public RecentsViewControllerDelegate {
public:
    explicit RecentsViewControllerCoordinator(std::shared_ptr<RecentsControllerFactory> factory);
    ~RecentsViewControllerCoordinator() override;

    const std::shared_ptr<RecentsControllerFactory>& factory() const { return m_factory; }
    platform::WeakReference<RecentsViewControllerCoordinatorDelegate> delegate() const { return m_delegate; }
    void setDelegate(platform::WeakReference<RecentsViewControllerCoordinatorDelegate> delegate) { m_delegate = std::move(delegate); }
    RecentsViewController* recentsViewController() const;
    bool isPresented() const { return m_presented; }

    void start() override;

    void recentsViewControllerDidOpenHistoryEntry() override;
    void recentsViewControllerDidRequestClose() override;
    void recentsViewControllerWillDisappear() override;

private:
    void close();

    std::shared_ptr<RecentsControllerFactory> m_factory;
    QPointer<QWidget> m_rootViewController;
    std::shared_ptr<Router> m_router;
    std::unique_ptr<ChannelSelectorPresentationAnimator> m_animator;
    platform::WeakReference<RecentsViewControllerCoordinatorDelegate> m_delegate;
    bool m_presented = false;
};

} // namespace lumivast
