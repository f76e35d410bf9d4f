#pragma once

#include "LumivastStreamingAppKit/address-bar/AutoSuggestionCellViewModel.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"

#include <QColor>
#include <QWidget>

#include <memory>

namespace lumivast {

// The base of the suggestion list's row widgets: it keeps the row's view model and paints the
// highlight the view model's flag asks for (the row the keys chose), and a fainter one while
// the pointer is over it. The pointer only shows where a click would go: it chooses nothing,
// so a list that opens under a resting pointer leaves the typed text alone. Main thread only.
class AutoSuggestionItem : public QWidget {
    Q_OBJECT
public:
    // The background of a highlighted row; otherwise the row is clear.
    static QColor highlightColor();

    const std::shared_ptr<AutoSuggestionCellViewModel>& viewModel() const { return m_viewModel; }
    // The row shows a view model of its own kind; another one, or none, is kept and changes
    // nothing on screen. Either way the row stops following the view model it had: a reused
    // row never paints the highlight of a row it showed before.
    void setViewModel(std::shared_ptr<AutoSuggestionCellViewModel> viewModel);

    // Whether the row paints its highlight now.
    bool isHighlightShown() const { return m_highlightShown; }
    // Whether the row paints the pointer's highlight now.
    bool isHoverShown() const { return m_hovered && !m_highlightShown; }

signals:
    // A screen reader's press on the row: the list opens it as a click.
    void openRequested();

protected:
    explicit AutoSuggestionItem(QWidget* parent = nullptr);

    // Shows the view model when it is of the row's kind; false, and nothing shown, otherwise.
    virtual bool configure(const std::shared_ptr<AutoSuggestionCellViewModel>& viewModel) = 0;
    // Paints the highlight from the flag's current value and each later one.
    void followHighlight(const platform::Property<bool>& highlighted);
    // Keeps a subscription to the view model shown: it ends when the row is given another one.
    void keepWhileShown(platform::Disposable subscription) { m_subscriptions.add(std::move(subscription)); }

    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::shared_ptr<AutoSuggestionCellViewModel> m_viewModel;
    platform::DisposeBag m_subscriptions;
    bool m_highlightShown = false;
    bool m_hovered = false;
};

} // namespace lumivast
