#pragma once

#include "LumivastStreamingAppKit/address-bar/AutoSuggestionItem.h"

class QLabel;

namespace lumivast {

class CustomClickButton;

// A row of the suggestion list for a channel: its icon on the channel grey, its name, and for
// a channel the user has not saved, a button that adds it.
class AutoSuggestionChannelCollectionViewItem : public AutoSuggestionItem {
    Q_OBJECT
public:
    explicit AutoSuggestionChannelCollectionViewItem(QWidget* parent = nullptr);

    QLabel* iconImageView() const { return m_iconImageView; }
    QLabel* channelName() const { return m_channelName; }
    CustomClickButton* addButton() const { return m_addButton; }

protected:
    bool configure(const std::shared_ptr<AutoSuggestionCellViewModel>& viewModel) override;

private:
    void addButtonClicked();

    QLabel* m_iconImageView;
    QLabel* m_channelName;
    CustomClickButton* m_addButton;
};

} // namespace lumivast
