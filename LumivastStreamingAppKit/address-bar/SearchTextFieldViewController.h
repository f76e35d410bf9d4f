#pragma once

#include "LumivastStreamingAppKit/address-bar/AutocompletableTextField.h"
#include "LumivastStreamingAppKit/core/Storyboardable.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace lumivast {

namespace tavrin {
class TavrinClient;
}

class AutocompleteViewModel;
class AutocompleteWindowController;

// The film search field: a capsule (a white 1-point border, corners of half its height) around
// a clear text field with the white placeholder "Search for movies or copy URL". It makes one
// results window controller and one view model for the field, once, and keeps them; as the
// user types, the results window opens under the field. While it shows, the field's Escape
// closes it (the keyboard stays in the field) and its arrows, Return and Enter go to the
// results (AutocompleteViewController::handleKey()). Main thread only.
class SearchTextFieldViewController : public QWidget, public Storyboardable<SearchTextFieldViewController> {
    Q_OBJECT
public:
    static constexpr int fieldHeight = 32;
    // On a wide page the capsule keeps to the middle.
    static constexpr int maximumFieldWidth = 520;
    using ClientMaker = std::function<std::shared_ptr<tavrin::TavrinClient>()>;

    // The view model's catalogue client comes from `makeClient` (the standard client when none).
    explicit SearchTextFieldViewController(QWidget* parent = nullptr, ClientMaker makeClient = {});
    ~SearchTextFieldViewController() override;

    QWidget* searchTextFieldContainerView() const { return m_searchTextFieldContainerView; }
    AutocompletableTextField* searchTextField() const { return m_searchTextField; }
    AutocompleteWindowController* autocompleteWindowController() const { return m_autocompleteWindowController.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void viewDidLoad(const ClientMaker& makeClient);
    bool handleResultsKey(int key);

    QWidget* m_searchTextFieldContainerView;
    AutocompletableTextField* m_searchTextField;
    std::unique_ptr<AutocompleteWindowController> m_autocompleteWindowController;
};

} // namespace lumivast
