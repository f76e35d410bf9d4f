#pragma once

#include "LumivastStreamingAppKit/platform/events/NotificationCenter.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QMessageBox;
class QWidget;

namespace lumivast {

// Shows, over the program's current window, what a store posts as a StorageFailure: the store's
// name as the title and its message, in a box that leaves the window usable. A problem is shown
// once: the same message of the same store again changes nothing until the store says it is
// over, which closes the box. Stores that meet one problem (files of one folder that cannot be
// written) share one box, titled with all their names, which closes once the last of them is
// over. Main thread only.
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
    // Takes the store out of the box of the message it was shown with: the box closes when no
    // store is left in it, else its title names those that are.
    void leave(const QString& store);
    void retitle(const QString& message);

    WindowProvider m_currentWindow;
    // The message last shown per store, until the store says the problem is over.
    QHash<QString, QString> m_shown;
    // Per message, the stores that met it in the order they did, and its box while open.
    QHash<QString, QStringList> m_stores;
    QHash<QString, QPointer<QMessageBox>> m_alerts;
    platform::NotificationToken m_observation;
};

} // namespace lumivast
