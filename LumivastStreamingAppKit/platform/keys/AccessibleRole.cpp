/*
 * Has Qt's accessibility layer report a role chosen by the program instead of the widget class's
 * own. The role is kept as a dynamic property on the widget; a factory registered once reads it
 * whenever Qt asks for an interface and builds one with that role. Buttons get an interface that
 * also answers for name, checked state and pressing, and their toggles are announced. A separate
 * helper gathers label texts for use as a name.
 */
#include "LumivastStreamingAppKit/platform/keys/AccessibleRole.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QLabel>

#include <mutex>

namespace lumivast::platform {

namespace {

const char* const roleProperty = "lumivastAccessibleRole";

class RoleButtonAccessible : public QAccessibleWidget {
public:
    RoleButtonAccessible(QAbstractButton* button, QAccessible::Role role) : QAccessibleWidget(button, role) {}

    QString text(QAccessible::Text kind) const override
    {
        const QString own = QAccessibleWidget::text(kind);
        // Only an empty name falls back to the button's text, stripped of mnemonic marks: "&Live"
        // is read as "Live".
        if (kind != QAccessible::Name || !own.isEmpty())
            return own;
        return QString(button()->text()).remove(QLatin1Char('&')).trimmed();
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = button()->isCheckable();
        state.checked = button()->isChecked();
        // A page tab is announced by its selection, so the checked state is mirrored there.
        if (role() == QAccessible::PageTab) {
            state.selectable = true;
            state.selected = button()->isChecked();
        }
        return state;
    }

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString& actionName) override
    {
        if (actionName == pressAction() && button()->isEnabled())
            button()->click();
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(object()); }
};

QAccessibleInterface* roleFactory(const QString& /*className*/, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    const QVariant role = widget ? widget->property(roleProperty) : QVariant();
    // Qt asks about objects of every kind; null lets it go on to its other factories.
    if (!role.isValid())
        return nullptr;
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return new RoleButtonAccessible(button, QAccessible::Role(role.toInt()));
    return new QAccessibleWidget(widget, QAccessible::Role(role.toInt()));
}

} // namespace

void setAccessibleRole(QWidget& widget, QAccessible::Role role)
{
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(roleFactory); });
    // Set before the query below, which may itself create the interface: the factory then finds
    // the new role already.
    widget.setProperty(roleProperty, int(role));
    // An interface Qt made before (a name or text set told it of the widget) keeps its role: it
    // goes, and the next question makes one with this role.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&widget); made && made->role() != role)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    if (auto* button = qobject_cast<QAbstractButton*>(&widget)) {
        QObject::connect(button, &QAbstractButton::toggled, button, [button] {
            // These flags name the states that changed, not their values, so both are set on
            // unchecking too; the values come from state().
            QAccessible::State changed;
            changed.checked = true;
            changed.selected = true;
            QAccessibleStateChangeEvent event(button, changed);
            QAccessible::updateAccessibility(&event);
        });
    }
}

QString textOfLabels(const QWidget& widget)
{
    QStringList said;
    // Labels at any depth count. "News", an empty one and "21:00" give "News, 21:00".
    for (const QLabel* label : widget.findChildren<QLabel*>()) {
        const QString shown = label->text().trimmed();
        if (label->isVisibleTo(&widget) && !shown.isEmpty() && label->textFormat() != Qt::RichText)
            said << shown;
    }
    return said.join(QStringLiteral(", "));
}

} // namespace lumivast::platform
