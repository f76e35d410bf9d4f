#pragma once

#include "LumivastStreamingAppKit/channels/DefaultChannelSelectorViewController.h"
#include "LumivastStreamingAppKit/core/ViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"

#include <QPointer>

#include <memory>

namespace lumivast {

class PersistenceService;

// Stores a copy of a ready-made channel under a new identifier, after the stored channels: a
// channel picked twice is stored twice, and never takes the place of one already there.
void storePickedChannel(PersistenceService& persistenceService, const Channel& channel);

// What the chooser's owner decides: storing a picked channel, going on to the editor for
// "Other", closing on Cancel.
class DefaultChannelViewControllerCoordinatorDelegate
    : public platform::WeaklyReferenced<DefaultChannelViewControllerCoordinatorDelegate> {
public:
    virtual ~DefaultChannelViewControllerCoordinatorDelegate() = default;
    virtual void defaultChannelSelectorDidCancel() = 0;
    virtual void defaultChannelSelectorDidPick(const ChannelCollectionViewItem& item) = 0;
};

class DefaultChannelControllerFactory {
public:
    virtual ~DefaultChannelControllerFactory() = default;
    virtual QWidget* rootViewController() const = 0;
    // The chooser with its tiles, its model's delegate the given one.
    virtual std::unique_ptr<DefaultChannelSelectorViewController> makeViewController(
        platform::WeakReference<DefaultChannelSelectorViewModelDelegate> delegate) const = 0;
};

class LVDefaultChannelControllerFactory : public DefaultChannelControllerFactory {
public:
    LVDefaultChannelControllerFactory(QWidget* rootViewController, bool inProductionMode);

    QWidget* rootViewController() const override { return m_rootViewController; }
    std::unique_ptr<DefaultChannelSelectorViewController> makeViewController(
        platform::WeakReference<DefaultChannelSelectorViewModelDelegate> delegate) const override;

private:
    QPointer<QWidget> m_rootViewController;
    bool m_inProductionMode;
};

// Makes the chooser once and passes its picks and Cancel to the delegate; its owner places the
// chooser's page. Main thread only.
class DefaultChannelViewControllerCoordinator : public ViewControllerCoordinator,
                                                public DefaultChannelSelectorViewModelDelegate,
                                                public DefaultChannelSelectorControllerDelegate {
public:
    explicit DefaultChannelViewControllerCoordinator(std::shared_ptr<DefaultChannelControllerFactory> factory);

    void setDelegate(platform::WeakReference<DefaultChannelViewControllerCoordinatorDelegate> delegate) { m_delegate = std::move(delegate); }
    DefaultChannelSelectorViewController* defaultChannelSelectorViewController() const
    {
        return qobject_cast<DefaultChannelSelectorViewController*>(viewController());
    }

    void start() override;

    void defaultChannelSelectorViewModelDidSelect(const ChannelCollectionViewItem& item) override;
    void defaultChannelSelectorControllerDidCancel() override;

private:
    std::shared_ptr<DefaultChannelControllerFactory> m_factory;
    platform::WeakReference<DefaultChannelViewControllerCoordinatorDelegate> m_delegate;
};

} // namespace lumivast
