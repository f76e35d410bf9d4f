#pragma once

#include "LumivastStreamingAppKit/platform/NotificationCenter.h"

#include <QHash>
#include <QPointer>
#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

namespace lumivast {

// Shows, over the program's current window, what a store posts as a StorageFailure: the store's
// name as the title and its message, in a box that leaves the window usable. A problem is shown
// once: the same message of the same store again changes nothing until the store says it is
// over, which closes the box. Main thread only.
class StorageFailureAlerts {
public:
    using WindowProvider = std::function<QWidget*()>;

    explicit StorageFailureAlerts(WindowProvider currentWindow,
                                  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter());
    ~StorageFailureAlerts();
    StorageFailureAlerts(const StorageFailureAlerts&) = delete;
    StorageFailureAlerts& operator=(const StorageFailureAlerts&) = delete;

    // The box shown for the store, if one is open.
    QMessageBox* alert(const QString& store) const;

private:
    void handle(const platform::Notification& notification);

    WindowProvider m_currentWindow;
    // The message last shown per store, until the store says the problem is over.
    QHash<QString, QString> m_shown;
    QHash<QString, QPointer<QMessageBox>> m_alerts;
    platform::NotificationToken m_observation;
};

} // namespace lumivast
