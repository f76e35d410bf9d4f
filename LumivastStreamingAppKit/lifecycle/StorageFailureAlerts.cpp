#include "LumivastStreamingAppKit/lifecycle/StorageFailureAlerts.h"

#include "LumivastStreamingAppKit/platform/StorageFailure.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace lumivast {

StorageFailureAlerts::StorageFailureAlerts(WindowProvider currentWindow, platform::NotificationCenter& center)
    : m_currentWindow(std::move(currentWindow))
{
    m_observation = center.addObserver(platform::StorageFailure::notificationName(), nullptr,
                                       [this](const platform::Notification& notification) { handle(notification); });
}

StorageFailureAlerts::~StorageFailureAlerts()
{
    m_observation.reset();
    for (const QPointer<QMessageBox>& box : std::as_const(m_alerts))
        delete box.data();
}

QMessageBox* StorageFailureAlerts::alert(const QString& store) const
{
    return m_alerts.value(store).data();
}

void StorageFailureAlerts::handle(const platform::Notification& notification)
{
    const QString store = notification.userInfo.value(QStringLiteral("store")).toString();
    const QString message = notification.userInfo.value(QStringLiteral("message")).toString();
    if (notification.userInfo.value(QStringLiteral("cleared")).toBool()) {
        m_shown.remove(store);
        if (QMessageBox* box = m_alerts.take(store).data())
            box->close();
        return;
    }
    if (message.isEmpty() || m_shown.value(store) == message)
        return;
    m_shown.insert(store, message);

    QMessageBox* box = m_alerts.value(store).data();
    if (!box) {
        QWidget* window = m_currentWindow ? m_currentWindow() : nullptr;
        box = new QMessageBox(window);
        box->setObjectName(QStringLiteral("storageFailureAlert"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        // The window stays usable: the user goes on working while the store tries again.
        box->setWindowModality(Qt::NonModal);
        box->setIcon(QMessageBox::Warning);
        // Messages carry file names and the engine's words: never markup.
        box->setTextFormat(Qt::PlainText);
        QPushButton* ok = box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box->setDefaultButton(ok);
        box->setEscapeButton(ok);
        m_alerts.insert(store, box);
    }
    box->setWindowTitle(store);
    box->setText(store);
    box->setInformativeText(message);
    box->show();
    box->raise();
}

} // namespace lumivast
