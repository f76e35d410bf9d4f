/*
 * Turns the address service's context into values for the bar's properties, and sends typed text
 * the other way. The constructor refreshes the context and then makes three subscriptions that
 * drive the rest: a context goes through apply(), an edit through forwardTypedText(), and a
 * highlighted title straight into addressBarString. That property is shared by all three paths,
 * and comparing an edit with it decides whether the edit counts as typing.
 */
#include "LumivastStreamingAppKit/address-bar/AddressBarViewControllerViewModel.h"

#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"

namespace lumivast {

namespace {

struct BarAppearance {
    QColor iconBackground;
    bool isShareButtonHidden;
    bool isAddButtonHidden;
    bool isFolderButtonHidden;
    bool isClearButtonHidden;
};

// The braces follow the field order of BarAppearance: icon fill, then share, add, folder and
// clear, where true hides the button. So {clear, false, false, true, false} for a url hides the
// folder button alone.
BarAppearance appearance(AddressBarContext::Kind kind)
{
    const QColor clear = style::palette::clear();
    switch (kind) {
    case AddressBarContext::Kind::channel:
        return {style::addressField().channelIconFill, false, true, true, false};
    case AddressBarContext::Kind::empty:
        return {clear, true, true, false, true};
    case AddressBarContext::Kind::url:
        return {clear, false, false, true, false};
    case AddressBarContext::Kind::suggestion:
    case AddressBarContext::Kind::editing:
    case AddressBarContext::Kind::localFile:
    case AddressBarContext::Kind::movie:
        break;
    }
    return {clear, true, true, true, false};
}

} // namespace

AddressBarViewControllerViewModel::AddressBarViewControllerViewModel(std::shared_ptr<AddressBarService> addressBarService,
                                                                     std::shared_ptr<NavigationService> navigationService)
    : m_addressBarService(std::move(addressBarService))
    , m_navigationService(std::move(navigationService))
{
    // Comes before the subscriptions, so the context observer below starts from the refreshed
    // context.
    m_addressBarService->updateContext();

    // m_self owns only a small cell holding `this`, not the view model, so the callbacks do not
    // keep the view model alive and lock() fails once m_self is gone.
    const std::weak_ptr<AddressBarViewControllerViewModel*> weakSelf = m_self;
    m_disposeBag.add(m_addressBarService->context().observe([weakSelf](const AddressBarContext& context) {
        if (const auto self = weakSelf.lock())
            (*self)->apply(context);
    }));
    // dropFirst() skips the value held at subscription, which nobody typed. The comparison stops
    // echoes: with "abc" in the bar, writing "abc" does nothing, while "abcd" is forwarded.
    m_disposeBag.add(editingString.dropFirst().observe([weakSelf](const QString& text) {
        if (const auto self = weakSelf.lock(); self && text != (*self)->addressBarString.value())
            (*self)->forwardTypedText(text);
    }));
    m_disposeBag.add(m_addressBarService->highlightedText().dropFirst().observe([weakSelf](const QString& title) {
        if (const auto self = weakSelf.lock())
            (*self)->addressBarString.setValue(title);
    }));
}

AddressBarViewControllerViewModel::~AddressBarViewControllerViewModel() = default;

bool AddressBarViewControllerViewModel::canOpenTypedText() const
{
    switch (m_addressBarService->context().value().kind()) {
    case AddressBarContext::Kind::editing:
        return true;
    case AddressBarContext::Kind::suggestion:
    case AddressBarContext::Kind::movie:
        // A highlighted row of the list: the bar shows its title (a link without its scheme,
        // port and query), and the row opens what it stands for.
        return false;
    case AddressBarContext::Kind::channel:
    case AddressBarContext::Kind::empty:
    case AddressBarContext::Kind::url:
    case AddressBarContext::Kind::localFile:
        break;
    }
    return platform::isValidURL(addressBarString.value());
}

std::optional<platform::Url> AddressBarViewControllerViewModel::currentURL() const
{
    // An empty bar is no address, though "https://" alone would parse as one.
    if (addressBarString.value().trimmed().isEmpty())
        return std::nullopt;
    return platform::Url::fromString(addressWithWebScheme(addressBarString.value()));
}

void AddressBarViewControllerViewModel::addCurrentURLAsChannel()
{
    const std::optional<platform::Url> url = currentURL();
    if (!url)
        return;
    if (AddressBarViewControllerViewModelDelegate* delegate = m_delegate.get())
        delegate->requestChannelEditor(*url);
}

void AddressBarViewControllerViewModel::apply(const AddressBarContext& context)
{
    leadingImageIcon.setValue(context.leadingIcon());
    // The context gives the icon and the kind, but the text is asked of the service.
    addressBarString.setValue(m_addressBarService->text());
    const BarAppearance bar = appearance(context.kind());
    leadingImageViewBackgroundColor.setValue(bar.iconBackground);
    isShareButtonHidden.setValue(bar.isShareButtonHidden);
    isAddButtonHidden.setValue(bar.isAddButtonHidden);
    isFolderButtonHidden.setValue(bar.isFolderButtonHidden);
    isClearButtonHidden.setValue(bar.isClearButtonHidden);
}

void AddressBarViewControllerViewModel::forwardTypedText(const QString& text)
{
    m_addressBarService->editingString().send(text);
    // An empty text does not switch the context to editing here.
    if (!text.isEmpty())
        m_addressBarService->context().setValue(AddressBarContext::editing());
    // Set last, so the typed text stands even if the context change above ran apply(), which
    // writes the service's text to the same property.
    addressBarString.setValue(text);
}

} // namespace lumivast
