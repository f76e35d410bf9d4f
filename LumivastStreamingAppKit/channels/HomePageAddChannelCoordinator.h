#pragma once

#include "LumivastStreamingAppKit/channels/ChannelEditorViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/channels/DefaultChannelViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/core/Channel.h"
#include "LumivastStreamingAppKit/core/ViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"
#include "LumivastStreamingAppKit/platform/windowing/TabViewController.h"
#include "LumivastStreamingAppKit/widgets/EditMode.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"

#include <QPointer>

#include <memory>
#include <optional>

namespace lumivast {

class PersistenceService;

namespace di {
class Resolver;
}

class HomePageAddChannelCoordinator;

class HomePageAddChannelCoordinatorDelegate : public platform::WeaklyReferenced<HomePageAddChannelCoordinatorDelegate> {
public:
    virtual ~HomePageAddChannelCoordinatorDelegate() = default;
    // The sheet closed; its owner drops the coordinator.
    virtual void homePageAddChannelCoordinatorDidFinish(HomePageAddChannelCoordinator* coordinator) = 0;
};

// The add-channel sheet's pages: dark grey 0.118, no tabs shown.
class AddChannelSheetViewController : public platform::TabViewController {
    Q_OBJECT
public:
    static constexpr QSize sheetSize{594, 539};
    static QColor backgroundColor() { return style::channelSheet().background; }

    explicit AddChannelSheetViewController(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The home page's add-channel sheet, window-modal over the window of `rootViewController`: first
// the chooser of ready-made channels (a pick stores a copy and closes the sheet), then, through
// "Other", the channel editor on an empty form (suggestions with "inProductionMode" on). Cancel
// in the chooser closes the sheet; cancelling the editor goes back to the chooser.
//
// Given a channel, the sheet is that channel's editor alone (the home page's edit badge): Save
// updates it, Delete deletes it, Cancel and Escape close the sheet.
//
// Use: make one with the home page's widget, the persistence service and the page's edit mode,
// set the delegate, start(); on homePageAddChannelCoordinatorDidFinish() drop it. start() again
// shows the same sheet. Main thread only.
class HomePageAddChannelCoordinator : public ViewControllerCoordinator,
                                      public DefaultChannelViewControllerCoordinatorDelegate,
                                      public ChannelEditorControllerCoordinatorDelegate {
public:
    // Without a resolver, the application's container (feature flags, favicons, suggestions).
    HomePageAddChannelCoordinator(QWidget* rootViewController, std::shared_ptr<PersistenceService> persistenceService,
                                  platform::Property<EditMode> editMode, std::shared_ptr<di::Resolver> resolver = nullptr,
                                  std::optional<Channel> channelToEdit = std::nullopt);
    ~HomePageAddChannelCoordinator() override;

    void setDelegate(platform::WeakReference<HomePageAddChannelCoordinatorDelegate> delegate) { m_delegate = std::move(delegate); }
    AddChannelSheetViewController* sheetViewController() const { return qobject_cast<AddChannelSheetViewController*>(viewController()); }
    bool inProductionMode() const { return m_inProductionMode; }
    const std::optional<Channel>& channelToEdit() const { return m_channelToEdit; }

    // Makes the sheet and its pages once, and presents it.
    void start() override;
    // Dismisses the sheet, then tells the delegate.
    void finish();

    std::optional<int> defaultChannelTabIndex() const;
    std::optional<int> editorTabIndex() const;

    void defaultChannelSelectorDidCancel() override;
    void defaultChannelSelectorDidPick(const ChannelCollectionViewItem& item) override;

    void channelEditorDidCancel() override;
    void channelEditorDidFinish() override;

private:
    std::optional<int> tabIndex(QWidget* page) const;
    // The editor's page, made anew after a cancel dropped it.
    void openEditor();

    QPointer<QWidget> m_rootViewController;
    std::shared_ptr<PersistenceService> m_persistenceService;
    platform::Property<EditMode> m_editMode;
    std::shared_ptr<di::Resolver> m_resolver;
    bool m_inProductionMode = false;
    std::optional<Channel> m_channelToEdit;
    platform::WeakReference<HomePageAddChannelCoordinatorDelegate> m_delegate;
};

} // namespace lumivast
