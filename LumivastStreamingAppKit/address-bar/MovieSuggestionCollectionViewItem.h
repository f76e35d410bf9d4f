#pragma once

#include "LumivastStreamingAppKit/address-bar/AutoSuggestionItem.h"

class QLabel;

namespace lumivast {

class CustomClickButton;
class MovieSuggestionButton;

// A row of the suggestion list for a film or a series: its poster, title, year and kind, its
// tomato and IMDB scores, a chip that saves or removes it and a control that opens it.
class MovieSuggestionCollectionViewItem : public AutoSuggestionItem {
    Q_OBJECT
public:
    static constexpr QSize posterSize{40, 56};
    // The badge colours of the two kinds the catalogue names.
    static QColor movieColor();
    static QColor seriesColor();
    // The chip of a saved title.
    static QColor savedColor();

    explicit MovieSuggestionCollectionViewItem(QWidget* parent = nullptr);

    QLabel* posterImageView() const { return m_posterImageView; }
    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* releaseYearLabel() const { return m_releaseYearLabel; }
    QLabel* mediaTypeLabel() const { return m_mediaTypeLabel; }
    QWidget* rottenTomatoesStackView() const { return m_rottenTomatoesStackView; }
    QLabel* rottenTomatoesImageView() const { return m_rottenTomatoesImageView; }
    QLabel* rottenTomatoesRatingLabel() const { return m_rottenTomatoesRatingLabel; }
    QWidget* imdbStackView() const { return m_imdbStackView; }
    QLabel* imdbRatingLabel() const { return m_imdbRatingLabel; }
    MovieSuggestionButton* saveButton() const { return m_saveButton; }
    CustomClickButton* watchButton() const { return m_watchButton; }
    // The image asset the save chip shows: "bookmark_button" or "bookmark_border_button".
    const QString& saveButtonImageName() const { return m_saveButtonImageName; }

protected:
    bool configure(const std::shared_ptr<AutoSuggestionCellViewModel>& viewModel) override;

private:
    void updateMediaType(const QString& mediaType);
    void updateSaveButton();
    void saveButtonClicked();
    void watchButtonClicked();

    QLabel* m_posterImageView;
    QLabel* m_titleLabel;
    QLabel* m_releaseYearLabel;
    QLabel* m_mediaTypeLabel;
    QWidget* m_rottenTomatoesStackView;
    QLabel* m_rottenTomatoesImageView;
    QLabel* m_rottenTomatoesRatingLabel;
    QWidget* m_imdbStackView;
    QLabel* m_imdbRatingLabel;
    MovieSuggestionButton* m_saveButton;
    CustomClickButton* m_watchButton;
    QString m_saveButtonImageName;
};

} // namespace lumivast
