#pragma once

#include "LumivastStreamingAppKit/platform/events/NotificationCenter.h"

#include <QString>

namespace lumivast::test {

// Counts, as they are posted, the notifications of one name from one sender.
struct PostedNotifications {
    PostedNotifications(const QString& name, const void* sender)
        : token(platform::NotificationCenter::defaultCenter().addObserver(
              name, sender, [this](const platform::Notification&) { ++count; },
              platform::NotificationCenter::Delivery::synchronous))
    {
    }
    // The observer holds this very object.
    PostedNotifications(const PostedNotifications&) = delete;
    PostedNotifications& operator=(const PostedNotifications&) = delete;

    int count = 0;
    platform::NotificationToken token;
};

} // namespace lumivast::test
