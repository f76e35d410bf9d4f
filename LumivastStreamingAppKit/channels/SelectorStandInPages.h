#pragma once

#include "LumivastStreamingAppKit/channels/ToolbarItemProvider.h"
#include "LumivastStreamingAppKit/core/SavedMediaItem.h"
#include "LumivastStreamingAppKit/core/ViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/discovery/MediaDetailControllerCoordinator.h"
#include "LumivastStreamingAppKit/platform/WeakReference.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QAbstractButton;

namespace lumivast {

class RouterProtocol;

namespace tavrin {
class MediaItem;
class TavrinClient;
} // namespace tavrin

// A page of the channel selector whose content is still to come: its title over an empty area,
// and the toolbar buttons the page has.
class SelectorTitledPage : public QWidget, public ToolbarItemProvider {
    Q_OBJECT
public:
    SelectorTitledPage(const QString& title, QList<QAbstractButton*> items, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    QList<QAbstractButton*> items() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    QList<QPointer<QAbstractButton>> m_items;
};

// What the user items page is asked to show.
class UserItemsContext {
public:
    enum class Kind { mediaDetail, normal, allRecentHistory };
    static UserItemsContext normal() { return {Kind::normal, std::nullopt}; }
    static UserItemsContext mediaDetail(SavedMediaItem item) { return {Kind::mediaDetail, std::move(item)}; }
    static UserItemsContext allRecentHistory() { return {Kind::allRecentHistory, std::nullopt}; }

    Kind kind() const { return m_kind; }
    const std::optional<SavedMediaItem>& item() const { return m_item; }

private:
    UserItemsContext(Kind kind, std::optional<SavedMediaItem> item) : m_kind(kind), m_item(std::move(item)) {}
    Kind m_kind;
    std::optional<SavedMediaItem> m_item;
};

// What the user items page asks of the selector's page container: to close the selector once
// it opened a site or a title.
class UserItemsViewControllerCoordinatorDelegate : public platform::WeaklyReferenced<UserItemsViewControllerCoordinatorDelegate> {
public:
    virtual ~UserItemsViewControllerCoordinatorDelegate() = default;
    virtual void dismissChannelSelector() = 0;
};

// The selector's user items page (saved media and recents). For now the page is its title
// only; it keeps what it was asked to show.
class UserItemsViewControllerCoordinator : public ViewControllerCoordinator {
public:
    explicit UserItemsViewControllerCoordinator(std::shared_ptr<RouterProtocol> router);

    void setDelegate(platform::WeakReference<UserItemsViewControllerCoordinatorDelegate> delegate) { m_delegate = std::move(delegate); }
    const UserItemsContext& userItemsContext() const { return m_context; }

    // Makes the page once and adds it to the router's page container.
    void start() override;
    void show(const UserItemsContext& context) { m_context = context; }

private:
    std::shared_ptr<RouterProtocol> m_router;
    UserItemsContext m_context = UserItemsContext::normal();
    platform::WeakReference<UserItemsViewControllerCoordinatorDelegate> m_delegate;
};

} // namespace lumivast
