#pragma once

#include "LumivastStreamingAppKit/channels/ChannelEditorViewController.h"
#include "LumivastStreamingAppKit/channels/ChannelEditorViewControllerViewModel.h"
#include "LumivastStreamingAppKit/channels/ChannelSuggestionViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/channels/IconPickerViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/core/ViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/core/persistence/PersistenceService.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/events/reactive/PassthroughSubject.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"
#include "LumivastStreamingAppKit/platform/windowing/OwnedWidget.h"
#include "LumivastStreamingAppKit/widgets/EditMode.h"

#include <QPointer>

#include <memory>

namespace lumivast {

class FavIconDownloadService;
class PersistenceService;

namespace di {
class Resolver;
}

// What the one who opened the channel editor hears back.
class ChannelEditorControllerCoordinatorDelegate : public platform::WeaklyReferenced<ChannelEditorControllerCoordinatorDelegate> {
public:
    virtual ~ChannelEditorControllerCoordinatorDelegate() = default;
    virtual void channelEditorDidCancel() = 0;
    // A channel was added, changed or deleted (or the attempt was made: a failed write is
    // reported by the store itself).
    virtual void channelEditorDidFinish() = 0;
};

// Stores what an editor's Save decided and waits for the store: the editor is done once the
// channel is stored, and stays open with the store's message (its fields as they are) while it
// is not; the store keeps the change meanwhile and the editor closes when it went through. A
// second Save after an addition that was not stored yet changes that channel instead of adding
// another. Cancel takes back what the store has not stored yet. Main thread only.
class ChannelEditorSaving {
public:
    void add(PersistenceService& persistenceService, const CustomChannelData& data);
    void update(PersistenceService& persistenceService, const Channel& channel, const CustomChannelData& data);
    void remove(PersistenceService& persistenceService, const Channel& channel);
    // The channel as it is before another hand (the home page's) changes it for this editor.
    void keepOriginal(const Channel& channel);
    // `done` runs once the store holds every change made so far.
    void awaitStored(PersistenceService& persistenceService,
                     const std::shared_ptr<ChannelEditorViewControllerViewModel>& model, std::function<void()> done);
    // Takes back what this editor's Saves changed and the store has not yet stored (it failed,
    // or is still on its way): an added channel goes, a changed or deleted one is again as it was,
    // in its place. Then as forget().
    void discard(PersistenceService& persistenceService);
    // What the store says later is no longer this editor's business.
    void forget() { ++m_state->attempt; }

private:
    struct State {
        quint64 attempt = 0;
        std::optional<Channel> added;
        // The channel as it was before this editor's first change of it.
        std::optional<Channel> original;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// The pieces of one channel editor and the values they share.
class ChannelEditorControllerFactory {
public:
    virtual ~ChannelEditorControllerFactory() = default;

    virtual ChannelEditorViewController* channelEditorViewController() const = 0;
    // Where the editor's page goes: a tab controller gets it as a new page.
    virtual QWidget* rootViewController() const = 0;
    virtual std::shared_ptr<PersistenceService> persistenceService() const = 0;
    virtual platform::Property<ChannelEditorContext> editorContext() const = 0;
    virtual bool shouldDisplayChannelSuggestions() const = 0;
    virtual platform::PassthroughSubject<bool> channelSuggestionUpdateObserver() const = 0;
    virtual platform::PassthroughSubject<QImage> setCustomIconObserver() const = 0;
    virtual platform::Property<std::optional<ChannelSuggestion>> channelSuggestion() const = 0;
    virtual platform::Property<QString> channelNameFilterString() const = 0;

    virtual std::shared_ptr<ChannelEditorViewControllerViewModel> makeChannelEditorViewModel() const = 0;
    virtual std::shared_ptr<ChannelSuggestionControllerFactory> makeChannelSuggestionControllerFactory(QWidget* containerView) const = 0;
    virtual std::shared_ptr<ChannelSuggestionViewControllerCoordinator> makeChannelSuggestionCoordinator(QWidget* containerView) const = 0;
};

class LVChannelEditorControllerFactory : public ChannelEditorControllerFactory {
public:
    // Without a resolver, the application's container (favicons, suggestions).
    LVChannelEditorControllerFactory(QWidget* rootViewController, std::shared_ptr<PersistenceService> persistenceService,
                                     platform::Property<ChannelEditorContext> editorContext, EditMode editMode,
                                     bool shouldDisplayChannelSuggestions, std::shared_ptr<di::Resolver> resolver = nullptr);
    ~LVChannelEditorControllerFactory() override;

