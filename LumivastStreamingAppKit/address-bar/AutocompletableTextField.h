#pragma once

#include "LumivastStreamingAppKit/address-bar/AutocompleteWindow.h"

#include <QAccessibleWidget>
#include <QLineEdit>
#include <QPointer>

namespace lumivast {

// A text field that has a results window shown under it. While the window is set, the
// field's accessible element lists the window's element as its last child, so a screen reader
// that sits in the field can reach the results.
class AutocompletableTextField : public QLineEdit, public Autocompletable {
    Q_OBJECT
public:
    explicit AutocompletableTextField(QWidget* parent = nullptr);

    void setSuggestionWindow(AutocompleteWindow* window) override { m_suggestionWindow = window; }
    AutocompleteWindow* suggestionWindow() const { return m_suggestionWindow; }

private:
    QPointer<AutocompleteWindow> m_suggestionWindow;
};

// The field's accessible element: an editable text with the field's text as its value and its
// placeholder as its name when it has no accessible name; its children are the usual ones,
// followed by the suggestion window's element while one is set.
class AutocompletableTextFieldAccessible : public QAccessibleWidget,
                                           public QAccessibleTextInterface,
                                           public QAccessibleEditableTextInterface {
public:
    explicit AutocompletableTextFieldAccessible(AutocompletableTextField* field);

    void* interface_cast(QAccessible::InterfaceType type) override;

    // What a screen reader reads and types, as in any line edit.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QString text(QAccessible::Text kind) const override;
    QAccessible::State state() const override;

private:
    AutocompletableTextField* field() const;
    QAccessibleInterface* suggestionWindowElement() const;
};

} // namespace lumivast
