#pragma once

#include "LumivastStreamingAppKit/core/BrowserViewState.h"
#include "LumivastStreamingAppKit/platform/events/NotificationCenter.h"

#include <QString>
#include <QVariantMap>

#include <concepts>
#include <functional>
#include <optional>

namespace lumivast {

// The notification names of the application, each made once on first use.
namespace NotificationName {

const QString& pauseAllVideos();         // "PauseAllVideos"
const QString& storeChange();            // "StoreChangeNotification"
const QString& webContentLoaded();       // "WebContentLoaded"
const QString& webContentFailedToLoad(); // "WebContentFailedToLoad"
const QString& updateTouchBar();         // "UpdateTouchBar"
const QString& webViewVideoStatus();     // "WebViewVideoStatus"
const QString& browserViewState();       // "BrowserViewState"
const QString& savePipFrame();           // "savePipFrame"

// Posted by the services with themselves as object.
const QString& siteServiceChange();        // "SiteServiceChange"
const QString& siteServiceHistoryChange(); // "SiteServiceHistoryChange"
const QString& pipServiceChange();         // "PIPServiceChange"
const QString& contentSettingChange();     // "ContentSettingChange"

} // namespace NotificationName

// An action without arguments or result, as a user-info value (Qt 6 stores any copyable type
// in a QVariant without a declaration).
struct RetryAction {
    std::function<void()> run;
};

// A payload record: a static name and its payload as a user-info dictionary.
template <class Payload>
concept NotificationPayload = requires(const Payload& payload) {
    { Payload::notificationName() } -> std::convertible_to<QString>;
    { payload.dictionary() } -> std::convertible_to<QVariantMap>;
};

// What every payload record offers; `Payload` derives from it.
template <class Payload>
class NotificationProtocol {
public:
    // Named `notificationName`, no object, the dictionary as user info.
    platform::Notification notification() const
    {
        return platform::Notification{Payload::notificationName(), nullptr, payload().dictionary()};
    }

    // Posts on the default centre with `sender` as object.
    void post(const void* sender = nullptr) const
    {
        platform::NotificationCenter::defaultCenter().post(Payload::notificationName(), sender,
                                                           payload().dictionary());
    }

private:
    const Payload& payload() const
    {
        static_assert(NotificationPayload<Payload>);
        return static_cast<const Payload&>(*this);
    }
};

struct BrowserViewStateNotification : NotificationProtocol<BrowserViewStateNotification> {
    explicit BrowserViewStateNotification(BrowserViewState state) : viewState(state) {}

    // The view state of a "BrowserViewState" notification whose "viewState" holds one.
    static std::optional<BrowserViewStateNotification> fromNotification(const platform::Notification& notification);

    static const QString& notificationName() { return NotificationName::browserViewState(); }
    QVariantMap dictionary() const;

    BrowserViewState viewState;
};

struct WebContentLoadedNotification : NotificationProtocol<WebContentLoadedNotification> {
    static const QString& notificationName() { return NotificationName::webContentLoaded(); }
    QVariantMap dictionary() const { return {}; }
};

struct WebViewVideoStatusNotification : NotificationProtocol<WebViewVideoStatusNotification> {
    explicit WebViewVideoStatusNotification(bool isPaused) : paused(isPaused) {}

    static const QString& notificationName() { return NotificationName::webViewVideoStatus(); }
    QVariantMap dictionary() const;

    bool paused;
};

struct WebContentFailedToLoadNotification : NotificationProtocol<WebContentFailedToLoadNotification> {
    WebContentFailedToLoadNotification(QString message, std::function<void()> retryAction)
        : errorMessage(std::move(message)), retry(std::move(retryAction))
    {
    }

    static const QString& notificationName() { return NotificationName::webContentFailedToLoad(); }
    // "retry" holds a RetryAction.
    QVariantMap dictionary() const;

    QString errorMessage;
    std::function<void()> retry;
};

// The error message and retry action of a "WebContentFailedToLoad" notification holding a text
// under "errorMessage" and a callable action under "retry"; none otherwise.
std::optional<WebContentFailedToLoadNotification> webContentFailedToLoadInfo(const platform::Notification& notification);

} // namespace lumivast
