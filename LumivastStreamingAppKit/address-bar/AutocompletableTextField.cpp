#include "LumivastStreamingAppKit/address-bar/AutocompletableTextField.h"

#include <mutex>

namespace lumivast {

namespace {

QAccessibleInterface* accessibleFieldFactory(const QString& className, QObject* object)
{
    if (className != QLatin1String(AutocompletableTextField::staticMetaObject.className()))
        return nullptr;
    auto* field = qobject_cast<AutocompletableTextField*>(object);
    return field ? new AutocompletableTextFieldAccessible(field) : nullptr;
}

} // namespace

AutocompletableTextField::AutocompletableTextField(QWidget* parent) : QLineEdit(parent)
{
    // Factories installed later are asked first, so this one comes before the line edit's own.
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(accessibleFieldFactory); });
}

AutocompletableTextFieldAccessible::AutocompletableTextFieldAccessible(AutocompletableTextField* field)
    : QAccessibleWidget(field, QAccessible::EditableText)
{
}

AutocompletableTextField* AutocompletableTextFieldAccessible::field() const
{
    return static_cast<AutocompletableTextField*>(object());
}

QAccessibleInterface* AutocompletableTextFieldAccessible::suggestionWindowElement() const
{
    AutocompleteWindow* window = field()->suggestionWindow();
    return window ? QAccessible::queryAccessibleInterface(window) : nullptr;
}

int AutocompletableTextFieldAccessible::childCount() const
{
    return QAccessibleWidget::childCount() + (suggestionWindowElement() ? 1 : 0);
}

QAccessibleInterface* AutocompletableTextFieldAccessible::child(int index) const
{
    const int usual = QAccessibleWidget::childCount();
    if (index < usual)
        return QAccessibleWidget::child(index);
    return index == usual ? suggestionWindowElement() : nullptr;
}

int AutocompletableTextFieldAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    const QAccessibleInterface* window = suggestionWindowElement();
    if (child && window && child->object() == window->object())
        return QAccessibleWidget::childCount();
    return QAccessibleWidget::indexOfChild(child);
}

QString AutocompletableTextFieldAccessible::text(QAccessible::Text kind) const
{
    if (kind == QAccessible::Value)
        return field()->text();
    const QString usual = QAccessibleWidget::text(kind);
    if (kind == QAccessible::Name && usual.isEmpty())
        return field()->placeholderText();
    return usual;
}

QAccessible::State AutocompletableTextFieldAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = !field()->isReadOnly();
    state.readOnly = field()->isReadOnly();
    return state;
}

} // namespace lumivast
