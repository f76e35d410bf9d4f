#pragma once

#include <QPointer>
#include <QWidget>

namespace lumivast {

class AutocompleteWindow;

// A control that offers a suggestion window to accessibility: while one is set, assistive
// technology finds the window among the control's children.
class Autocompletable {
public:
    virtual ~Autocompletable() = default;
    // The window shown for the control, or none once it closed.
    virtual void setSuggestionWindow(AutocompleteWindow* window) = 0;
};

// The borderless window of search results under a search field. It must never take the
// keyboard: the user keeps typing in the field while it shows. A popup would grab keyboard and
// mouse, so it is a frameless tool window that does not accept focus and shows without being
// activated. Its size is 460 x 700 until its controller places it, as tall as its results
// within that.
class AutocompleteWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize defaultSize{460, 700};

    explicit AutocompleteWindow(QWidget* parent = nullptr);

    // The control told of the window while it shows (a widget that is an Autocompletable); none
    // while hidden.
    QWidget* parentElement() const { return m_parentElement; }
    void setParentElement(QWidget* element) { m_parentElement = element; }

protected:
    // A window system that gives the window the keyboard all the same: its keys go on to the
    // control, as if typed there.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<QWidget> m_parentElement;
};

} // namespace lumivast
