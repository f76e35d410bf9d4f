#pragma once

#include "LumivastStreamingAppKit/platform/desktop/SharingServices.h"

#include <QList>
#include <QStringList>

#include <memory>
#include <optional>

namespace lumivast::test {

// Offers the services added to it, in that order, for any items. Each records what it was
// asked to share in `performed` ("<name>: <address> <address>") and accepts.
class RecordingSharingServices : public platform::SharingServices {
public:
    // Described as the desktop's services are, unless a description is given.
    void add(const QString& name, const QString& title, const std::optional<QString>& description = std::nullopt)
    {
        auto record = [log = m_log, name](const QList<platform::Url>& items) {
            QStringList addresses;
            for (const platform::Url& item : items)
                addresses << item.absoluteString();
            log->append(name + ": " + addresses.join(' '));
            return true;
        };
        services.append(description ? platform::ShareService(name, title, QIcon(), *description, record)
                                    : platform::ShareService(name, title, QIcon(), record));
    }

    QList<platform::ShareService> sharingServicesForItems(const QList<platform::Url>& items) const override
    {
        return items.isEmpty() ? QList<platform::ShareService>() : services;
    }
    std::optional<platform::ShareService> sharingServiceNamed(const QString& name) const override
    {
        for (const platform::ShareService& service : services) {
            if (service.name() == name)
                return service;
        }
        return std::nullopt;
    }

    const QStringList& performed() const { return *m_log; }

    QList<platform::ShareService> services;

private:
    std::shared_ptr<QStringList> m_log = std::make_shared<QStringList>();
};

} // namespace lumivast::test
