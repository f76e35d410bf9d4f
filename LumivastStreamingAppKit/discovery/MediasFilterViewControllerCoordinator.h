#pragma once

#include "LumivastStreamingAppKit/core/ViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/discovery/MediasFilterViewControllerViewModel.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace lumivast {

class ChannelSelectorPresentationAnimator;
class MediasFilterViewController;
class MediasFilterViewControllerCoordinator;
class PresentationAnimatorDelegate;

// The discovery screen's coordinator, as the filter sheet's coordinator reaches it.
class MediasFilterViewControllerCoordinatorDelegate
    : public platform::WeaklyReferenced<MediasFilterViewControllerCoordinatorDelegate> {
public:
    virtual ~MediasFilterViewControllerCoordinatorDelegate() = default;
    // The discovery screen's default filter.
    virtual std::optional<MediasFilter> defaultMediasFilter() = 0;
    // The sheet has been dismissed; the owner drops the coordinator.
    virtual void mediasFilterCoordinatorDidFinish(MediasFilterViewControllerCoordinator* coordinator) = 0;
};

// What the filter sheet needs from the discovery screen.
class MediasFilterControllerFactory {
public:
    virtual ~MediasFilterControllerFactory() = default;
    // The screen the sheet is laid over.
    virtual QWidget* rootViewController() const = 0;
    // The channel selector's router: it switches the selector's toolbar to the presented
    // controller's buttons and back.
    virtual platform::WeakReference<PresentationAnimatorDelegate> router() const = 0;
    // A new sheet with a new view model whose delegate is the given one; the caller owns it.
    virtual MediasFilterViewController* makeMediasFilterViewController(
        platform::WeakReference<MediasFilterViewControllerViewModelDelegate> delegate) = 0;
};

// Makes sheets that edit a copy of the filter applied when the factory was made and share the
// discovery screen's userChannelsResultsOnly.
class LVMediasFilterControllerFactory : public MediasFilterControllerFactory {
public:
    LVMediasFilterControllerFactory(QWidget* rootViewController, platform::WeakReference<PresentationAnimatorDelegate> router,
                                    MediasFilter mediasFilter, platform::Property<bool> userChannelsResultsOnly,
                                    std::shared_ptr<MediasFilterUpdater> mediasFilterUpdater);

    QWidget* rootViewController() const override { return m_rootViewController; }
    platform::WeakReference<PresentationAnimatorDelegate> router() const override { return m_router; }
    MediasFilterViewController* makeMediasFilterViewController(
        platform::WeakReference<MediasFilterViewControllerViewModelDelegate> delegate) override;

private:
    QPointer<QWidget> m_rootViewController;
    platform::WeakReference<PresentationAnimatorDelegate> m_router;
    MediasFilter m_mediasFilter;
    platform::Property<bool> m_userChannelsResultsOnly;
    std::shared_ptr<MediasFilterUpdater> m_mediasFilterUpdater;
};

// Presents the filter sheet over the discovery screen, dimmed, inside the channel selector, and
// closes it when the sheet's model asks. A second start() shows the same sheet again.
// Main thread only.
class MediasFilterViewControllerCoordinator : public ViewControllerCoordinator,
                                              public MediasFilterViewControllerViewModelDelegate {
public:
    explicit MediasFilterViewControllerCoordinator(std::shared_ptr<MediasFilterControllerFactory> factory);
    ~MediasFilterViewControllerCoordinator() override;

    QWidget* rootViewController() const { return m_rootViewController; }
    platform::WeakReference<PresentationAnimatorDelegate> router() const { return m_router; }

    MediasFilterViewControllerCoordinatorDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(platform::WeakReference<MediasFilterViewControllerCoordinatorDelegate> delegate)
    {
        m_delegate = std::move(delegate);
    }

    // Makes the sheet on the first call and lays it over the root.
    void start() override;

    // The delegate's default filter; none without a delegate.
    std::optional<MediasFilter> defaultMediasFilter() override;
    // Dismisses the sheet, then tells the delegate this coordinator is done.
    void dismissMediasFilter() override;

private:
    std::shared_ptr<MediasFilterControllerFactory> m_mediasFilterControllerFactory;
    QPointer<QWidget> m_rootViewController;
    platform::WeakReference<PresentationAnimatorDelegate> m_router;
    platform::WeakReference<MediasFilterViewControllerCoordinatorDelegate> m_delegate;
    // The presentation in force, which the dismissal undoes.
    std::unique_ptr<ChannelSelectorPresentationAnimator> m_animator;
};

} // namespace lumivast
