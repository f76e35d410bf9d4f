/*
 * Application notification names, and the conversion of payload records to and from user-info
 * dictionaries. A record's dictionary() writes each value under one of the key constants below,
 * and post() or notification() in the header sends the result out. A receiver goes the other way:
 * fromNotification() and webContentFailedToLoadInfo() compare the name, then take the values out
 * through exactValue(). Both directions share the keys and the stored types, so a change on one
 * side must be made on the other.
 */
#include "LumivastStreamingAppKit/core/Notifications.h"

namespace lumivast {

namespace NotificationName {

// A function-local static is built at the first call, so a name is ready even for code that runs
// during the start-up of another source file, and the returned reference stays valid afterwards.
#define LUMIVAST_NOTIFICATION_NAME(function, text)  \
    const QString& function()                       \
    {                                               \
        static const QString name = QStringLiteral(text); \
        return name;                                \
    }

LUMIVAST_NOTIFICATION_NAME(pauseAllVideos, "PauseAllVideos")
LUMIVAST_NOTIFICATION_NAME(storeChange, "StoreChangeNotification")
LUMIVAST_NOTIFICATION_NAME(webContentLoaded, "WebContentLoaded")
LUMIVAST_NOTIFICATION_NAME(webContentFailedToLoad, "WebContentFailedToLoad")
LUMIVAST_NOTIFICATION_NAME(updateTouchBar, "UpdateTouchBar")
LUMIVAST_NOTIFICATION_NAME(webViewVideoStatus, "WebViewVideoStatus")
LUMIVAST_NOTIFICATION_NAME(browserViewState, "BrowserViewState")
LUMIVAST_NOTIFICATION_NAME(savePipFrame, "savePipFrame")
LUMIVAST_NOTIFICATION_NAME(siteServiceChange, "SiteServiceChange")
LUMIVAST_NOTIFICATION_NAME(siteServiceHistoryChange, "SiteServiceHistoryChange")
LUMIVAST_NOTIFICATION_NAME(pipServiceChange, "PIPServiceChange")
LUMIVAST_NOTIFICATION_NAME(contentSettingChange, "ContentSettingChange")

#undef LUMIVAST_NOTIFICATION_NAME

} // namespace NotificationName

namespace {

const QString kViewStateKey = QStringLiteral("viewState");
const QString kPausedKey = QStringLiteral("paused");
const QString kErrorMessageKey = QStringLiteral("errorMessage");
const QString kRetryKey = QStringLiteral("retry");

// Only the value itself counts: QVariant would otherwise convert an int or a text.
template <class T>
std::optional<T> exactValue(const QVariantMap& map, const QString& key)
{
    const auto it = map.constFind(key);
    // A number 404 under "errorMessage" therefore gives nothing, not the text "404".
    if (it == map.constEnd() || it->metaType() != QMetaType::fromType<T>())
        return std::nullopt;
    return it->value<T>();
}

} // namespace

std::optional<BrowserViewStateNotification>
BrowserViewStateNotification::fromNotification(const platform::Notification& notification)
{
    // The name is compared first, because another notification may carry a value under the same
    // key.
    if (notification.name != notificationName())
        return std::nullopt;
    const std::optional<BrowserViewState> state = exactValue<BrowserViewState>(notification.userInfo, kViewStateKey);
    if (!state)
        return std::nullopt;
    return BrowserViewStateNotification(*state);
}

QVariantMap BrowserViewStateNotification::dictionary() const
{
    // The value goes in under its own type, which exactValue() asks for; stored as a plain number
    // it would not be read back.
    return {{kViewStateKey, QVariant::fromValue(viewState)}};
}

QVariantMap WebViewVideoStatusNotification::dictionary() const
{
    return {{kPausedKey, QVariant::fromValue(paused)}};
}

QVariantMap WebContentFailedToLoadNotification::dictionary() const
{
    // The function is wrapped in RetryAction because the reader looks for exactly that type. An
    // empty retry is written too, but webContentFailedToLoadInfo() then rejects the notification.
    return {{kErrorMessageKey, QVariant::fromValue(errorMessage)}, {kRetryKey, QVariant::fromValue(RetryAction{retry})}};
}

std::optional<WebContentFailedToLoadNotification> webContentFailedToLoadInfo(const platform::Notification& notification)
{
    if (notification.name != NotificationName::webContentFailedToLoad())
        return std::nullopt;
    // An empty message is accepted, since only its type is checked.
    const std::optional<QString> message = exactValue<QString>(notification.userInfo, kErrorMessageKey);
    const std::optional<RetryAction> retry = exactValue<RetryAction>(notification.userInfo, kRetryKey);
    // An empty action would throw when called.
    if (!message || !retry || !retry->run)
        return std::nullopt;
    return WebContentFailedToLoadNotification(*message, retry->run);
}

} // namespace lumivast
