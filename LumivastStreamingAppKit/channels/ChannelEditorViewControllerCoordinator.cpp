/*
 * Carries out what the user decides in a channel editor: puts the page in a tab controller, writes
 * the additions, changes and deletions, and closes the editor when the store has them. Decisions
 * come in from the view model through its delegate calls, go to the store through the saving
 * object, and come out as one call to the owner's delegate after the store answers. The selector's
 * coordinator and the home page's share that saving object's logic, but the home page leaves
 * changing and deleting to its delegate. The suggestion grid and the icon picker run as child
 * coordinators and reach the model through the factory's shared properties and subjects. A write
 * has to be made before the wait for it begins, and the original channel kept before it is
 * changed.
 */
#include "LumivastStreamingAppKit/channels/ChannelEditorViewControllerCoordinator.h"

#include "LumivastStreamingAppKit/channels/ChannelEditorPages.h"

#include "LumivastDIKit/Container.h"
#include "LumivastStreamingAppKit/core/FavIconDownloadService.h"
#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/core/persistence/PersistenceService.h"
#include "LumivastStreamingAppKit/platform/windowing/SheetPresentation.h"
#include "LumivastStreamingAppKit/platform/windowing/TabViewController.h"

namespace lumivast {

// ---- LVChannelEditorControllerFactory

LVChannelEditorControllerFactory::LVChannelEditorControllerFactory(QWidget* rootViewController,
                                                                   std::shared_ptr<PersistenceService> persistenceService,
                                                                   platform::Property<ChannelEditorContext> editorContext,
                                                                   EditMode editMode, bool shouldDisplayChannelSuggestions,
                                                                   std::shared_ptr<di::Resolver> resolver)
    : m_editMode(editMode),
      m_channelEditorViewController(ChannelEditorViewController::instantiate(QStringLiteral("SiteSelector")).release()),
      m_rootViewController(rootViewController),
      m_persistenceService(std::move(persistenceService)),
      m_editorContext(std::move(editorContext)),
      m_shouldDisplayChannelSuggestions(shouldDisplayChannelSuggestions),
      m_resolver(resolver ? std::move(resolver) : sharedMainContainer())
{
}

LVChannelEditorControllerFactory::~LVChannelEditorControllerFactory() = default;

// Makes a new model on each call, wired to this factory's own properties and subjects. The
// coordinator takes the same ones in its constructor, which is how a picked icon or an empty grid
// gets from there to the model.
std::shared_ptr<ChannelEditorViewControllerViewModel> LVChannelEditorControllerFactory::makeChannelEditorViewModel() const
{
    return std::make_shared<ChannelEditorViewControllerViewModel>(
        m_editorContext, Requirement<FavIconDownloadService>(m_resolver).get(), m_editMode, m_channelSuggestion,
        m_shouldDisplayChannelSuggestions, m_channelEditorState, m_channelSuggestionUpdateObserver, m_setCustomIconObserver);
}

// The grid gets the same suggestion, name filter and state values as the editor, so a pick in the
// grid and typing in the name field meet without the two screens knowing each other's models.
std::shared_ptr<ChannelSuggestionControllerFactory> LVChannelEditorControllerFactory::makeChannelSuggestionControllerFactory(
    QWidget* containerView) const
{
    return std::make_shared<LVChannelSuggestionControllerFactory>(m_resolver, containerView, channelEditorViewController(),
                                                                  m_channelSuggestion, m_channelNameFilterString, m_channelEditorState);
}

std::shared_ptr<ChannelSuggestionViewControllerCoordinator> LVChannelEditorControllerFactory::makeChannelSuggestionCoordinator(
    QWidget* containerView) const
{
    return std::make_shared<ChannelSuggestionViewControllerCoordinator>(makeChannelSuggestionControllerFactory(containerView));
}

// ---- ChannelEditorViewControllerCoordinator

ChannelEditorViewControllerCoordinator::ChannelEditorViewControllerCoordinator(std::shared_ptr<ChannelEditorControllerFactory> factory)
    : m_factory(std::move(factory)),
      m_rootViewController(m_factory->rootViewController()),
      m_persistenceService(m_factory->persistenceService()),
      m_channelSuggestion(m_factory->channelSuggestion()),
      m_channelNameFilterString(m_factory->channelNameFilterString()),
      m_editorContext(m_factory->editorContext()),
      m_shouldDisplayChannelSuggestions(m_factory->shouldDisplayChannelSuggestions()),
      m_channelSuggestionUpdateObserver(m_factory->channelSuggestionUpdateObserver()),
      m_setCustomIconObserver(m_factory->setCustomIconObserver())
{
    // The callback uses `this`, so the subscription is kept in this object's own bag and not left
    // to the property.
    m_disposeBag.add(m_channelSuggestion.observe([this](const std::optional<ChannelSuggestion>& suggestion) {
        // A cleared suggestion is ignored: the editor keeps the context it had rather than losing
        // its fields.
        if (suggestion)
            m_editorContext.setValue(ChannelEditorContext::channelSuggestion(*suggestion));
    }));
}

ChannelEditorViewControllerCoordinator::~ChannelEditorViewControllerCoordinator() = default;

std::shared_ptr<ChannelEditorViewControllerViewModel> ChannelEditorViewControllerCoordinator::viewModel() const
{
    // Null before the first start, and also if the controller is of another class; awaitStored()
    // accepts a null model.
    auto* editor = qobject_cast<ChannelEditorViewController*>(viewController());
    return editor ? editor->viewModel() : nullptr;
}

void ChannelEditorViewControllerCoordinator::start()
{
    // The view controller is set last in this block, so it also marks the set-up as complete. When
    // the factory has no editor the method leaves before that, and the next start tries again with
    // a fresh model.
    if (!viewController()) {
        std::shared_ptr<ChannelEditorViewControllerViewModel> model = m_factory->makeChannelEditorViewModel();
        model->setDelegate(ChannelEditorControllerViewModelDelegate::weakReference());
        ChannelEditorViewController* editor = m_factory->channelEditorViewController();
        if (!editor)
            return;
        editor->setViewModel(std::move(model));
        editor->setDelegate(ChannelEditorViewControllerDelegate::weakReference());
        setViewController(editor);
    }
    // The root is a guarded pointer: once that widget is destroyed, or if it is no tab controller,
    // the model and page are still made but placed nowhere.
    auto* tabs = qobject_cast<platform::TabViewController*>(m_rootViewController.data());
    if (!tabs)
        return;
    // A second start finds the page there already: it is not added twice.
    if (!tabs->tabViewItems().contains(viewController()))
        tabs->setTabViewItems(tabs->tabViewItems() << viewController());
}

void ChannelEditorSaving::add(PersistenceService& persistenceService, const CustomChannelData& data)
{
    // Saving "A" while the store fails and then saving "B" must leave one channel: the first call
    // adds and remembers it, the second finds it here and updates it.
    if (m_state->added) {
        persistenceService.update(*m_state->added, data);
        return;
    }
    persistenceService.add(data);
    // An addition is the last channel of the list.
    const QList<Channel> channels = persistenceService.getChannels();
    // With an empty list nothing is remembered, so the next Save adds again and a Cancel has no
    // addition to remove.
    if (!channels.isEmpty())
        m_state->added = channels.last();
}

void ChannelEditorSaving::keepOriginal(const Channel& channel)
{
    // The first copy wins: for a channel renamed from "A" to "B" and then to "C", Cancel has to
    // return to "A". A channel this editor added itself is not kept, or discard() would delete it
    // as an addition and then put it back as an original.
    if (!m_state->original && !(m_state->added && m_state->added->id == channel.id))
        m_state->original = channel;
}

void ChannelEditorSaving::update(PersistenceService& persistenceService, const Channel& channel, const CustomChannelData& data)
{
    // Has to come before the write; afterwards the old values could no longer be restored.
    keepOriginal(channel);
    persistenceService.update(channel, data);
}

void ChannelEditorSaving::remove(PersistenceService& persistenceService, const Channel& channel)
{
    // Deleting a channel this editor added keeps no original, so a later discard() finds neither a
    // stored channel to delete nor one to put back.
    keepOriginal(channel);
    persistenceService.deleteChannel(channel);
}

void ChannelEditorSaving::awaitStored(PersistenceService& persistenceService,
                                      const std::shared_ptr<ChannelEditorViewControllerViewModel>& model,
                                      std::function<void()> done)
{
    // The number tells waits apart. If the first Save waits as 1 and a second Save raises the
    // counter to 2, an answer to the first no longer matches and is dropped, so it can neither
    // close the editor nor show an outdated message.
    const quint64 attempt = ++m_state->attempt;
    if (model)
        model->showStoreFailure(QString());
    // State and model are held weakly, so a store that takes long to answer does not keep a closed
    // editor alive. The completion is held strongly and must therefore not own the editor either.
    persistenceService.whenStored([attempt, current = std::weak_ptr<State>(m_state),
                                   weakModel = std::weak_ptr<ChannelEditorViewControllerViewModel>(model),
                                   done = std::move(done)](const std::optional<QString>& failure) {
        // The locked copy also keeps the state alive through done(), which may lead the owner to
        // drop the coordinator and its saving object.
        const std::shared_ptr<State> state = current.lock();
        if (!state || state->attempt != attempt)
            return;
        if (!failure) {
            // Makes this wait stale, so done() runs at most once for it. A failure leaves the
            // number alone, so a later success reported to the same callback can still close the
            // editor.
            ++state->attempt;
            // Stored: nothing is left for a Cancel to take back.
            state->added.reset();
            state->original.reset();
            done();
            return;
        }
        if (const std::shared_ptr<ChannelEditorViewControllerViewModel> model = weakModel.lock())
            model->showStoreFailure(QStringLiteral("Not saved yet. ") + *failure);
    });
}

void ChannelEditorSaving::discard(PersistenceService& persistenceService)
{
    // Looks the channel up by id in the current list, since the remembered copy may be older than
    // what the store now holds. An empty result means it is already gone.
    const auto stored = [&persistenceService](const QUuid& id) -> std::optional<Channel> {
        for (const Channel& channel : persistenceService.getChannels()) {
            if (channel.id == id)
                return channel;
        }
        return std::nullopt;
    };
    // Taking the value out empties the field at once, so a second discard() does not repeat the
    // work.
    if (const std::optional<Channel> added = std::exchange(m_state->added, std::nullopt)) {
        if (const std::optional<Channel> current = stored(added->id))
            persistenceService.deleteChannel(*current);
    }
    if (const std::optional<Channel> original = std::exchange(m_state->original, std::nullopt)) {
        // Put back whole, with its own address and icon bytes, rather than changed back field by
        // field: a site's channel would otherwise come back as a custom one.
        if (const std::optional<Channel> current = stored(original->id))
            persistenceService.deleteChannel(*current);
        // For an original at index 2 that was renamed, the renamed channel is deleted, the old one
        // saved and then moved to 2. It is looked up again in between because the move is given
        // the channel as the store has it after the save.
        persistenceService.save(*original);
        if (const std::optional<Channel> saved = stored(original->id))
            persistenceService.move(*saved, original->index);
    }
    // Without this the wait of the last Save could still report the cancelled editor as finished.
    forget();
}

void ChannelEditorViewControllerCoordinator::finishWhenStored()
{
    // Captures the weak delegate and not `this`. A delegate set after this point is not told about
    // this wait.
    const auto done = [delegate = m_delegate] {
        if (ChannelEditorControllerCoordinatorDelegate* target = delegate.get())
            target->channelEditorDidFinish();
    };
    // Without a store there is nothing to wait for, so the owner hears of the end at once although
    // nothing was written.
    if (!m_persistenceService) {
        done();
        return;
    }
    m_saving.awaitStored(*m_persistenceService, viewModel(), done);
}

void ChannelEditorViewControllerCoordinator::didCancel()
{
    // The changes are taken back before the delegate is told, so an owner that reads the channels
    // in its callback finds them restored.
    if (m_persistenceService)
        m_saving.discard(*m_persistenceService);
    else
        m_saving.forget();
    if (ChannelEditorControllerCoordinatorDelegate* delegate = m_delegate.get())
        delegate->channelEditorDidCancel();
}

void ChannelEditorViewControllerCoordinator::didDelete(const Channel& channel)
{
    if (m_persistenceService)
        m_saving.remove(*m_persistenceService, channel);
    finishWhenStored();
}

void ChannelEditorViewControllerCoordinator::didUpdate(const Channel& channel, const CustomChannelData& data)
{
    if (m_persistenceService)
        m_saving.update(*m_persistenceService, channel, data);
    finishWhenStored();
}

void ChannelEditorViewControllerCoordinator::didAdd(const CustomChannelData& customChannelData)
{
    if (m_persistenceService)
        m_saving.add(*m_persistenceService, customChannelData);
    finishWhenStored();
}

void ChannelEditorViewControllerCoordinator::showIconPicker(const platform::Url& iconURL)
{
    std::shared_ptr<IconPickerViewControllerCoordinator> picker = childCoordinator<IconPickerViewControllerCoordinator>();
    if (!picker) {
        // The factory interface has no resolver, so it is asked of the concrete class; with
        // another factory the picker's factory is given null.
        const auto* factory = dynamic_cast<const LVChannelEditorControllerFactory*>(m_factory.get());
        picker = std::make_shared<IconPickerViewControllerCoordinator>(std::make_shared<LVIconPickerControllerFactory>(
            m_factory->rootViewController(), iconURL, factory ? factory->resolver() : nullptr));
        picker->setDelegate(IconPickerControllerCoordinatorDelegate::weakReference());
        // The child list is what keeps the picker alive, and removing it from there is what ends
        // it.
        childCoordinators.append(picker);
    }
    picker->start();
}

void ChannelEditorViewControllerCoordinator::didChangeNameFilter(const QString& text)
{
    // The model reports the typed text here, and the shared property carries it on to the
    // suggestion grid.
    m_channelNameFilterString.setValue(text);
}

void ChannelEditorViewControllerCoordinator::channelEditorViewDidLoad(QWidget* suggestionContainer)
{
    if (m_shouldDisplayChannelSuggestions)
        showChannelSuggestions(suggestionContainer);
}

void ChannelEditorViewControllerCoordinator::channelSuggestionsDidUpdate(bool isEmpty)
{
    m_channelSuggestionUpdateObserver.send(isEmpty);
}

void ChannelEditorViewControllerCoordinator::iconPickerCoordinatorDidSelect(const QImage& image)
{
    m_setCustomIconObserver.send(image);
    removeIconPickerCoordinators();
}

void ChannelEditorViewControllerCoordinator::iconPickerCoordinatorDidFinish()
{
    removeIconPickerCoordinators();
}

void ChannelEditorViewControllerCoordinator::showChannelSuggestions(QWidget* container)
{
    std::shared_ptr<ChannelSuggestionViewControllerCoordinator> suggestions = childCoordinator<ChannelSuggestionViewControllerCoordinator>();
    // The container counts on the first call alone; later calls start the existing grid where it
    // is.
    if (!suggestions) {
        suggestions = m_factory->makeChannelSuggestionCoordinator(container);
        suggestions->setDelegate(ChannelSuggestionViewControllerCoordinatorDelegate::weakReference());
        childCoordinators.append(suggestions);
    }
    suggestions->start();
}

namespace {

// Picks children by their type, so a suggestion grid in the same list stays. Both coordinators use
// it.
void removeIconPickers(QList<std::shared_ptr<ViewControllerCoordinator>>& children)
{
    children.removeIf([](const std::shared_ptr<ViewControllerCoordinator>& child) {
        return std::dynamic_pointer_cast<IconPickerViewControllerCoordinator>(child) != nullptr;
    });
}

} // namespace

void ChannelEditorViewControllerCoordinator::removeIconPickerCoordinators()
{
    removeIconPickers(childCoordinators);
}

// Takes the pages off the tabs before dropping the coordinators, because their factories hold
// those pages. With null tabs the coordinators are still dropped, and pages of other kinds keep
// their places and order.
void removeChannelEditors(platform::TabViewController* tabs, QList<std::shared_ptr<ViewControllerCoordinator>>& children)
{
    for (const std::shared_ptr<ViewControllerCoordinator>& child : std::as_const(children)) {
        if (!tabs || !std::dynamic_pointer_cast<ChannelEditorViewControllerCoordinator>(child) || !child->viewController())
            continue;
        QList<QWidget*> pages = tabs->tabViewItems();
        // The tabs are set again only if the page was really among them.
        if (pages.removeAll(child->viewController()) > 0)
            tabs->setTabViewItems(pages);
    }
    children.removeIf([](const std::shared_ptr<ViewControllerCoordinator>& child) {
        return std::dynamic_pointer_cast<ChannelEditorViewControllerCoordinator>(child) != nullptr;
    });
}

// ---- HomePageEditChannelCoordinator

HomePageEditChannelCoordinator::HomePageEditChannelCoordinator(QWidget* rootViewController, std::optional<Channel> channel,
                                                               std::shared_ptr<PersistenceService> persistenceService,
                                                               platform::Property<EditMode> editMode)
    : m_rootViewController(rootViewController),
      m_channel(std::move(channel)),
      m_persistenceService(std::move(persistenceService)),
      m_editMode(std::move(editMode))
{
}

void HomePageEditChannelCoordinator::dismiss()
{
    if (QWidget* controller = viewController())
        platform::dismissSheet(controller);
}

void HomePageEditChannelCoordinator::didCancel()
{
    if (m_persistenceService)
        m_saving.discard(*m_persistenceService);
    else
        m_saving.forget();
    dismiss();
    if (HomePageEditChannelCoordinatorDelegate* delegate = m_delegate.get())
        delegate->homePageEditChannelDidClose();
}

void HomePageEditChannelCoordinator::didDelete(const Channel& channel)
{
    // The delegate does the deleting, and the sheet closes without waiting for the store; nothing
    // is kept for a Cancel here.
    if (HomePageEditChannelCoordinatorDelegate* delegate = m_delegate.get())
        delegate->homePageEditChannelDidDelete(channel);
    dismiss();
}

void HomePageEditChannelCoordinator::didUpdate(const Channel& channel, const CustomChannelData& data)
{
    // The delegate makes the change, so the old channel has to be kept before it is called, for a
    // Cancel while the store has not finished.
    m_saving.keepOriginal(channel);
    if (HomePageEditChannelCoordinatorDelegate* delegate = m_delegate.get())
        delegate->homePageEditChannelDidUpdate(channel, data);
    if (!m_persistenceService) {
        dismiss();
        return;
    }
    // The guarded pointer covers an editor destroyed before the store answers. The delegate hears
    // of the update before the wait and gets no closing call after it.
    m_saving.awaitStored(*m_persistenceService, m_channelEditorViewModel, [controller = QPointer<QWidget>(viewController())] {
        if (controller)
            platform::dismissSheet(controller);
    });
}

void HomePageEditChannelCoordinator::didAdd(const CustomChannelData& customChannelData)
{
    // Without a store the new channel is not kept anywhere; the sheet closes and the delegate is
    // told as after a normal close.
    if (!m_persistenceService) {
        dismiss();
        if (HomePageEditChannelCoordinatorDelegate* delegate = m_delegate.get())
            delegate->homePageEditChannelDidClose();
        return;
    }
    m_saving.add(*m_persistenceService, customChannelData);
    m_saving.awaitStored(*m_persistenceService, m_channelEditorViewModel,
                         [controller = QPointer<QWidget>(viewController()), delegate = m_delegate] {
                             if (controller)
                                 platform::dismissSheet(controller);
                             if (HomePageEditChannelCoordinatorDelegate* target = delegate.get())
                                 target->homePageEditChannelDidClose();
                         });
}

void HomePageEditChannelCoordinator::showIconPicker(const platform::Url&)
{
    // Makes no picker of its own and ignores the address: if the owner has put none among the
    // children, nothing happens.
    if (const auto picker = childCoordinator<IconPickerViewControllerCoordinator>())
        picker->start();
}

void HomePageEditChannelCoordinator::iconPickerCoordinatorDidSelect(const QImage& image)
{
    // The icon goes straight into the model's state here, whereas the selector's coordinator sends
    // it through a subject.
    if (m_channelEditorViewModel)
        m_channelEditorViewModel->iconState().setValue(IconState::channelIcon(image));
    removeIconPickerCoordinators();
}

void HomePageEditChannelCoordinator::iconPickerCoordinatorDidFinish()
{
    removeIconPickerCoordinators();
}

void HomePageEditChannelCoordinator::removeIconPickerCoordinators()
{
    removeIconPickers(childCoordinators);
}

} // namespace lumivast
