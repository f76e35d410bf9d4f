/*
 * Turns channel lists into grid tiles and turns user actions on those tiles into requests to the
 * delegate. Lists arrive by two paths, the persistence service's change subscription and the
 * completion passed by fetchChannels(), and both end in update(), which replaces the tiles, the
 * state and the tile view models before it calls refresh. Actions run the other way: moveChannel()
 * reorders the local tiles before telling the delegate, while clicks, edits and deletions leave
 * the tiles alone. The last entry of the tile list is the add tile, and the index checks in
 * moveChannel() depend on that.
 */
#include "LumivastStreamingAppKit/channels/ChannelSelectorViewControllerViewModel.h"

#include "LumivastStreamingAppKit/core/persistence/PersistenceService.h"

#include <algorithm>

namespace lumivast {

namespace {

using Model = ChannelSelectorViewControllerViewModel;

// The model behind a weak reference to its tiles' delegate, or null once it is gone.
Model* modelOf(const platform::WeakReference<ChannelSelectorCollectionViewItemViewModelDelegate>& reference)
{
    // The downcast holds because the references passed in come from a model's own weakReference();
    // one to another implementer of the delegate interface would make it invalid.
    return static_cast<Model*>(reference.get());
}

} // namespace

ChannelSelectorViewControllerViewModel::ChannelSelectorViewControllerViewModel(platform::Property<EditMode> editMode,
                                                                               const PersistenceService& persistenceService)
    : m_editMode(std::move(editMode))
{
    m_disposeBag.add(persistenceService.persistenceServiceChannelChange().observe(
        [self = weakReference()](const QList<Channel>& channels) {
            if (Model* model = modelOf(self))
                model->update(channels);
        }));
}

void ChannelSelectorViewControllerViewModel::fetchChannels()
{
    ChannelSelectorViewModelDelegate* delegate = m_delegate.get();
    if (!delegate)
        return;
    // The completion may run after the model is gone, so it captures a weak reference instead of
    // `this`.
    delegate->loadChannels([self = weakReference()](const QList<Channel>& channels) {
        if (Model* model = modelOf(self))
            model->update(channels);
    });
}

void ChannelSelectorViewControllerViewModel::update(const QList<Channel>& channels)
{
    QList<ChannelCollectionViewItem> items;
    items.reserve(channels.size() + 1);
    for (const Channel& channel : channels)
        items.append(ChannelCollectionViewItem::channel(channel));
    m_selectorChannels = std::move(items);
    // The list holds only channels here. The add tile appended next is no channel, so the second
    // updateState() reaches the same result.
    updateState();
    m_selectorChannels.append(ChannelCollectionViewItem::action(ChannelActionType::add));
    updateState();
    // Runs after the append so that the add tile gets a view model too.
    makeCellViewModels();
    if (refresh)
        refresh();
}

void ChannelSelectorViewControllerViewModel::updateState()
{
    const bool hasChannel = std::any_of(m_selectorChannels.cbegin(), m_selectorChannels.cend(),
                                        [](const ChannelCollectionViewItem& item) { return item.asChannel() != nullptr; });
    m_channelSelectorState.setValue(hasChannel ? ChannelSelectorState::loaded : ChannelSelectorState::empty);
}

void ChannelSelectorViewControllerViewModel::makeCellViewModels()
{
    QList<std::shared_ptr<TileViewModel>> viewModels;
    viewModels.reserve(m_selectorChannels.size());
    for (const ChannelCollectionViewItem& item : m_selectorChannels)
        viewModels.append(std::make_shared<TileViewModel>(item, m_editMode, weakReference()));
    m_channelCollecionViewModels = std::move(viewModels);
}

bool ChannelSelectorViewControllerViewModel::canDragItems(const QList<platform::IndexPath>& indexPaths) const
{
    if (indexPaths.isEmpty())
        return false;
    // Only the item index counts; the section is not looked at. With three channels, 0 to 2 can be
    // dragged, 3 is the add tile and 4 is out of range.
    const int item = indexPaths.first().item;
    return item >= 0 && item < m_selectorChannels.size() && m_selectorChannels[item].asChannel();
}

bool ChannelSelectorViewControllerViewModel::moveChannel(platform::IndexPath source, platform::IndexPath proposed)
{
    platform::IndexPath target = proposed;
    // With tiles A, B, C, add, dropping A (0) before add (3) gives target 2: taking A out leaves
    // B, C, add, and inserting at 2 gives B, C, A, add. Dropping C (2) before A (0) keeps target
    // 0, as nothing ahead of the drop shifts.
    if (source < proposed)
        target.item = proposed.item - 1;
    // For an empty list this is -1, so the next check refuses every target.
    const int addTile = int(m_selectorChannels.size()) - 1;
    if (target.item >= addTile || target.item < 0)
        return false;
    // Only a channel moves: the add tile must stay last.
    if (source.item < 0 || source.item >= addTile || !m_selectorChannels[source.item].asChannel())
        return false;

    const ChannelCollectionViewItem moved = m_selectorChannels.takeAt(source.item);
    updateState();
    m_selectorChannels.insert(target.item, moved);
    updateState();
    // The target index was adjusted for the removal and the add tile comes last, so it is also the
    // channel's position among the channels.
    if (ChannelSelectorViewModelDelegate* delegate = m_delegate.get())
        delegate->moveItem(moved, target.item);
    return true;
}

void ChannelSelectorViewControllerViewModel::didSelect(const ChannelCollectionViewItem& item)
{
    if (item.asAction()) {
        if (m_editMode.value() == EditMode::on)
            m_editMode.setValue(EditMode::off);
        // The delegate is looked up after the switch, so one released by an observer of the edit
        // mode counts as gone.
        if (ChannelSelectorViewModelDelegate* delegate = m_delegate.get())
            delegate->openItem(item);
        return;
    }
    ChannelSelectorViewModelDelegate* delegate = m_delegate.get();
    if (!delegate)
        return;
    if (m_editMode.value() == EditMode::on)
        delegate->editItem(item);
    else
        delegate->openItem(item);
}

void ChannelSelectorViewControllerViewModel::didRequestEdit(const ChannelCollectionViewItem& item)
{
    if (ChannelSelectorViewModelDelegate* delegate = m_delegate.get())
        delegate->editItem(item);
}

void ChannelSelectorViewControllerViewModel::didRequestDelete(const ChannelCollectionViewItem& item)
{
    if (ChannelSelectorViewModelDelegate* delegate = m_delegate.get())
        delegate->deleteItem(item);
}

} // namespace lumivast
