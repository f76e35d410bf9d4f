#pragma once

#include "LumivastStreamingAppKit/address-bar/AddressBarService.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"
#include "LumivastStreamingAppKit/widgets/style/Palette.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <memory>
#include <optional>

namespace lumivast {

class NavigationService;

// Where the add button's request goes: the address bar's coordinator, which opens the channel
// editor for the address.
class AddressBarViewControllerViewModelDelegate
    : public platform::WeaklyReferenced<AddressBarViewControllerViewModelDelegate> {
public:
    virtual ~AddressBarViewControllerViewModelDelegate() = default;
    virtual void requestChannelEditor(const platform::Url& url) = 0;
};

// What one address bar shows, from its service's context, and what the user types, handed on
// to the service. The bar's view binds the properties below and writes `editingString`; main
// thread only.
//
// For every context, the current one at construction included: the context's leading icon,
// the service's text, and by the kind of context
//   kind        icon background       share   add     folder  clear
//   channel     grey 56/255           shown   hidden  hidden  shown
//   empty       clear                 hidden  hidden  shown   hidden
//   url         clear                 shown   shown   hidden  shown
//   any other   clear                 hidden  hidden  hidden  shown
// Every later `editingString` that differs from `addressBarString` goes to the service as typed
// text; a non-empty one then sets the service's context to `editing`, and becomes
// `addressBarString`. Every later highlighted title becomes `addressBarString`.
class AddressBarViewControllerViewModel {
public:
    AddressBarViewControllerViewModel(std::shared_ptr<AddressBarService> addressBarService,
                                      std::shared_ptr<NavigationService> navigationService);
    ~AddressBarViewControllerViewModel();
    AddressBarViewControllerViewModel(const AddressBarViewControllerViewModel&) = delete;
    AddressBarViewControllerViewModel& operator=(const AddressBarViewControllerViewModel&) = delete;

    const std::shared_ptr<AddressBarService>& addressBarService() const { return m_addressBarService; }
    // The window's, through which the bar requests what the user opens.
    const std::shared_ptr<NavigationService>& navigationService() const { return m_navigationService; }

    void setDelegate(platform::WeakReference<AddressBarViewControllerViewModelDelegate> delegate)
    {
        m_delegate = std::move(delegate);
    }

    // The text the bar shows.
    platform::Property<QString> addressBarString{QString()};
    // The text field's text after each edit, written by the view.
    platform::Property<QString> editingString{QString()};
    platform::Property<std::optional<QImage>> leadingImageIcon{std::nullopt};
    platform::Property<bool> isClearButtonHidden{false};
    platform::Property<bool> isFolderButtonHidden{false};
    platform::Property<bool> isShareButtonHidden{false};
    platform::Property<bool> isAddButtonHidden{false};
    platform::Property<QColor> leadingImageViewBackgroundColor{style::palette::clear()};

    // Whether Return opens the typed text itself: always while the user types (`editing`),
    // never while a row of the suggestion list is highlighted (`suggestion`, `movie`: the row
    // opens), otherwise only when the bar shows a whole link (platform::isValidURL).
    bool canOpenTypedText() const;
    // The bar's text as an address (addressWithWebScheme()); nothing when that is no URL.
    std::optional<platform::Url> currentURL() const;
    // The add button: asks the delegate for the channel editor with currentURL(); nothing
    // without an address or a delegate.
    void addCurrentURLAsChannel();

private:
    void apply(const AddressBarContext& context);
    void forwardTypedText(const QString& text);

    std::shared_ptr<AddressBarService> m_addressBarService;
    std::shared_ptr<NavigationService> m_navigationService;
    platform::WeakReference<AddressBarViewControllerViewModelDelegate> m_delegate;
    // Subscriptions hold it weakly.
    std::shared_ptr<AddressBarViewControllerViewModel*> m_self =
        std::make_shared<AddressBarViewControllerViewModel*>(this);
    platform::DisposeBag m_disposeBag;
};

} // namespace lumivast
