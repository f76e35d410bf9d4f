#pragma once

#include "LumivastStreamingAppKit/channels/ChannelEditorViewControllerViewModel.h"
#include "LumivastStreamingAppKit/core/Storyboardable.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/widgets/LayerButton.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"

#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace lumivast {

class CircularIndicatorView;
class ImageView;
class LayerView;

// A button of the channel editor: white title on a rounded fill that changes while the pointer
// is over it. Save and delete change only while enabled; cancel always does.
class ChannelEditorButton : public LayerButton {
    Q_OBJECT
public:
    enum class Kind { save, cancel, deleteChannel };

    ChannelEditorButton(Kind kind, const QString& title, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    static QColor normalColor(Kind kind);
    static QColor hoverColor(Kind kind);

protected:
    void hoverChanged(bool inside) override;
    void changeEvent(QEvent* event) override;

private:
    Kind m_kind;
};

// What the editor's screen asks of its coordinator.
class ChannelEditorViewControllerDelegate : public platform::WeaklyReferenced<ChannelEditorViewControllerDelegate> {
public:
    virtual ~ChannelEditorViewControllerDelegate() = default;
    // The screen is built; the container is where the suggestion grid goes.
    virtual void channelEditorViewDidLoad(QWidget* suggestionContainer) = 0;
};

// The channel editor's screen: the icon on a dark square with "Edit Icon" under it, the title,
// the name and address fields in outlined boxes, the suggested sites under them and the delete,
// cancel and save buttons. It shows its model and forwards clicks and keys; it decides nothing.
//
// Keys: the name field has the keyboard when the screen shows; Tab walks the name and address
// fields, Edit Icon, the suggested sites, then Delete, Cancel and Save. Return (or Enter) on a
// button presses it; anywhere else it saves when Save is enabled. Escape cancels, as Cancel
// does. Main thread only.
class ChannelEditorViewController : public QWidget, public Storyboardable<ChannelEditorViewController> {
    Q_OBJECT
public:
    static QColor iconBackgroundColor() { return style::channelEditor().iconFill; }
    static QColor storeFailureColor() { return style::channelEditor().storeFailure; }

    explicit ChannelEditorViewController(QWidget* parent = nullptr);
    ~ChannelEditorViewController() override;

    const std::shared_ptr<ChannelEditorViewControllerViewModel>& viewModel() const { return m_viewModel; }
    // Replaces any earlier model; set before the view loads.
    void setViewModel(std::shared_ptr<ChannelEditorViewControllerViewModel> viewModel) { m_viewModel = std::move(viewModel); }
    void setDelegate(platform::WeakReference<ChannelEditorViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    bool isViewLoaded() const { return m_viewLoaded; }
    // Styles, binds and asks for the suggestion grid, once; the first show does it too.
    void loadViewIfNeeded();

    LayerView* iconImageViewContainer() const { return m_iconImageViewContainer; }
    ImageView* iconImageView() const { return m_iconImageView; }
    QAbstractButton* iconSelectorButton() const { return m_iconSelectorButton; }
    QWidget* siteNameTextFieldContainerView() const { return m_siteNameTextFieldContainerView; }
    QLineEdit* siteNameTextField() const { return m_siteNameTextField; }
    QWidget* siteUrlTextFieldContainerView() const { return m_siteUrlTextFieldContainerView; }
    QLineEdit* siteUrlTextField() const { return m_siteUrlTextField; }
    ChannelEditorButton* deleteChannelButton() const { return m_deleteChannelButton; }
    ChannelEditorButton* cancelButton() const { return m_cancelButton; }
    ChannelEditorButton* saveButton() const { return m_saveButton; }
    LayerView* loadingView() const { return m_loadingView; }
    CircularIndicatorView* loadingIndicator() const { return m_loadingIndicator; }
    QLabel* siteNameLabel() const { return m_siteNameLabel; }
    // Says why the last Save is not stored yet; hidden while there is nothing to say.
    QLabel* storeFailureLabel() const { return m_storeFailureLabel; }
    QWidget* channelSuggestionStackView() const { return m_channelSuggestionStackView; }
    QWidget* channelSuggestionContainerView() const { return m_channelSuggestionContainerView; }
    // With suggestions the fields sit at the top and the grid takes the rest; without, the
    // fields are centred.
    bool contentConstraintsActive() const { return m_contentConstraintsActive; }

    void saveButtonClicked();
    void cancelButtonClicked();
    void deleteChannelButtonClicked();
    void editIconButtonClicked();

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void viewDidLoad();
    void bindViewModel();
    void setIconSelectorHovered(bool hovered);

    std::shared_ptr<ChannelEditorViewControllerViewModel> m_viewModel;
    platform::WeakReference<ChannelEditorViewControllerDelegate> m_delegate;
    LayerView* m_iconImageViewContainer;
    ImageView* m_iconImageView;
    QAbstractButton* m_iconSelectorButton;
    QWidget* m_siteNameTextFieldContainerView;
    QLineEdit* m_siteNameTextField;
    QWidget* m_siteUrlTextFieldContainerView;
    QLineEdit* m_siteUrlTextField;
    ChannelEditorButton* m_deleteChannelButton;
    ChannelEditorButton* m_cancelButton;
    ChannelEditorButton* m_saveButton;
    LayerView* m_loadingView;
    CircularIndicatorView* m_loadingIndicator;
    QLabel* m_siteNameLabel;
    QLabel* m_storeFailureLabel;
    QWidget* m_channelSuggestionStackView;
    QWidget* m_channelSuggestionContainerView;
    QVBoxLayout* m_contentLayout;
    bool m_contentConstraintsActive = false;
    bool m_viewLoaded = false;
    platform::DisposeBag m_disposeBag;
};

} // namespace lumivast
