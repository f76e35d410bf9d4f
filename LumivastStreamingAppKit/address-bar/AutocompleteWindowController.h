#pragma once

#include "LumivastStreamingAppKit/address-bar/AutocompleteResultsPresenter.h"
#include "LumivastStreamingAppKit/address-bar/AutocompleteWindow.h"
#include "LumivastStreamingAppKit/core/Storyboardable.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowController.h"

#include <QPointer>
#include <QRect>

#include <memory>

namespace lumivast {

class AutocompleteViewController;
class AutocompleteViewModel;

// Where the results window goes, in global Qt coordinates (y grows downwards): as wide as
// `resultsWidth`, its height kept, centred on the field and its top `gap` below the field's
// bottom edge. `field` is the field's rectangle in global coordinates.
inline constexpr int autocompleteWindowWidth = 460;
inline constexpr int autocompleteWindowGap = 14;
QRect autocompleteWindowGeometry(const QRect& field, int height, int resultsWidth = autocompleteWindowWidth,
                                 int gap = autocompleteWindowGap);

// How tall the results window opens: `preferred`, or less so that it ends `margin` above the
// bottom of the field's window (`fieldWindow`, global), but never less than `minimum` (one row
// of titles with the status line). `field` is the field's rectangle in global coordinates.
inline constexpr int autocompleteWindowMinimumHeight = 250;
inline constexpr int autocompleteWindowBottomMargin = 12;
int autocompleteWindowHeight(const QRect& field, const QRect& fieldWindow, int preferred,
                             int minimum = autocompleteWindowMinimumHeight, int gap = autocompleteWindowGap,
                             int margin = autocompleteWindowBottomMargin);

// What a mouse press does to the results window while it shows.
enum class AutocompletePressPlace {
    resultsWindow, // the results window itself
    fieldWindow,   // the window that holds the field
    otherWindow,   // any other window of the program
};
struct AutocompletePressOutcome {
    bool closes = false;
    // The press goes no further: the control under it never sees it.
    bool swallowed = false;
    friend bool operator==(const AutocompletePressOutcome&, const AutocompletePressOutcome&) = default;
};
// A press in the field's window away from the field closes the results while the user is
// typing (the field has the focus) and then does nothing else; when the field is not being
// edited, such a press leaves the results open. A press in the field keeps them open and
// moves the caret. Any other window closes them and still gets its press.
AutocompletePressOutcome autocompletePressOutcome(AutocompletePressPlace place, bool hitsField, bool fieldIsEditing);

// Shows the results window under a search field, as tall as its results, and closes it. While it shows, an
// application-wide press monitor and a watch on the field's window losing activation close
// it (see autocompletePressOutcome()). The window comes from the "Autocomplete" storyboard
// with an AutocompleteViewController as its content. Main thread only.
class AutocompleteWindowController : public platform::WindowController,
                                     public AutocompleteResultsPresenter,
                                     public Storyboardable<AutocompleteWindowController> {
public:
    AutocompleteWindowController();
    ~AutocompleteWindowController() override;

    const std::shared_ptr<AutocompleteViewModel>& viewModel() const { return m_viewModel; }
    // Held strongly. The controller becomes the view model's results presenter, and the
    // window's content takes the view model and binds to it.
    void setViewModel(std::shared_ptr<AutocompleteViewModel> viewModel);

    AutocompleteWindow* autocompleteWindow() const { return qobject_cast<AutocompleteWindow*>(window()); }
    AutocompleteViewController* autocompleteViewController() const;

    // Shows the results window under the field, above the field's window and transient for it,
    // tells the field of the window when the field is an Autocompletable, and starts watching
    // presses and the field's window. A repeated call first stops the earlier watches. Nothing
    // when the field is in no window.
    void begin(QWidget* field) override;
    // Hides the window, forgets the field and stops both watches; harmless when hidden.
    void cancelSuggestions() override;

    bool isMonitoringPresses() const { return m_localMouseDownEventMonitor != nullptr; }
    bool isObservingFocusLoss() const { return m_lostFocusObserver != nullptr; }

protected:
    QWidget* makeWindow() override;
    void windowDidLoad() override;

private:
    class PressMonitor;
    class FocusLossObserver;

    void handOverViewModel();
    void stopWatching();
    void place(QWidget* field);

    std::shared_ptr<AutocompleteViewModel> m_viewModel;
    // The field the results show under, while they show.
    QPointer<QWidget> m_field;
    std::unique_ptr<PressMonitor> m_localMouseDownEventMonitor;
    std::unique_ptr<FocusLossObserver> m_lostFocusObserver;
};

} // namespace lumivast
