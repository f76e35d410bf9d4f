#pragma once

#include "LumivastStreamingAppKit/discovery/MediasFilterViewControllerViewModel.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/windowing/OwnedWidget.h"
#include "LumivastStreamingAppKit/widgets/ChannelSelectorPresentationAnimator.h"
#include "LumivastStreamingAppKit/widgets/ToolbarItemProvider.h"

#include <QList>
#include <QWidget>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollArea;
class QSlider;

namespace lumivast {

class CustomBorderedButton;
class CustomHiglightButton;
class DoubleSlider;
class MediasFilterGenresCollectionViewitem;

// The filter sheet over the discovery grid: the release-year range (two fields and a two-knob
// slider), a check box per genre with "select all" and "clear all", the minimum IMDb rating, the
// listing (popular or new), the media type, and whether only titles of the user's channels are
// shown. Cancel, Reset and Apply go to the channel selector's toolbar. Every control works
// through the view model; without one the sheet shows its controls and does nothing.
//
// A year field hands its text over when editing ends (Return or the focus leaving). A text that
// is no number stays as typed; a number outside the range (below minimumYear or past the other
// year, above maximumYear for the end) is replaced by the last accepted year. A drag of the range
// slider writes both years on every step and ends the editing of a year field.
//
// Keys: Escape is Cancel; Return (or Enter) is Apply, the sheet's default button, wherever the
// keyboard is in the sheet - a year field hands its text over first.
//
// The fields, the genres' cells and the buttons take the room their texts need in the sheet's
// font (the desktop's); the sizes given are the least.
//
// Main thread only.
class MediasFilterViewController : public QWidget, public ToolbarItemProvider, public EscapeDismissable {
public:
    static constexpr int genreColumns = 3;
    static constexpr int genreSpacing = 6;
    // The rating slider counts tenths.
    static constexpr int imdbSliderStepsPerUnit = 10;

    explicit MediasFilterViewController(std::shared_ptr<MediasFilterViewControllerViewModel> viewModel,
                                        QWidget* parent = nullptr);
    ~MediasFilterViewController() override;

    const std::shared_ptr<MediasFilterViewControllerViewModel>& viewModel() const { return m_viewModel; }

    QLineEdit* releaseYearFromTextField() const { return m_releaseYearFromTextField; }
    QLineEdit* releaseYearUntilTextField() const { return m_releaseYearUntilTextField; }
    DoubleSlider* doubleSlider() const { return m_doubleSlider; }
    QWidget* genreCollectionView() const { return m_genreCollectionView; }
    const QList<MediasFilterGenresCollectionViewitem*>& genreItems() const { return m_genreItems; }
    CustomBorderedButton* selectAllGenresButton() const { return m_selectAllGenresButton; }
    CustomBorderedButton* clearSelectGernesButton() const { return m_clearSelectGernesButton; }
    QSlider* imdbSlider() const { return m_imdbSlider; }
    QLabel* imdbLabel() const { return m_imdbLabel; }
    QRadioButton* popularRadioButton() const { return m_popularRadioButton; }
    QRadioButton* newMediaRadioButton() const { return m_newMediaRadioButton; }
    QRadioButton* allMediaTypesRadioButton() const { return m_allMediaTypesRadioButton; }
    QRadioButton* movieTypeRadioButton() const { return m_movieTypeRadioButton; }
    QRadioButton* tvShowTypeRadioButton() const { return m_tvShowTypeRadioButton; }
    // Carries the title "Only movies in my Channel".
    QCheckBox* userChannelsOnlyCheckbox() const { return m_userChannelsOnlyCheckbox; }
    // Holds the controls; they scroll when the sheet is shorter than they are.
    QScrollArea* scrollArea() const { return m_scrollArea; }

    // Made on first use and kept; the toolbar shows them while the sheet is up.
    CustomHiglightButton* cancelButton();
    CustomHiglightButton* resetButton();
    CustomHiglightButton* applyButton();

    QList<QAbstractButton*> leftBarButtonItems() const override;
    QList<QAbstractButton*> rightBarButtonItems() const override;

    // The actions of the controls, as a user's click sends them.
    void cancelButtonClicked();
    void resetButtonClicked();
    void applyButtonClicked();
    void selectAllGenreButtonClicked();
    void clearAllGenreButtonClicked();
    void doubleSliderDidChange();
    void releaseYearFromTextDidChange(const QString& text);
    void releaseYearUntilTextDidChange(const QString& text);

    // Cancel.
    bool dismissOnEscape() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void setupGenreCollectionView();
    void fitToFont();
    void setupBindings();
    void endYearEditing();
    CustomHiglightButton* makeToolbarButton(const QString& title, void (MediasFilterViewController::*action)(), int width);

    std::shared_ptr<MediasFilterViewControllerViewModel> m_viewModel;

    QLineEdit* m_releaseYearFromTextField = nullptr;
    QLineEdit* m_releaseYearUntilTextField = nullptr;
    DoubleSlider* m_doubleSlider = nullptr;
    QWidget* m_genreCollectionView = nullptr;
    QList<MediasFilterGenresCollectionViewitem*> m_genreItems;
    CustomBorderedButton* m_selectAllGenresButton = nullptr;
    CustomBorderedButton* m_clearSelectGernesButton = nullptr;
    QSlider* m_imdbSlider = nullptr;
    QLabel* m_imdbLabel = nullptr;
    QRadioButton* m_popularRadioButton = nullptr;
    QRadioButton* m_newMediaRadioButton = nullptr;
    QRadioButton* m_allMediaTypesRadioButton = nullptr;
    QRadioButton* m_movieTypeRadioButton = nullptr;
    QRadioButton* m_tvShowTypeRadioButton = nullptr;
    QButtonGroup* m_fetchTypeGroup = nullptr;
    QButtonGroup* m_mediaTypeGroup = nullptr;
    QCheckBox* m_userChannelsOnlyCheckbox = nullptr;
    QScrollArea* m_scrollArea = nullptr;

    // Not children of the sheet: the toolbar lays them out while the sheet is up.
    platform::OwnedWidget<CustomHiglightButton> m_cancelButton;
    platform::OwnedWidget<CustomHiglightButton> m_resetButton;
    platform::OwnedWidget<CustomHiglightButton> m_applyButton;

    // Last: its observations reach the controls above.
    platform::DisposeBag m_disposeBag;
};

} // namespace lumivast
