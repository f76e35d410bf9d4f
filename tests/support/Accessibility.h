#pragma once

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace lumivast::test {

// One node of a screen's accessibility tree, as a screen reader reads it through Qt.
struct AccessibleNode {
    QAccessibleInterface* interface = nullptr;
    QObject* object = nullptr;
    QString name;
    QString description;
    QAccessible::Role role = QAccessible::NoRole;
    QAccessible::State state;
    QStringList actions;
    int depth = 0;

    // For a failure message: what the node is and where a developer finds it.
    QString label() const
    {
        QString what = object ? QString::fromLatin1(object->metaObject()->className()) : QStringLiteral("(no object)");
        if (object && !object->objectName().isEmpty())
            what += QLatin1Char('#') + object->objectName();
        what += QStringLiteral(" role 0x%1").arg(int(role), 0, 16);
        if (!name.isEmpty())
            what += QStringLiteral(" name \"%1\"").arg(name);
        if (!description.isEmpty())
            what += QStringLiteral(" description \"%1\"").arg(description.left(60));
        return what;
    }
};

inline AccessibleNode accessibleNode(QAccessibleInterface* interface, int depth)
{
    AccessibleNode node;
    node.interface = interface;
    node.object = interface->object();
    node.name = interface->text(QAccessible::Name);
    node.description = interface->text(QAccessible::Description);
    node.role = interface->role();
    node.state = interface->state();
    node.depth = depth;
    if (QAccessibleActionInterface* actions = interface->actionInterface())
        node.actions = actions->actionNames();
    return node;
}

// Every node a screen reader can reach from `root`: depth first, leaving out what does not show
// (an invisible node and everything under it).
inline QList<AccessibleNode> accessibleNodes(QObject* root)
{
    QList<AccessibleNode> nodes;
    QSet<QAccessibleInterface*> seen;
    const std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* interface, int depth) {
        if (!interface || !interface->isValid() || seen.contains(interface) || depth > 64)
            return;
        seen.insert(interface);
        AccessibleNode node = accessibleNode(interface, depth);
        if (node.state.invisible)
            return;
        nodes.append(node);
        const int count = interface->childCount();
        for (int i = 0; i < count; ++i)
            walk(interface->child(i), depth + 1);
    };
    walk(QAccessible::queryAccessibleInterface(root), 0);
    return nodes;
}

// Roles of things a user acts on.
inline bool isControlRole(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton: case QAccessible::CheckBox: case QAccessible::RadioButton:
    case QAccessible::ComboBox: case QAccessible::Slider: case QAccessible::SpinBox: case QAccessible::Dial:
    case QAccessible::EditableText: case QAccessible::PageTab: case QAccessible::ListItem: case QAccessible::TreeItem:
    case QAccessible::Cell: case QAccessible::MenuItem: case QAccessible::ButtonMenu: case QAccessible::ButtonDropDown:
    case QAccessible::ButtonDropGrid: case QAccessible::Link: case QAccessible::HotkeyField:
        return true;
    default:
        return false;
    }
}

// Roles that say nothing of what a control is: a container, a picture, a plain text.
inline bool saysNothingOfAControl(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::NoRole: case QAccessible::Client: case QAccessible::Grouping: case QAccessible::Pane:
    case QAccessible::Window: case QAccessible::Graphic: case QAccessible::StaticText: case QAccessible::Separator:
    case QAccessible::Border: case QAccessible::Whitespace: case QAccessible::ToolBar:
    case QAccessible::LayeredPane: case QAccessible::Grip: case QAccessible::Canvas: case QAccessible::Section:
        return true;
    default:
        return false;
    }
}

// A control a user can reach: it takes the keyboard, or it is of a role a user acts on. Scroll
// bars the keyboard never reaches are left out: the keys scroll what they belong to.
inline bool isReachableControl(const AccessibleNode& node)
{
    if (node.role == QAccessible::ScrollBar && !node.state.focusable)
        return false;
    return node.state.focusable || isControlRole(node.role);
}

// Whether a screen reader can act on the control: an action to press, a value to set, or text
// to type into.
inline bool offersAnAction(const AccessibleNode& node)
{
    if (!node.actions.isEmpty())
        return true;
    if (node.interface->valueInterface())
        return true;
    return node.role == QAccessible::EditableText && node.interface->editableTextInterface();
}

struct AccessibilityFaults {
    QStringList withoutName;
    QStringList unfitRole;
    QStringList withoutAction;
    int controls = 0;

    bool none() const { return withoutName.isEmpty() && unfitRole.isEmpty() && withoutAction.isEmpty(); }
    QString report() const
    {
        QStringList lines;
        for (const QString& fault : withoutName)
            lines << QStringLiteral("no name: ") + fault;
        for (const QString& fault : unfitRole)
            lines << QStringLiteral("a role that says nothing: ") + fault;
        for (const QString& fault : withoutAction)
            lines << QStringLiteral("no action: ") + fault;
        return lines.join(QLatin1Char('\n'));
    }
};

// What stops a screen reader's user on the screen under `root`: a control without a name, one
// whose role says nothing of what it is, one that offers nothing to do. A window, a sheet and a
// dialog must have a name too.
inline AccessibilityFaults accessibilityFaults(QObject* root)
{
    AccessibilityFaults faults;
    for (const AccessibleNode& node : accessibleNodes(root)) {
        const bool window = node.role == QAccessible::Window || node.role == QAccessible::Dialog;
        if (window && node.depth == 0 && node.name.trimmed().isEmpty())
            faults.withoutName << node.label();
        if (!isReachableControl(node))
            continue;
        ++faults.controls;
        if (node.name.trimmed().isEmpty())
            faults.withoutName << node.label();
        // A text the keyboard can reach to read or select (a message's label, a read-only text
        // view) is read by its name: it is no control to act on.
        if (node.role == QAccessible::StaticText && !node.name.trimmed().isEmpty())
            continue;
        if (saysNothingOfAControl(node.role))
            faults.unfitRole << node.label();
        // A disabled control offers nothing until it is enabled; its name counts all the same.
        else if (!node.state.disabled && !offersAnAction(node))
            faults.withoutAction << node.label();
    }
    return faults;
}

// The first node under `root` with this name (and role, when given).
inline std::optional<AccessibleNode> findAccessible(QObject* root, const QString& name,
                                                    std::optional<QAccessible::Role> role = std::nullopt)
{
    for (const AccessibleNode& node : accessibleNodes(root)) {
        if (node.name == name && (!role || node.role == *role))
            return node;
    }
    return std::nullopt;
}

// Does what a screen reader's "press" (or the control's first action) does.
inline bool pressAccessible(const AccessibleNode& node)
{
    QAccessibleActionInterface* actions = node.interface->actionInterface();
    if (!actions || actions->actionNames().isEmpty())
        return false;
    const QStringList names = actions->actionNames();
    const QString press = names.contains(QAccessibleActionInterface::pressAction())
                              ? QAccessibleActionInterface::pressAction()
                              : names.first();
    actions->doAction(press);
    return true;
}

} // namespace lumivast::test
