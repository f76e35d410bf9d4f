#pragma once

#include "LumivastStreamingAppKit/channels/IconPickerViewController.h"
#include "LumivastStreamingAppKit/channels/IconPickerViewControllerViewModel.h"
#include "LumivastStreamingAppKit/core/ViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"

#include <QPointer>

#include <memory>

namespace lumivast {

class FavIconDownloadService;

namespace di {
class Resolver;
}

// What the one who opened the icon picker hears back: a pick comes first, then the end (which
// Cancel sends alone).
class IconPickerControllerCoordinatorDelegate : public platform::WeaklyReferenced<IconPickerControllerCoordinatorDelegate> {
public:
    virtual ~IconPickerControllerCoordinatorDelegate() = default;
    virtual void iconPickerCoordinatorDidFinish() = 0;
    virtual void iconPickerCoordinatorDidSelect(const QImage& image) = 0;
};

class IconPickerControllerFactory {
public:
    virtual ~IconPickerControllerFactory() = default;
    // The screen in whose window the sheet opens.
    virtual QWidget* rootViewController() const = 0;
    virtual const platform::Url& iconUrl() const = 0;
    virtual std::shared_ptr<FavIconDownloadService> favIconDownloadService() const = 0;
    virtual std::shared_ptr<IconPickerViewControllerViewModel> makeViewModel() const = 0;
};

class LVIconPickerControllerFactory : public IconPickerControllerFactory {
public:
    // Without a resolver, the application's container.
    LVIconPickerControllerFactory(QWidget* rootViewController, platform::Url iconUrl, std::shared_ptr<di::Resolver> resolver = nullptr);

    QWidget* rootViewController() const override { return m_rootViewController; }
    const platform::Url& iconUrl() const override { return m_iconUrl; }
    std::shared_ptr<FavIconDownloadService> favIconDownloadService() const override;
    std::shared_ptr<IconPickerViewControllerViewModel> makeViewModel() const override;

private:
    QPointer<QWidget> m_rootViewController;
    platform::Url m_iconUrl;
    std::shared_ptr<di::Resolver> m_resolver;
};

// Shows the icon picker as a sheet over the window of its root view controller, made once; a
// pick or Cancel dismisses it and tells the delegate. Main thread only.
class IconPickerViewControllerCoordinator : public ViewControllerCoordinator, public IconPickerControllerViewModelDelegate {
public:
    explicit IconPickerViewControllerCoordinator(std::shared_ptr<IconPickerControllerFactory> factory);
    ~IconPickerViewControllerCoordinator() override;

    void setDelegate(platform::WeakReference<IconPickerControllerCoordinatorDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::shared_ptr<IconPickerControllerFactory>& factory() const { return m_factory; }
    IconPickerViewController* iconPickerViewController() const { return qobject_cast<IconPickerViewController*>(viewController()); }

    void start() override;

    void iconPickerViewModelDidCancel() override;
    void iconPickerViewModelDidSelect(const QImage& image) override;

private:
    std::shared_ptr<IconPickerControllerFactory> m_factory;
    QPointer<QWidget> m_rootViewController;
    platform::WeakReference<IconPickerControllerCoordinatorDelegate> m_delegate;
};

} // namespace lumivast
