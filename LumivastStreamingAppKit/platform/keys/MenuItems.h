#pragma once

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace lumivast::platform {

// What a menu entry carries on Qt:
// - its identifier text is the action's object name;
// - its represented object is the action's data, read back only as the type it was stored as;
// - its image is an image asset of the application package, and the action remembers the
//   asset's name under the property "imageName";
// - a key equivalent with Command is the same key with Control.

// New menu entries handed to a caller, who owns them (a menu takes them as children).
using MenuItems = std::vector<std::unique_ptr<QAction>>;
// What choosing an entry runs (the entry's target and action); it gets the entry.
using MenuItemHandler = std::function<void(QAction* item)>;

template <class T>
void setRepresentedObject(QAction& action, T value)
{
    action.setData(QVariant::fromValue(std::make_shared<const T>(std::move(value))));
}

// None when the action holds no object or one of another type.
template <class T>
const T* representedObject(const QAction* action)
{
    if (!action)
        return nullptr;
    const QVariant data = action->data();
    if (data.metaType() != QMetaType::fromType<std::shared_ptr<const T>>())
        return nullptr;
    // The action's data keeps the object alive as long as the action does.
    return data.value<std::shared_ptr<const T>>().get();
}

// "images/<name>.png" (or ".svg") of the package; a null icon when there is none.
QIcon imageAsset(const QString& name);
// Sets the asset as the action's icon (or the theme icon `themeFallback` when the package has
// no such picture) and records the name.
void setImageAsset(QAction& action, const QString& name, const QString& themeFallback = {});
QString imageAssetName(const QAction& action);

// "Ctrl+<key>".
QKeySequence commandKeyEquivalent(const QString& key);

// Makes the menu the action's submenu and has it deleted with the action (QAction does not
// own its menu); a submenu it had before is deleted now. An attached menu shows the entry's
// text as its title, so the menu's own title is kept as its object name (unless it has one).
void setOwnedSubmenu(QAction& action, std::unique_ptr<QMenu> menu);

// A menu entry that is a separator.
std::unique_ptr<QAction> makeSeparatorItem();

// The text that makes a menu entry or a button show `title` as it is: each "&" doubled, so that
// none marks a shortcut letter (and vanishes) - for titles that come from data, not from us.
QString literalMenuText(const QString& title);

// A menu's text as the user reads it: "&&" shows as "&", and the "&" that marks the shortcut
// letter (the mnemonic) goes.
QString withoutMnemonic(const QString& text);
// The letter or digit a lone "&" marks, lower-cased; none without one.
std::optional<QChar> mnemonicOf(const QString& text);
// Gives every entry of the menu and of its submenus that has none a mnemonic no other entry of
// its menu has: the first free letter or digit that starts a word of its text, else any free
// one; an entry whose letters are all taken stays without. Mnemonics already there are kept,
// and a text's literal "&" must be doubled (literalMenuText()). Alt with the letter then picks
// the entry while its menu is open, as desktop menus do.
void assignMnemonics(QMenu& menu);

// A new entry with the title; choosing it runs the handler with the entry (nothing without one).
std::unique_ptr<QAction> makeMenuItem(const QString& title, MenuItemHandler handler = {});

// Adds the entries to the menu, which becomes their owner.
void addMenuItems(QMenu& menu, MenuItems items);

} // namespace lumivast::platform
