#pragma once

#include "LumivastStreamingAppKit/address-bar/AutoSuggestionViewControllerViewModel.h"
#include "LumivastStreamingAppKit/address-bar/SuggestionListCommand.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/grid/CollectionView.h"
#include "LumivastStreamingAppKit/widgets/LayerView.h"

#include <QScrollArea>

#include <memory>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace lumivast {

class AutoSuggestionItem;

// What the suggestion list asks of its coordinator.
class AutoSuggestionViewControllerDelegate : public platform::WeaklyReferenced<AutoSuggestionViewControllerDelegate> {
public:
    virtual ~AutoSuggestionViewControllerDelegate() = default;
    // Up above the first row: the address field takes the keyboard again.
    virtual void returnFocusToAddressBar() = 0;
};

// The space under a section of the suggestion list, with a line between sections.
class AutoSuggestionCollectionViewFooterView : public QWidget {
    Q_OBJECT
public:
    static constexpr int footerHeight = 16;

    explicit AutoSuggestionCollectionViewFooterView(QWidget* parent = nullptr);

    QWidget* separatorView() const { return m_separatorView; }
    bool isSeperatorHidden() const { return m_isSeperatorHidden; }
    void setSeperatorHidden(bool hidden)
    {
        m_isSeperatorHidden = hidden;
        updateSeparator();
    }
    void updateSeparator();

private:
    LayerView* m_separatorView;
    bool m_isSeperatorHidden = false;
};

// A title over a section of suggestions in a grid (the channel editor's suggested sites); draws
// nothing else.
class SuggestionCollectionViewHeaderView : public platform::CollectionReusableView {
    Q_OBJECT
public:
    explicit SuggestionCollectionViewHeaderView(QWidget* parent = nullptr);
    QLabel* headerTitle() const { return m_headerTitle; }

private:
    QLabel* m_headerTitle;
};

// The list under the address bar while the user types: a column of rows per section of the view
// model, rebuilt when its rows change. The pointer shows the row it is over and a click opens
// it; only keys choose a row for the bar and for Return. They reach the list from the address
// field, which keeps the keyboard. Main thread only.
class AutoSuggestionViewController : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int webRowHeight = 28;
    static constexpr int movieRowHeight = 64;
    static constexpr int channelRowHeight = 34;
    static constexpr int sectionTopInset = 4;
    static constexpr int sectionBottomInset = 6;
    static QColor backgroundColor();
    // Rows made at once when the list changes: more than the list shows. The rest follow a few at
    // a time in later turns of the event loop, once the first rows are painted, so that a key
    // matching hundreds of channels shows its first rows at once and keeps the next key waiting
    // no longer than a turn.
    static constexpr int rowsMadeAtOnce = 16;
    static constexpr int rowsMadePerTurn = 24;
    static constexpr int rowsTurnDelayMs = 10;

    explicit AutoSuggestionViewController(std::shared_ptr<AutoSuggestionViewControllerViewModel> viewModel,
                                          QWidget* parent = nullptr);
    ~AutoSuggestionViewController() override;

    const std::shared_ptr<AutoSuggestionViewControllerViewModel>& viewModel() const { return m_viewModel; }
    void setDelegate(platform::WeakReference<AutoSuggestionViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    // The rows shown, section by section (the first rowsMadeAtOnce of them at once, the others
    // over the next turns of the event loop).
    const std::vector<std::vector<AutoSuggestionItem*>>& rows() const { return m_rows; }
    // The footers shown, one per section.
    const std::vector<AutoSuggestionCollectionViewFooterView*>& footers() const { return m_footers; }

    // Return opens the highlighted row, Down and Up move the highlight; Up above the first row
    // gives the keyboard back to the address field. Other keys are left alone.
    void handleKeyDown(int key);
    void handleAddressBarCommand(SuggestionListCommand command);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void reloadData();
    void setUpColumn();
    void showColumn();
    bool isColumnShown() const;
    // Makes up to `count` of the rows still to be made, in order; true while some remain.
    bool makeRemainingRows(int count);
    void makeRemainingRowsLater(quint64 reload);
    AutoSuggestionItem* makeRow(const std::shared_ptr<AutoSuggestionCellViewModel>& viewModel);
    // Where the row is in the list; none for anything else.
    std::optional<SuggestionIndexPath> pathOf(const QObject* row) const;
    void openHighlighted();

    std::shared_ptr<AutoSuggestionViewControllerViewModel> m_viewModel;
    platform::WeakReference<AutoSuggestionViewControllerDelegate> m_delegate;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_column = nullptr;
    std::vector<std::vector<AutoSuggestionItem*>> m_rows;
    std::vector<AutoSuggestionCollectionViewFooterView*> m_footers;
    // The view models the rows show, to rebuild only when they change.
    QList<AutoSuggestionViewControllerViewModel::Section> m_shown;
    // Which reload the rows still to be made belong to: a newer one drops them.
    quint64 m_reloads = 0;
    // Rows still to be made wait while the list is hidden (the field emptied): the user's next
    // key would otherwise find the main thread making rows nobody sees.
    bool m_rowsWaitForShow = false;
    // Rows still to be made wait for the paint of the rows made already.
    bool m_rowsWaitForPaint = false;
    platform::DisposeBag m_disposeBag;
};

} // namespace lumivast
