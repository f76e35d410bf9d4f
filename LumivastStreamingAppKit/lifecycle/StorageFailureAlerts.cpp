/*
 * Turns storage failure notifications into message boxes, one for each distinct message text.
 * handle() takes the store out of the box it was in through leave(), then adds it to the box of
 * the same message or makes a new one. Three hashes must change together: store to message,
 * message to stores, and message to box. A box the user dismisses leaves the first two untouched,
 * so that problem stays quiet until the store clears it or reports another message.
 */
#include "LumivastStreamingAppKit/lifecycle/StorageFailureAlerts.h"

#include "LumivastStreamingAppKit/platform/storage/StorageFailure.h"
#include "LumivastStreamingAppKit/widgets/StorageMessageBox.h"

#include <QMessageBox>
#include <QPushButton>

namespace lumivast {

namespace {

// "Settings", "Settings and Visit history", "A, B and C".
QString namesOf(const QStringList& stores)
{
    // value(0) gives an empty string for an empty list, so last() below is reached only with two
    // names or more.
    if (stores.size() < 2)
        return stores.value(0);
    return stores.mid(0, stores.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + stores.last();
}

} // namespace

StorageFailureAlerts::StorageFailureAlerts(WindowProvider currentWindow, platform::NotificationCenter& center)
    : m_currentWindow(std::move(currentWindow))
{
    m_observation = center.addObserver(platform::StorageFailure::notificationName(), nullptr,
                                       [this](const platform::Notification& notification) { handle(notification); });
}

StorageFailureAlerts::~StorageFailureAlerts()
{
    // The observer's lambda captures this, so the observation ends before the boxes and the hashes
    // go.
    m_observation.reset();
    for (const QPointer<QMessageBox>& box : std::as_const(m_alerts))
        delete box.data();
}

QMessageBox* StorageFailureAlerts::alert(const QString& store) const
{
    const auto shown = m_shown.constFind(store);
    return shown == m_shown.cend() ? nullptr : m_alerts.value(*shown).data();
}

void StorageFailureAlerts::leave(const QString& store)
{
    const auto shown = m_shown.constFind(store);
    if (shown == m_shown.cend())
        return;
    // The message is copied because the iterator points into m_shown and the erase below ends it.
    const QString message = *shown;
    m_shown.erase(shown);
    QStringList& stores = m_stores[message];
    stores.removeAll(store);
    if (!stores.isEmpty()) {
        retitle(message);
        return;
    }
    m_stores.remove(message);
    // The box is taken out of the hash before it closes, so nothing finds it there while its
    // closing runs.
    if (QMessageBox* box = m_alerts.take(message).data())
        box->close();
}

void StorageFailureAlerts::retitle(const QString& message)
{
    QMessageBox* box = m_alerts.value(message).data();
    if (!box)
        return;
    const QString names = namesOf(m_stores.value(message));
    box->setWindowTitle(names);
    box->setText(names);
}

void StorageFailureAlerts::handle(const platform::Notification& notification)
{
    const QString store = notification.userInfo.value(QStringLiteral("store")).toString();
    const QString message = notification.userInfo.value(QStringLiteral("message")).toString();
    if (notification.userInfo.value(QStringLiteral("cleared")).toBool()) {
        leave(store);
        return;
    }
    if (message.isEmpty() || m_shown.value(store) == message)
        return;
    // A store is in one box at a time: when its message changes from one text to another, it
    // leaves the old box before it joins the new one.
    leave(store);
    m_shown.insert(store, message);
    QStringList& stores = m_stores[message];
    stores.append(store);
    // Another store meeting a problem already shown joins its box: dismissed or not, the problem
    // is the same and is not shown again.
    if (stores.size() > 1) {
        // When the shared box was dismissed, retitle() finds none and nothing appears.
        retitle(message);
        return;
    }

    QWidget* window = m_currentWindow ? m_currentWindow() : nullptr;
    QMessageBox* box = makeStorageMessageBox(window, store, message);
    box->setObjectName(QStringLiteral("storageFailureAlert"));
    // The window stays usable: the user goes on working while the store tries again.
    box->setWindowModality(Qt::NonModal);
    QPushButton* ok = box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box->setDefaultButton(ok);
    box->setEscapeButton(ok);
    m_alerts.insert(message, box);
    box->show();
    box->raise();
}

} // namespace lumivast
