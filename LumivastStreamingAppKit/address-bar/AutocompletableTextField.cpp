/*
 * Gives screen readers access to a line edit and to the results window attached to it.
 * Constructing a field makes sure a factory is registered with Qt, which asks it for an accessible
 * element when one is needed. That element keeps no copy of the text, cursor or window: its
 * answers are read from the field at each call. Edits made through it end in replaceText, which
 * works through the line edit itself. The window counts as one extra child behind the usual ones,
 * and childCount, child and indexOfChild have to agree on that place.
 */
#include "LumivastStreamingAppKit/address-bar/AutocompletableTextField.h"

#include <mutex>

namespace lumivast {

namespace {

QAccessibleInterface* accessibleFieldFactory(const QString& className, QObject* object)
{
    // Qt asks again with the name of each superclass, so an exact match also serves subclasses.
    // Null passes the question on to the next factory.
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
    // The flag is shared by all fields, so the factory is registered once, however many fields are
    // made.
    std::call_once(installed, [] { QAccessible::installFactory(accessibleFieldFactory); });
}

AutocompletableTextFieldAccessible::AutocompletableTextFieldAccessible(AutocompletableTextField* field)
    : QAccessibleWidget(field, QAccessible::EditableText)
{
}

AutocompletableTextField* AutocompletableTextFieldAccessible::field() const
{
    // The cast needs no check at run time because the constructor accepts only this field type.
    return static_cast<AutocompletableTextField*>(object());
}

QAccessibleInterface* AutocompletableTextFieldAccessible::suggestionWindowElement() const
{
    AutocompleteWindow* window = field()->suggestionWindow();
    // Null when no window is set, and also after the window is destroyed, since the field holds it
    // in a QPointer.
    return window ? QAccessible::queryAccessibleInterface(window) : nullptr;
}

int AutocompletableTextFieldAccessible::childCount() const
{
    return QAccessibleWidget::childCount() + (suggestionWindowElement() ? 1 : 0);
}

QAccessibleInterface* AutocompletableTextFieldAccessible::child(int index) const
{
    // With two usual children, indexes 0 and 1 go to the base class, 2 gives the window and 3
    // gives null.
    const int usual = QAccessibleWidget::childCount();
    if (index < usual)
        return QAccessibleWidget::child(index);
    return index == usual ? suggestionWindowElement() : nullptr;
}

int AutocompletableTextFieldAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    const QAccessibleInterface* window = suggestionWindowElement();
    // Compares the widgets behind the interfaces, so a different interface object for the same
    // window still matches.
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

void* AutocompletableTextFieldAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // Each base of this class has its own address, so the pointer must be cast to the requested
    // interface before it becomes void*; Qt casts it back to exactly that type.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

void AutocompletableTextFieldAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || !field()->hasSelectedText())
        return;
    *startOffset = field()->selectionStart();
    *endOffset = field()->selectionEnd();
}

int AutocompletableTextFieldAccessible::selectionCount() const
{
    return field()->hasSelectedText() ? 1 : 0;
}

void AutocompletableTextFieldAccessible::addSelection(int startOffset, int endOffset)
{
    // A line edit has a single selection, so adding one replaces what was selected.
    setSelection(0, startOffset, endOffset);
}

void AutocompletableTextFieldAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        field()->deselect();
}

void AutocompletableTextFieldAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    // The line edit wants a start and a length: offsets 2 and 5 become start 2, length 3.
    if (selectionIndex == 0)
        field()->setSelection(startOffset, endOffset - startOffset);
}

int AutocompletableTextFieldAccessible::cursorPosition() const
{
    return field()->cursorPosition();
}

void AutocompletableTextFieldAccessible::setCursorPosition(int position)
{
    field()->setCursorPosition(position);
}

QString AutocompletableTextFieldAccessible::text(int startOffset, int endOffset) const
{
    return field()->text().mid(startOffset, endOffset - startOffset);
}

int AutocompletableTextFieldAccessible::characterCount() const
{
    return int(field()->text().size());
}

QRect AutocompletableTextFieldAccessible::characterRect(int offset) const
{
    const QString shown = field()->text();
    const QFontMetrics metrics = field()->fontMetrics();
    const QRect inside = field()->contentsRect();
    const int x = inside.left() + metrics.horizontalAdvance(shown.left(offset));
    const QRect local(x, inside.top(), metrics.horizontalAdvance(shown.mid(offset, 1)), inside.height());
    return QRect(field()->mapToGlobal(local.topLeft()), local.size());
}

int AutocompletableTextFieldAccessible::offsetAtPoint(const QPoint& point) const
{
    return field()->cursorPositionAt(field()->mapFromGlobal(point));
}

void AutocompletableTextFieldAccessible::scrollToSubstring(int startIndex, int /*endIndex*/)
{
    // Moving the cursor makes the line edit scroll to it; this also drops a selection.
    field()->setCursorPosition(startIndex);
}

QString AutocompletableTextFieldAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    // The text has no formatting of its own, so the whole of it is reported as one run without
    // attributes.
    Q_UNUSED(offset);
    return {};
}

void AutocompletableTextFieldAccessible::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, QString());
}

void AutocompletableTextFieldAccessible::insertText(int offset, const QString& text)
{
    // An empty range selects nothing and only puts the cursor at the offset, so no character is
    // replaced.
    replaceText(offset, offset, text);
}

void AutocompletableTextFieldAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    // As typed: through the field's own editing, so textEdited reaches the suggestions.
    AutocompletableTextField* edited = field();
    // Read-only stops the user's typing but not a call to insert, so it has to be checked here.
    if (edited->isReadOnly())
        return;
    // insert replaces the selection: for "abcdef", offsets 2 and 5 with "X" give "abXf".
    edited->setSelection(startOffset, endOffset - startOffset);
    edited->insert(text);
}

QAccessible::State AutocompletableTextFieldAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = !field()->isReadOnly();
    state.readOnly = field()->isReadOnly();
    return state;
}

} // namespace lumivast
