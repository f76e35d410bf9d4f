#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace lumivast::platform {

// One button of a touch bar: what it shows, what it does, whether it can be pressed.
struct TouchBarItem {
    QString identifier;
    // A system template name ("NSTouchBarGoBackTemplate") or an image asset of the bundle.
    QString imageName;
    std::function<void()> action;
    bool isEnabled = true;
};

// What a window's touch bar would show. No desktop here draws one: the model is kept so that
// what a window offers there stays the same, and can be read (tests, an accessory panel).
struct TouchBar {
    // The system's large fixed space between groups.
    static inline const QString fixedSpaceLargeIdentifier = QStringLiteral("NSTouchBarItemIdentifierFixedSpaceLarge");

    QStringList defaultItemIdentifiers;
    // The items made for the identifiers the window knows, in the order of the identifiers;
    // spaces have none.
    QList<TouchBarItem> items;

    const TouchBarItem* item(const QString& identifier) const
    {
        for (const TouchBarItem& item : items) {
            if (item.identifier == identifier)
                return &item;
        }
        return nullptr;
    }
};

} // namespace lumivast::platform
