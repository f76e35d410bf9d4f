#pragma once

#include "LumivastStreamingAppKit/address-bar/AutoSuggestionItem.h"

class QLabel;

namespace lumivast {

// A row of the suggestion list for a link or a search term: its icon and its text.
class WebAutoCompleteCollectionViewItem : public AutoSuggestionItem {
    Q_OBJECT
public:
    explicit WebAutoCompleteCollectionViewItem(QWidget* parent = nullptr);

    QLabel* iconImageView() const { return m_iconImageView; }
    QLabel* suggestionLabel() const { return m_suggestionLabel; }

protected:
    bool configure(const std::shared_ptr<AutoSuggestionCellViewModel>& viewModel) override;

private:
    QLabel* m_iconImageView;
    QLabel* m_suggestionLabel;
};

} // namespace lumivast
