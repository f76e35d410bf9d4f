#pragma once

#include <QString>
#include <QVariantMap>

namespace lumivast::platform {

// What a store posts on the default notification centre when it could not keep what the user
// did (a full disk, a read-only folder, a file another program holds locked), so that the window
// can say so. The store keeps the work in memory and tries again; the window shows a problem
// once until it clears, and forgets it when the store posts that the problem is over.
struct StorageFailure {
    // userInfo: "store" (which store: its file name), "message" (what the user is told), and
    // "cleared" true once a later write of that store succeeded.
    static const QString& notificationName()
    {
        static const QString name = QStringLiteral("StorageFailureNotification");
        return name;
    }
    static QVariantMap userInfo(const QString& store, const QString& message, bool cleared = false)
    {
        return {{QStringLiteral("store"), store}, {QStringLiteral("message"), message},
                {QStringLiteral("cleared"), cleared}};
    }
};

} // namespace lumivast::platform
