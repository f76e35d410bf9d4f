#pragma once

#include "LumivastDIKit/Container.h"
#include "LumivastStreamingAppKit/core/Navigation.h"
#include "LumivastStreamingAppKit/core/observation-center/ObservationCenter.h"
#include "LumivastStreamingAppKit/platform/events/SerialQueue.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace lumivast {

class NavigationService;
// The load progress of the window's page, 0 to 100.
using NavigationProgressObservationCenter = ObservationCenter<NavigationService*, double>;

// The channel through which screens ask a window to go somewhere. Main thread only.
class NavigationService {
public:
    // Takes the window's requests: the one that owns the window's content, which decides what
    // shows each request.
    using NavigationHandler = std::function<void(const Navigation&)>;

    virtual ~NavigationService() = default;

    virtual const std::optional<Navigation>& requestedNavigation() const = 0;
    virtual NavigationProgressObservationCenter& onProgessValueChangeObservationCenter() = 0;

    virtual void requestNavigation(const Navigation& navigation) = 0;
    // A file URL becomes a navigation once the disk has said whether the file is there, which it
    // is asked off the main thread: the request is then made on the main queue, unless another
    // request came meanwhile. Any other URL is requested at once.
    virtual void requestNavigation(const platform::Url& url, bool shouldTranslateItunesURL) = 0;
    // As requestNavigation(url, shouldTranslateItunesURL), but a web address opens in the page
    // the window shows, which keeps its history (Navigation::Site::keepsHistory).
    virtual void requestNavigationKeepingHistory(const platform::Url& url, bool shouldTranslateItunesURL) = 0;
    // Every request from now on goes to the handler, within the request; none drops them. A
    // request made before is requestedNavigation(), which the owner reads as it starts: the
    // window's content may be asked for something before it is built.
    virtual void setNavigationHandler(NavigationHandler handler) = 0;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, NavigationService)

class BaseNavigationService : public NavigationService {
public:
    // Whether a file is there; asked off the main thread.
    using FileCheck = std::function<bool(const QString& path)>;

    // Services are looked up in `resolver` when a URL needs them (local files, the home page).
    // `fileExists` stands for the disk (tests put a slow one there); none is the disk itself.
    explicit BaseNavigationService(std::shared_ptr<di::Resolver> resolver = nullptr, FileCheck fileExists = {});
    ~BaseNavigationService() override;

    const std::optional<Navigation>& requestedNavigation() const override { return m_requestedNavigation; }
    NavigationProgressObservationCenter& onProgessValueChangeObservationCenter() override { return m_progress; }

    void requestNavigation(const Navigation& navigation) override;
    void requestNavigation(const platform::Url& url, bool shouldTranslateItunesURL) override;
    void requestNavigationKeepingHistory(const platform::Url& url, bool shouldTranslateItunesURL) override;
    void setNavigationHandler(NavigationHandler handler) override { m_handler = std::move(handler); }

private:
    void requestResolved(const platform::Url& url, bool shouldTranslateItunesURL, bool fileExists);

    std::shared_ptr<di::Resolver> m_resolver;
    FileCheck m_fileExists;
    NavigationProgressObservationCenter m_progress;
    std::optional<Navigation> m_requestedNavigation;
    NavigationHandler m_handler;
    // Counts the requests, so that a file's answer coming after a later request is dropped.
    quint64 m_requests = 0;
    platform::SerialQueue m_fileChecks;
    // The answers look here to learn whether the service is still there.
    std::shared_ptr<BaseNavigationService*> m_self;
};

} // namespace lumivast
