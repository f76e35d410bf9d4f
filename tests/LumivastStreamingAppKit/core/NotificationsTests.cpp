/*
 * Checks the notifications the app sends through the notification center: their names, what each
 * carries in its user info, and how a receiver reads them back. Typed notifications are turned
 * into a generic one with a name, a sender and a map of values, and the readers do the reverse.
 * The readers are strict: another name, an absent key or a value of another type yields nothing
 * instead of a default.
 */
#include "LumivastStreamingAppKit/core/Notifications.h"

#include <gtest/gtest.h>

#include <QWidget>

using namespace lumivast;
using platform::Notification;
using platform::NotificationCenter;

namespace {

TEST(NotificationNames, haveTheirDocumentedTexts)
{
    const std::vector<std::pair<QString, QString>> names = {
        {NotificationName::pauseAllVideos(), "PauseAllVideos"},
        {NotificationName::storeChange(), "StoreChangeNotification"},
        {NotificationName::webContentLoaded(), "WebContentLoaded"},
        {NotificationName::webContentFailedToLoad(), "WebContentFailedToLoad"},
        {NotificationName::updateTouchBar(), "UpdateTouchBar"},
        {NotificationName::webViewVideoStatus(), "WebViewVideoStatus"},
        {NotificationName::browserViewState(), "BrowserViewState"},
        {NotificationName::savePipFrame(), "savePipFrame"},
        {NotificationName::siteServiceChange(), "SiteServiceChange"},
        {NotificationName::siteServiceHistoryChange(), "SiteServiceHistoryChange"},
        {NotificationName::pipServiceChange(), "PIPServiceChange"},
        {NotificationName::contentSettingChange(), "ContentSettingChange"},
    };
    for (const auto& [name, text] : names)
        EXPECT_EQ(name, text);
    // Compares addresses, not texts: both calls must return a reference to the same string object.
    EXPECT_EQ(&NotificationName::storeChange(), &NotificationName::storeChange());
}

TEST(BrowserViewStateNotification, postsWithTheSenderAndReadsBack)
{
    QWidget window;
    // Declared before the token, so the list the observer writes to outlives it.
    std::vector<Notification> received;
    const auto token = NotificationCenter::defaultCenter().addObserver(
        "BrowserViewState", &window, [&](const Notification& n) { received.push_back(n); },
        NotificationCenter::Delivery::synchronous);

    // The window is both the sender here and the object the observer was registered for, so the
    // notification passes the observer's filter.
    BrowserViewStateNotification(BrowserViewState::watch).post(&window);

    ASSERT_EQ(received.size(), 1u) << "delivered synchronously";
    const Notification& n = received.front();
    EXPECT_EQ(n.name, "BrowserViewState");
    EXPECT_EQ(n.object, &window);
    EXPECT_EQ(n.userInfo.size(), 1);
    // The stored type is checked on its own because reading the value would also convert a plain
    // integer to the enum.
    EXPECT_EQ(n.userInfo.value("viewState").metaType(), QMetaType::fromType<BrowserViewState>());
    EXPECT_EQ(n.userInfo.value("viewState").value<BrowserViewState>(), BrowserViewState::watch);

    const auto read = BrowserViewStateNotification::fromNotification(n);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->viewState, BrowserViewState::watch);
}

TEST(BrowserViewStateNotification, readsNothingFromOtherNotifications)
{
    const QVariant state = QVariant::fromValue(BrowserViewState::browseVideoPlaying);
    // The first case has a good view state under the wrong name; the others have the right name
    // and a payload that is absent, under another key or of another type. The integer 2 is refused
    // even though it could be converted to an enum value.
    const std::vector<std::pair<const char*, Notification>> cases = {
        {"another name, with a view state", {"WebContentLoaded", nullptr, {{"viewState", state}}}},
        {"no user info", {"BrowserViewState", nullptr, {}}},
        {"another key", {"BrowserViewState", nullptr, {{"state", state}}}},
        {"an integer", {"BrowserViewState", nullptr, {{"viewState", 2}}}},
        {"a text", {"BrowserViewState", nullptr, {{"viewState", QString("watch")}}}},
    };
    for (const auto& [what, notification] : cases) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(BrowserViewStateNotification::fromNotification(notification));
    }
    // The same state under the right name and key is read, so the refusals above are not caused by
    // the state itself.
    const auto read = BrowserViewStateNotification::fromNotification({"BrowserViewState", nullptr, {{"viewState", state}}});
    ASSERT_TRUE(read);
    EXPECT_EQ(read->viewState, BrowserViewState::browseVideoPlaying);
}

