/*
 * Builds menu actions and their icons, separators, shortcuts and submenus. Facts a QAction has no
 * field for, its image name and the submenu it owns, travel as dynamic properties on the action
 * itself. Items start out in unique_ptr and pass to the menu in addMenuItems, while an owned
 * submenu is released from its unique_ptr and deleted together with its action.
 */
#include "LumivastStreamingAppKit/platform/MenuItems.h"

#include "LumivastStreamingAppKit/platform/Bundle.h"

#include <QPointer>

namespace lumivast::platform {

namespace {

constexpr char kImageNameProperty[] = "imageName";
constexpr char kOwnedSubmenuProperty[] = "lumivastOwnedSubmenu";

} // namespace

QIcon imageAsset(const QString& name)
{
    if (name.isEmpty())
        return {};
    // PNG is tried before SVG, so a name present in both formats gives the PNG.
    for (const QString& extension : {QStringLiteral("png"), QStringLiteral("svg")}) {
        if (const std::optional<QString> path = Bundle::main().pathForResource(name, extension, QStringLiteral("images")))
            return QIcon(*path);
    }
    return {};
}

void setImageAsset(QAction& action, const QString& name, const QString& themeFallback)
{
    QIcon icon = imageAsset(name);
    if (icon.isNull() && !themeFallback.isEmpty())
        icon = QIcon::fromTheme(themeFallback);
    action.setIcon(icon);
    // The name is stored even when the icon came from the theme or was not found, so
    // imageAssetName tells what was asked for, not what is shown.
    action.setProperty(kImageNameProperty, name);
}

QString imageAssetName(const QAction& action)
{
    return action.property(kImageNameProperty).toString();
}

QKeySequence commandKeyEquivalent(const QString& key)
{
    return QKeySequence(QStringLiteral("Ctrl+") + key);
}

void setOwnedSubmenu(QAction& action, std::unique_ptr<QMenu> menu)
{
    // The QPointer reads as null if the old submenu was deleted elsewhere, which prevents a second
    // delete here.
    if (QMenu* previous = action.property(kOwnedSubmenuProperty).value<QPointer<QMenu>>()) {
        action.setMenu(nullptr);
        delete previous;
    }
    QMenu* submenu = menu.release();
    // Once attached, a Qt menu's title is its entry's text; its own name is kept here.
    if (submenu && submenu->objectName().isEmpty())
        submenu->setObjectName(submenu->title());
    action.setMenu(submenu);
    action.setProperty(kOwnedSubmenuProperty, QVariant::fromValue(QPointer<QMenu>(submenu)));
    if (submenu) {
        // The submenu as context: a submenu deleted first ends the connection.
        QObject::connect(&action, &QObject::destroyed, submenu, [submenu] { delete submenu; });
    }
}

std::unique_ptr<QAction> makeSeparatorItem()
{
    auto separator = std::make_unique<QAction>();
    separator->setSeparator(true);
    return separator;
}

// A single ampersand marks a mnemonic in Qt: "Cut & Paste" must become "Cut && Paste" to show as
// written.
QString literalMenuText(const QString& title)
{
    QString text = title;
    return text.replace(u'&', QStringLiteral("&&"));
}

std::unique_ptr<QAction> makeMenuItem(const QString& title, MenuItemHandler handler)
{
    auto item = std::make_unique<QAction>(title);
    if (handler) {
        QAction* action = item.get();
        // With the action as context the connection ends with it, so the handler is not called
        // with a deleted item.
        QObject::connect(action, &QAction::triggered, action, [action, handler = std::move(handler)] { handler(action); });
    }
    return item;
}

void addMenuItems(QMenu& menu, MenuItems items)
{
    for (std::unique_ptr<QAction>& item : items) {
        // QMenu::addAction does not take ownership; the parent set here is what deletes the item
        // with the menu. Entries must not be null.
        item->setParent(&menu);
        menu.addAction(item.release());
    }
}

} // namespace lumivast::platform
