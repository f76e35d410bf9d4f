#pragma once

#include "LumivastStreamingAppKit/channels/ChannelSuggestionViewController.h"
#include "LumivastStreamingAppKit/channels/ChannelSuggestionViewControllerViewModel.h"
#include "LumivastStreamingAppKit/core/ViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"

#include <QPointer>

#include <memory>

namespace lumivast {

class AppProperties;

namespace di {
class Resolver;
}

class ChannelSuggestionViewControllerCoordinatorDelegate
    : public platform::WeaklyReferenced<ChannelSuggestionViewControllerCoordinatorDelegate> {
public:
    virtual ~ChannelSuggestionViewControllerCoordinatorDelegate() = default;
    virtual void channelSuggestionsDidUpdate(bool isEmpty) = 0;
};

// What the suggestion grid is made from; the shared properties are the channel editor's.
class ChannelSuggestionControllerFactory {
public:
    virtual ~ChannelSuggestionControllerFactory() = default;

    virtual std::shared_ptr<AppProperties> appProperties() const = 0;
    virtual QWidget* containerView() const = 0;
    virtual QWidget* parentViewController() const = 0;
    virtual platform::Property<std::optional<ChannelSuggestion>> channelSuggestion() const = 0;
    virtual platform::Property<QString> channelNameFilterString() const = 0;
    virtual platform::Property<ChannelEditorState> channelEditorState() const = 0;
    // The grid with its model over the application's suggestions; the model's delegate is the
    // given one.
    virtual std::unique_ptr<ChannelSuggestionViewController> makeViewController(
        platform::WeakReference<ChannelSuggestionViewControllerViewModelDelegate> delegate) const = 0;
};

class LVChannelSuggestionControllerFactory : public ChannelSuggestionControllerFactory {
public:
    // Without a resolver, the application's container.
    LVChannelSuggestionControllerFactory(std::shared_ptr<di::Resolver> resolver, QWidget* containerView, QWidget* parentViewController,
                                         platform::Property<std::optional<ChannelSuggestion>> channelSuggestion,
                                         platform::Property<QString> channelNameFilterString,
                                         platform::Property<ChannelEditorState> channelEditorState);

    std::shared_ptr<AppProperties> appProperties() const override;
    QWidget* containerView() const override { return m_containerView; }
    QWidget* parentViewController() const override { return m_parentViewController; }
    platform::Property<std::optional<ChannelSuggestion>> channelSuggestion() const override { return m_channelSuggestion; }
    platform::Property<QString> channelNameFilterString() const override { return m_channelNameFilterString; }
    platform::Property<ChannelEditorState> channelEditorState() const override { return m_channelEditorState; }
    std::unique_ptr<ChannelSuggestionViewController> makeViewController(
        platform::WeakReference<ChannelSuggestionViewControllerViewModelDelegate> delegate) const override;

private:
    std::shared_ptr<di::Resolver> m_resolver;
    QPointer<QWidget> m_containerView;
    QPointer<QWidget> m_parentViewController;
    platform::Property<std::optional<ChannelSuggestion>> m_channelSuggestion;
    platform::Property<QString> m_channelNameFilterString;
    platform::Property<ChannelEditorState> m_channelEditorState;
};

// Puts the suggestion grid into its container in the channel editor, hands a picked suggestion
// to the editor through the shared property and tells its delegate whether the grid has any.
// Main thread only.
class ChannelSuggestionViewControllerCoordinator : public ViewControllerCoordinator,
                                                   public ChannelSuggestionViewControllerViewModelDelegate {
public:
    explicit ChannelSuggestionViewControllerCoordinator(std::shared_ptr<ChannelSuggestionControllerFactory> factory);

    void setDelegate(platform::WeakReference<ChannelSuggestionViewControllerCoordinatorDelegate> delegate)
    {
        m_delegate = std::move(delegate);
    }

    // Makes the grid once; every call places it filling the container again.
    void start() override;

    void channelSuggestionViewModel(const ChannelSuggestion& didSelect) override;
    void channelSuggestionViewModelDidUpdate(bool withEmptyResults) override;

private:
    std::shared_ptr<ChannelSuggestionControllerFactory> m_factory;
    QPointer<QWidget> m_containerView;
    QPointer<QWidget> m_parentViewController;
    platform::Property<std::optional<ChannelSuggestion>> m_channelSuggestion;
    platform::WeakReference<ChannelSuggestionViewControllerCoordinatorDelegate> m_delegate;
};

} // namespace lumivast
