#pragma once

#include "LumivastStreamingAppKit/address-bar/AddressBarViewControllerViewModel.h"
#include "LumivastStreamingAppKit/address-bar/SuggestionListCommand.h"
#include "LumivastStreamingAppKit/core/ChannelSelectorViewContext.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/keys/MenuItems.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QMenu;

namespace lumivast {

class CustomClickButton;

namespace platform {
class SharingServices;
}

// What the address bar asks of the channel selector it sits in.
class AddressBarViewControllerDelegate : public platform::WeaklyReferenced<AddressBarViewControllerDelegate> {
public:
    virtual ~AddressBarViewControllerDelegate() = default;
    // What the selector shows under the bar now.
    virtual ChannelSelectorViewContext viewContext() const = 0;
    virtual void closeSelector() = 0;
    virtual void forwardSuggestionCommand(SuggestionListCommand command) = 0;
};

// What a key pressed in the address field does.
enum class AddressBarKeyAction {
    // Not the bar's: the field and its parents handle it as usual.
    passOn,
    // Escape: the selector closes, and the key still passes on.
    closeSelectorAndPassOn,
    moveDown,
    moveUp,
    // Down without the list: the keyboard goes on to the page under the bar (its next control).
    enterPage,
    // Opens what was typed when it makes an address; otherwise the key passes on.
    openTypedText,
    openHighlighted,
};

// Down and Up move through the suggestion list only while it is shown (without it, Down steps
// down into the page); Return opens the typed
// text when the bar may open it, else the highlighted suggestion while the list is shown.
AddressBarKeyAction addressBarKeyAction(int key, ChannelSelectorViewContext context, bool canOpenTypedText);

// The address bar at the top of the channel selector: a leading icon, the text field and the
// folder, share, add and clear buttons, all following the view model. Only what the user types
// reaches the view model as an edit; a title set into the field by a highlighted suggestion
// does not. Main thread only.
class AddressBarViewController : public QWidget {
    Q_OBJECT
public:
    using OpenPanel = std::function<std::optional<platform::Url>(QWidget* parent)>;
    // The longest text the field takes, typed or pasted: far more than any address or search
    // needs, and few enough characters that Return converts them at once.
    static constexpr int longestText = 32767;

    explicit AddressBarViewController(std::shared_ptr<AddressBarViewControllerViewModel> viewModel,
                                      QWidget* parent = nullptr);
    ~AddressBarViewController() override;

    const std::shared_ptr<AddressBarViewControllerViewModel>& viewModel() const { return m_viewModel; }
    void setDelegate(platform::WeakReference<AddressBarViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }
    // The folder button's file dialog; the desktop's one-file dialog by default.
    void setOpenPanel(OpenPanel panel) { m_openPanel = std::move(panel); }
    // The services the share menu lists; the desktop's by default.
    void setSharingServices(std::shared_ptr<platform::SharingServices> services) { m_sharingServices = std::move(services); }

    QFrame* addressBarContainerView() const { return m_addressBarContainerView; }
    QLabel* leadingIconImageView() const { return m_leadingIconImageView; }
    QLineEdit* addressBarTextField() const { return m_addressBarTextField; }
    CustomClickButton* clearButton() const { return m_clearButton; }
    CustomClickButton* folderButton() const { return m_folderButton; }
    CustomClickButton* shareButton() const { return m_shareButton; }
    CustomClickButton* addButton() const { return m_addButton; }

    // "Copy URL", the message and mail items, a separator, then the sharing items for the bar's
    // address; none without an address.
    std::unique_ptr<QMenu> makeShareMenu();
    // Puts the bar's address on the clipboard as link and text; nothing without an address.
    void copyURL();

    void clearAddressBarButtonClicked();
    void addButtonClicked();
    void folderIconClicked();
    void shareButtonClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bindViewModel();
    void showText(const QString& text);
    // True when the key was the bar's and went no further.
    bool handleKey(int key);
    void handleShareWithItem(QAction* item);

    std::shared_ptr<AddressBarViewControllerViewModel> m_viewModel;
    platform::WeakReference<AddressBarViewControllerDelegate> m_delegate;
    OpenPanel m_openPanel;
    std::shared_ptr<platform::SharingServices> m_sharingServices;
    QFrame* m_addressBarContainerView;
    QLabel* m_leadingIconImageView;
    QLineEdit* m_addressBarTextField;
    CustomClickButton* m_clearButton;
    CustomClickButton* m_folderButton;
    CustomClickButton* m_shareButton;
    CustomClickButton* m_addButton;
    platform::DisposeBag m_disposeBag;
};

} // namespace lumivast