TEST(WebContentLoadedNotification, notificationHasNoObjectAndEmptyUserInfo)
{
    const Notification n = WebContentLoadedNotification().notification();
    EXPECT_EQ(n.name, "WebContentLoaded");
    EXPECT_EQ(n.object, nullptr);
    EXPECT_TRUE(n.userInfo.isEmpty());
}

TEST(WebViewVideoStatusNotification, carriesThePausedBooleanItself)
{
    // Only the address matters: the sender is an untyped pointer, so a plain integer can play the
    // page.
    const int page = 0;
    std::optional<Notification> seen;
    // Registered with a null object, this observer hears the notification although it is posted
    // with a sender.
    const auto token = NotificationCenter::defaultCenter().addObserver(
        "WebViewVideoStatus", nullptr, [&](const Notification& n) { seen = n; });

    WebViewVideoStatusNotification(true).post(&page);

    ASSERT_TRUE(seen) << "main-queue observers are called at once on the main thread";
    EXPECT_EQ(seen->object, &page);
    // Converting with toBool would also accept a number or a text, so the type is checked first.
    EXPECT_EQ(seen->userInfo.value("paused").metaType(), QMetaType::fromType<bool>());
    EXPECT_EQ(seen->userInfo.value("paused").toBool(), true);
    EXPECT_EQ(WebViewVideoStatusNotification(false).notification().userInfo.value("paused"), QVariant(false));
}

TEST(WebContentFailedToLoadNotification, readsTheMessageAndARetryThatRuns)
{
    int retries = 0;
    // The retry action counts through a reference to the local variable, which stays valid because
    // the notification does not outlive the test.
    const Notification n = WebContentFailedToLoadNotification("No connection", [&] { ++retries; }).notification();
    EXPECT_EQ(n.name, "WebContentFailedToLoad");
    EXPECT_EQ(n.userInfo.value("errorMessage"), QVariant(QString("No connection")));

    const auto info = webContentFailedToLoadInfo(n);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->errorMessage, "No connection");
    // Calls the action after its trip through the user info map; the count of 1 shows that it is
    // still the one passed in, and that building and reading the notification did not run it.
    info->retry();
    EXPECT_EQ(retries, 1);
}

TEST(WebContentFailedToLoadNotification, readsNothingWithoutBothValues)
{
    const QVariant message = QString("No connection");
    // A retry action that can be called, so that the cases using it fail for their other value or
    // their name alone.
    const QVariant retry = QVariant::fromValue(RetryAction{[] {}});
    // Both values must be present and of the exact type: 404 is refused though it could be turned
    // into text. An empty action has the right type but nothing to call, so it is refused as well
    // and a reader is not handed a retry that cannot run.
    const std::vector<std::pair<const char*, Notification>> cases = {
        {"lacks retry", {"WebContentFailedToLoad", nullptr, {{"errorMessage", message}}}},
        {"lacks errorMessage", {"WebContentFailedToLoad", nullptr, {{"retry", retry}}}},
        {"another name", {"WebContentLoaded", nullptr, {{"errorMessage", message}, {"retry", retry}}}},
        {"message of another type", {"WebContentFailedToLoad", nullptr, {{"errorMessage", 404}, {"retry", retry}}}},
        {"retry of another type", {"WebContentFailedToLoad", nullptr, {{"errorMessage", message}, {"retry", true}}}},
        {"empty retry action",
         {"WebContentFailedToLoad", nullptr, {{"errorMessage", message}, {"retry", QVariant::fromValue(RetryAction{})}}}},
    };
    for (const auto& [what, notification] : cases) {
        // Adds the case's description to a failure message, since the check itself is the same
        // line for each case.
        SCOPED_TRACE(what);
        EXPECT_FALSE(webContentFailedToLoadInfo(notification));
    }
}

} // namespace
