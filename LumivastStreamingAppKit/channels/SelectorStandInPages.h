#pragma once

#include "LumivastStreamingAppKit/channels/ToolbarItemProvider.h"
#include "LumivastStreamingAppKit/core/ViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/platform/WeakReference.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class QAbstractButton;

namespace lumivast {

class MediaItem;
class RouterProtocol;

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

// What the discovery page asks of the selector's page container: to close the selector once a
// title was opened for watching.
class TavrinControllerCoordinatorDelegate : public platform::WeaklyReferenced<TavrinControllerCoordinatorDelegate> {
public:
    virtual ~TavrinControllerCoordinatorDelegate() = default;
    virtual void dismissChannelSelector() = 0;
};

// The selector's discovery page. For now the page is its title and its (disabled) filter
// button; it makes no discovery client and asks the network nothing.
class TavrinViewControllerCoordinator : public ViewControllerCoordinator {
public:
    explicit TavrinViewControllerCoordinator(std::shared_ptr<RouterProtocol> router);

    void setDelegate(platform::WeakReference<TavrinControllerCoordinatorDelegate> delegate) { m_delegate = std::move(delegate); }

    void start() override;
    // The detail of a title over the page; none yet.
    void showMediaDetail(const MediaItem&) {}

private:
    std::shared_ptr<RouterProtocol> m_router;
    platform::WeakReference<TavrinControllerCoordinatorDelegate> m_delegate;
};

} // namespace lumivast
