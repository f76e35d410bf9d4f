/*
 * Builds the suggestion grid with its model and links it to the channel editor. start() has the
 * factory make the controller once, with this coordinator as the model's weakly held delegate, and
 * places it in the container. From then on the model calls back here: a picked suggestion goes
 * into the property shared with the editor, and news of an empty or filled list goes on to the
 * coordinator's own delegate.
 */
#include "LumivastStreamingAppKit/channels/ChannelSuggestionViewControllerCoordinator.h"

#include "LumivastDIKit/Container.h"
#include "LumivastStreamingAppKit/core/AppProperties.h"
#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/platform/windowing/FillContainer.h"

namespace lumivast {

// A null resolver is replaced here, so appProperties() has a container to resolve from.
LVChannelSuggestionControllerFactory::LVChannelSuggestionControllerFactory(
    std::shared_ptr<di::Resolver> resolver, QWidget* containerView, QWidget* parentViewController,
    platform::Property<std::optional<ChannelSuggestion>> channelSuggestion, platform::Property<QString> channelNameFilterString,
    platform::Property<ChannelEditorState> channelEditorState)
    : m_resolver(resolver ? std::move(resolver) : sharedMainContainer()),
      m_containerView(containerView),
      m_parentViewController(parentViewController),
      m_channelSuggestion(std::move(channelSuggestion)),
      m_channelNameFilterString(std::move(channelNameFilterString)),
      m_channelEditorState(std::move(channelEditorState))
{
}

std::shared_ptr<AppProperties> LVChannelSuggestionControllerFactory::appProperties() const
{
    return Requirement<AppProperties>(m_resolver).get();
}

std::unique_ptr<ChannelSuggestionViewController> LVChannelSuggestionControllerFactory::makeViewController(
    platform::WeakReference<ChannelSuggestionViewControllerViewModelDelegate> delegate) const
{
    // The suggestion list is handed over once, at construction; the model filters that list from
    // then on.
    auto viewModel = std::make_shared<ChannelSuggestionViewControllerViewModel>(appProperties()->channelSuggestions(),
                                                                                m_channelNameFilterString, m_channelEditorState);
    // The model subscribes to the name in its constructor, so a result published that early finds
    // no delegate yet.
    viewModel->setDelegate(std::move(delegate));
    std::unique_ptr<ChannelSuggestionViewController> controller =
        ChannelSuggestionViewController::instantiate(QStringLiteral("SiteSelector"));
    controller->setViewModel(std::move(viewModel));
    return controller;
}

// The reads go through m_factory because the parameter has already been moved from. m_factory is
// declared first and so initialised first; it must not be null.
ChannelSuggestionViewControllerCoordinator::ChannelSuggestionViewControllerCoordinator(
    std::shared_ptr<ChannelSuggestionControllerFactory> factory)
    : m_factory(std::move(factory)),
      m_containerView(m_factory->containerView()),
      m_parentViewController(m_factory->parentViewController()),
      m_channelSuggestion(m_factory->channelSuggestion())
{
}

void ChannelSuggestionViewControllerCoordinator::start()
{
    // release() gives up the unique_ptr's ownership, so the grid's lifetime then rests with
    // setViewController() and its parent widget.
    if (!viewController())
        setViewController(m_factory->makeViewController(ChannelSuggestionViewControllerViewModelDelegate::weakReference()).release());
    // Filling the container also makes the grid a child of the editor's view.
    platform::fillContainer(m_containerView, viewController());
}

void ChannelSuggestionViewControllerCoordinator::channelSuggestionViewModel(const ChannelSuggestion& didSelect)
{
    m_channelSuggestion.setValue(didSelect);
}

void ChannelSuggestionViewControllerCoordinator::channelSuggestionViewModelDidUpdate(bool withEmptyResults)
{
    if (ChannelSuggestionViewControllerCoordinatorDelegate* delegate = m_delegate.get())
        delegate->channelSuggestionsDidUpdate(withEmptyResults);
}

} // namespace lumivast
