/*
 * Builds and edits Qt menu entries: icons from the application package, submenus that are deleted
 * with their entry, "&" shortcut letters and click handlers. What must be remembered about an
 * entry is stored on the QAction itself as dynamic properties. New actions start without a parent
 * and get one when addMenuItems() hands them to a menu. assignMnemonics() works on finished menus,
 * and titles from data must go through literalMenuText() before it.
 */
#include "LumivastStreamingAppKit/platform/keys/MenuItems.h"

#include "LumivastStreamingAppKit/platform/process/Bundle.h"

#include <QPointer>
#include <QSet>

namespace lumivast::platform {

namespace {

constexpr char kImageNameProperty[] = "imageName";
constexpr char kOwnedSubmenuProperty[] = "lumivastOwnedSubmenu";

} // namespace

QIcon imageAsset(const QString& name)
{
    if (name.isEmpty())
        return {};
    // The order decides: a PNG wins over an SVG of the same name.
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
    // Recorded even when the theme icon or no icon was set, so imageAssetName() gives the name
    // asked for.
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
    // The QPointer reads as null when the earlier submenu was already deleted elsewhere, so it is
    // not deleted twice.
    if (QMenu* previous = action.property(kOwnedSubmenuProperty).value<QPointer<QMenu>>()) {
        action.setMenu(nullptr);
        delete previous;
    }
    // From here the destroyed connection below owns the submenu. A null menu is accepted and
    // leaves the action without a submenu.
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

QString literalMenuText(const QString& title)
{
    QString text = title;
    // "R&D" becomes "R&&D", which a menu shows as "R&D".
    return text.replace(u'&', QStringLiteral("&&"));
}

namespace {

// The index of the character a lone "&" marks; -1 without one.
qsizetype mnemonicIndex(const QString& text)
{
    // Stops one short of the end, so a trailing "&" marks nothing. In "A&&B&C" the pair at 1 and 2
    // is skipped and the "&" at 4 gives 5.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] == u'&') {
            ++i;
            continue;
        }
        return i + 1;
    }
    return -1;
}

// Where "&" may go in the text: before a letter or digit that no "&" escapes or marks, word
// starts first, each with the character it would mark.
QList<std::pair<qsizetype, QChar>> mnemonicCandidates(const QString& text)
{
    QList<std::pair<qsizetype, QChar>> wordStarts;
    QList<std::pair<qsizetype, QChar>> others;
    bool atWordStart = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            ++i; // "&&": a literal "&", which is no letter
            atWordStart = false;
            continue;
        }
        const QChar character = text[i];
        if (character.isLetterOrNumber())
            (atWordStart ? wordStarts : others).append({i, character.toLower()});
        atWordStart = !character.isLetterOrNumber();
    }
    // For "Save As" the order is S and A at 0 and 5, then a, v, e and s at 1, 2, 3 and 6.
    return wordStarts + others;
}

} // namespace

QString withoutMnemonic(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Steps onto the character after the "&" and appends it unexamined, so the second "&" of a
        // pair survives: "Q&&A &Now" gives "Q&A Now".
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        else if (text[i] == u'&')
            continue;
        shown.append(text[i]);
    }
    return shown;
}

std::optional<QChar> mnemonicOf(const QString& text)
{
    const qsizetype index = mnemonicIndex(text);
    // An "&" before a space or a sign has an index but no letter to reserve.
    if (index < 0 || !text[index].isLetterOrNumber())
        return std::nullopt;
    return text[index].toLower();
}

void assignMnemonics(QMenu& menu)
{
    const QList<QAction*> entries = menu.actions();
    QSet<QChar> taken;
    // Letters already marked are collected first, so an early entry cannot take the letter of a
    // later one.
    for (const QAction* entry : entries) {
        if (const std::optional<QChar> letter = mnemonicOf(entry->text()))
            taken.insert(*letter);
    }
    for (QAction* entry : entries) {
        // The recursive call starts its own set: letters must differ within one menu, not between
        // a menu and its submenus.
        if (QMenu* submenu = entry->menu())
            assignMnemonics(*submenu);
        if (entry->isSeparator() || mnemonicIndex(entry->text()) >= 0)
            continue;
        const QString text = entry->text();
        for (const auto& [index, letter] : mnemonicCandidates(text)) {
            if (taken.contains(letter))
                continue;
            taken.insert(letter);
            // With "Save" and "Save As", the first becomes "&Save"; S is then taken, so the second
            // becomes "Save &As".
            entry->setText(text.left(index) + u'&' + text.mid(index));
            break;
        }
    }
}

std::unique_ptr<QAction> makeMenuItem(const QString& title, MenuItemHandler handler)
{
    auto item = std::make_unique<QAction>(title);
    if (handler) {
        QAction* action = item.get();
        // The action is sender and context, so the captured pointer is valid whenever the handler
        // starts.
        QObject::connect(action, &QAction::triggered, action, [action, handler = std::move(handler)] { handler(action); });
    }
    return item;
}

void addMenuItems(QMenu& menu, MenuItems items)
{
    for (std::unique_ptr<QAction>& item : items) {
        // QMenu::addAction() does not take ownership of an existing action, so the parent is set
        // before the pointer is released. Entries must not be null.
        item->setParent(&menu);
        menu.addAction(item.release());
    }
}

} // namespace lumivast::platform