    EditMode editMode() const { return m_editMode; }
    const std::shared_ptr<di::Resolver>& resolver() const { return m_resolver; }
    ChannelEditorViewController* channelEditorViewController() const override { return m_channelEditorViewController.get(); }
    QWidget* rootViewController() const override { return m_rootViewController; }
    std::shared_ptr<PersistenceService> persistenceService() const override { return m_persistenceService; }
    platform::Property<ChannelEditorContext> editorContext() const override { return m_editorContext; }
    bool shouldDisplayChannelSuggestions() const override { return m_shouldDisplayChannelSuggestions; }
    platform::PassthroughSubject<bool> channelSuggestionUpdateObserver() const override { return m_channelSuggestionUpdateObserver; }
    platform::PassthroughSubject<QImage> setCustomIconObserver() const override { return m_setCustomIconObserver; }
    platform::Property<ChannelEditorState> channelEditorState() const { return m_channelEditorState; }
    platform::Property<std::optional<ChannelSuggestion>> channelSuggestion() const override { return m_channelSuggestion; }
    platform::Property<QString> channelNameFilterString() const override { return m_channelNameFilterString; }

    std::shared_ptr<ChannelEditorViewControllerViewModel> makeChannelEditorViewModel() const override;
    std::shared_ptr<ChannelSuggestionControllerFactory> makeChannelSuggestionControllerFactory(QWidget* containerView) const override;
    std::shared_ptr<ChannelSuggestionViewControllerCoordinator> makeChannelSuggestionCoordinator(QWidget* containerView) const override;

private:
    EditMode m_editMode;
    platform::OwnedWidget<ChannelEditorViewController> m_channelEditorViewController;
    QPointer<QWidget> m_rootViewController;
    std::shared_ptr<PersistenceService> m_persistenceService;
    platform::Property<ChannelEditorContext> m_editorContext;
    bool m_shouldDisplayChannelSuggestions;
    platform::PassthroughSubject<bool> m_channelSuggestionUpdateObserver;
    platform::PassthroughSubject<QImage> m_setCustomIconObserver;
    platform::Property<ChannelEditorState> m_channelEditorState{ChannelEditorState::newEntry};
    platform::Property<std::optional<ChannelSuggestion>> m_channelSuggestion{std::nullopt};
    platform::Property<QString> m_channelNameFilterString{QString()};
    std::shared_ptr<di::Resolver> m_resolver;
};

// Runs one channel editor: adds its page to the tab controller, stores what the user decided
// (each write done before the delegate hears of it), fills the editor from a picked suggestion,
// places the suggestion grid and opens the icon picker. Main thread only.
class ChannelEditorViewControllerCoordinator : public ViewControllerCoordinator,
                                               public ChannelEditorControllerViewModelDelegate,
                                               public ChannelEditorViewControllerDelegate,
                                               public ChannelSuggestionViewControllerCoordinatorDelegate,
                                               public IconPickerControllerCoordinatorDelegate {
public:
    explicit ChannelEditorViewControllerCoordinator(std::shared_ptr<ChannelEditorControllerFactory> factory);
    ~ChannelEditorViewControllerCoordinator() override;

    void setDelegate(platform::WeakReference<ChannelEditorControllerCoordinatorDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::shared_ptr<ChannelEditorControllerFactory>& factory() const { return m_factory; }
    const platform::Property<ChannelEditorContext>& editorContext() const { return m_editorContext; }
    std::shared_ptr<ChannelEditorViewControllerViewModel> viewModel() const;

    // Makes the model and page once; every call adds the page to a tab controller root (the
    // owner selects it).
    void start() override;

    void didCancel() override;
    void didDelete(const Channel& channel) override;
    void didUpdate(const Channel& channel, const CustomChannelData& data) override;
    void didAdd(const CustomChannelData& customChannelData) override;
    void showIconPicker(const platform::Url& iconURL) override;
    void didChangeNameFilter(const QString& text) override;

    void channelEditorViewDidLoad(QWidget* suggestionContainer) override;

    void channelSuggestionsDidUpdate(bool isEmpty) override;

    // One picker at a time, opened again with its first address; the picked icon goes to the
    // model. The picker is dropped once it is done.
    void iconPickerCoordinatorDidSelect(const QImage& image) override;
    void iconPickerCoordinatorDidFinish() override;

private:
    void showChannelSuggestions(QWidget* container);
    void removeIconPickerCoordinators();
    void finishWhenStored();

    std::shared_ptr<ChannelEditorControllerFactory> m_factory;
    ChannelEditorSaving m_saving;
    QPointer<QWidget> m_rootViewController;
    std::shared_ptr<PersistenceService> m_persistenceService;
    platform::Property<std::optional<ChannelSuggestion>> m_channelSuggestion;
    platform::Property<QString> m_channelNameFilterString;
    platform::Property<ChannelEditorContext> m_editorContext;
    bool m_shouldDisplayChannelSuggestions;
    platform::PassthroughSubject<bool> m_channelSuggestionUpdateObserver;
    platform::PassthroughSubject<QImage> m_setCustomIconObserver;
    platform::WeakReference<ChannelEditorControllerCoordinatorDelegate> m_delegate;
    platform::DisposeBag m_disposeBag;
};

// What the editor of one channel shown on its own (not as a selector page) reports.
class HomePageEditChannelCoordinatorDelegate : public platform::WeaklyReferenced<HomePageEditChannelCoordinatorDelegate> {
public:
    virtual ~HomePageEditChannelCoordinatorDelegate() = default;
    virtual void homePageEditChannelDidClose() = 0;
    virtual void homePageEditChannelDidDelete(const Channel& channel) = 0;
    virtual void homePageEditChannelDidUpdate(const Channel& channel, const CustomChannelData& data) = 0;
};

// Edits one channel in an editor presented on its own: its owner presents the view controller
// (as a sheet) and gives it the model; deleting and updating are left to the delegate, adding is
// stored here. Dismissing hides the presented editor. Main thread only.
class HomePageEditChannelCoordinator : public ViewControllerCoordinator,
                                       public ChannelEditorControllerViewModelDelegate,
                                       public IconPickerControllerCoordinatorDelegate {
public:
    HomePageEditChannelCoordinator(QWidget* rootViewController, std::optional<Channel> channel,
                                   std::shared_ptr<PersistenceService> persistenceService, platform::Property<EditMode> editMode);

    void setDelegate(platform::WeakReference<HomePageEditChannelCoordinatorDelegate> delegate) { m_delegate = std::move(delegate); }
    void setChannelEditorViewModel(std::shared_ptr<ChannelEditorViewControllerViewModel> model) { m_channelEditorViewModel = std::move(model); }
    const std::shared_ptr<ChannelEditorViewControllerViewModel>& channelEditorViewModel() const { return m_channelEditorViewModel; }
    const std::optional<Channel>& channel() const { return m_channel; }

    // The owner shows the editor; starting only starts an icon picker already there.
    void start() override {}

    void didCancel() override;
    void didDelete(const Channel& channel) override;
    void didUpdate(const Channel& channel, const CustomChannelData& data) override;
    void didAdd(const CustomChannelData& customChannelData) override;
    void showIconPicker(const platform::Url& iconURL) override;
    void didChangeNameFilter(const QString&) override {}

    void iconPickerCoordinatorDidSelect(const QImage& image) override;
    void iconPickerCoordinatorDidFinish() override;

private:
    void dismiss();
    void removeIconPickerCoordinators();

    QPointer<QWidget> m_rootViewController;
    std::optional<Channel> m_channel;
    std::shared_ptr<PersistenceService> m_persistenceService;
    platform::Property<EditMode> m_editMode;
    platform::WeakReference<HomePageEditChannelCoordinatorDelegate> m_delegate;
    std::shared_ptr<ChannelEditorViewControllerViewModel> m_channelEditorViewModel;
    ChannelEditorSaving m_saving;
};

} // namespace lumivast
