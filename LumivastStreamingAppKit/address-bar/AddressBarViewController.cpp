/*
 * Builds the address field with its icon and four buttons and keeps them in step with a view
 * model. What the user types goes out through the view model's editingString, while icon, text and
 * button visibility come in through observers set up at the end of construction. Key presses are
 * caught by an event filter before the field sees them, turned into an action by a function
 * without state, and then carried out. A typed address or a chosen file goes to the navigation
 * service first, and then the delegate, held weakly, is asked to close the selector.
 */
#include "LumivastStreamingAppKit/address-bar/AddressBarViewController.h"

#include "LumivastStreamingAppKit/address-bar/AddressBarUrlConverter.h"
#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/core/SharingService.h"
#include "LumivastStreamingAppKit/platform/desktop/OpenPanel.h"
#include "LumivastStreamingAppKit/platform/desktop/Pasteboard.h"
#include "LumivastStreamingAppKit/platform/desktop/SharingServices.h"
#include "LumivastStreamingAppKit/platform/images/VectorImage.h"
#include "LumivastStreamingAppKit/platform/keys/FocusRing.h"
#include "LumivastStreamingAppKit/widgets/CustomClickButton.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

namespace lumivast {

// Only decides, from its three arguments; handleKey() carries the action out. moveDown, moveUp and
// openHighlighted are given only for the autoSuggestion context, and handleKey() relies on that.
AddressBarKeyAction addressBarKeyAction(int key, ChannelSelectorViewContext context, bool canOpenTypedText)
{
    const bool listShown = context == ChannelSelectorViewContext::autoSuggestion;
    switch (key) {
    case Qt::Key_Escape:
        return AddressBarKeyAction::closeSelectorAndPassOn;
    case Qt::Key_Down:
        return listShown ? AddressBarKeyAction::moveDown : AddressBarKeyAction::enterPage;
    case Qt::Key_Up:
        return listShown ? AddressBarKeyAction::moveUp : AddressBarKeyAction::passOn;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Typed text comes before the list: with canOpenTypedText true and suggestions shown,
        // Return still gives openTypedText and the highlighted row is ignored.
        if (canOpenTypedText)
            return AddressBarKeyAction::openTypedText;
        return listShown ? AddressBarKeyAction::openHighlighted : AddressBarKeyAction::passOn;
    default:
        return AddressBarKeyAction::passOn;
    }
}

namespace {

// The parent owns the returned button. The title serves as accessible name and tooltip, because a
// button that shows only an icon has no text to announce.
CustomClickButton* makeBarButton(QWidget* parent, const char* objectName, const QString& image, const QString& title)
{
    auto* button = new CustomClickButton(parent);
    button->setObjectName(QLatin1String(objectName));
    button->setAccessibleName(title);
    button->setToolTip(title);
    button->setCursor(Qt::PointingHandCursor);
    const QSize iconSize(18, 18);
    button->setIconSize(iconSize);
    // Without an image the title becomes the label, so the button is never blank.
    if (const std::optional<QPixmap> icon = platform::vectorImage(image, iconSize, 2.0))
        button->setIcon(QIcon(*icon));
    else
        button->setText(title);
    button->setFixedSize(28, 28);
    // The field keeps the keyboard while the user clicks around it.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

// Members are initialized in the order the header declares them, so the container must stay
// declared ahead of the icon, field and buttons that take it as parent. The file dialog and
// sharing services set here are defaults that setOpenPanel() and setSharingServices() replace.
AddressBarViewController::AddressBarViewController(std::shared_ptr<AddressBarViewControllerViewModel> viewModel,
                                                   QWidget* parent)
    : QWidget(parent)
    , m_viewModel(std::move(viewModel))
    , m_openPanel([](QWidget* panelParent) { return platform::runSingleFileOpenPanel(panelParent); })
    , m_sharingServices(std::make_shared<platform::DesktopSharingServices>())
    , m_addressBarContainerView(new QFrame(this))
    , m_leadingIconImageView(new QLabel(m_addressBarContainerView))
    , m_addressBarTextField(new QLineEdit(m_addressBarContainerView))
    , m_clearButton(makeBarButton(m_addressBarContainerView, "clearButton", QStringLiteral("clear_button"), tr("Clear")))
    , m_folderButton(makeBarButton(m_addressBarContainerView, "folderButton", QStringLiteral("folder_icon_tintable"),
                                   tr("Open File")))
    , m_shareButton(makeBarButton(m_addressBarContainerView, "shareButton", QStringLiteral("share_button"), tr("Share")))
    , m_addButton(makeBarButton(m_addressBarContainerView, "addButton", QStringLiteral("add"), tr("Add Channel")))
{
    setObjectName(QStringLiteral("AddressBarViewController"));
    // These object names are repeated in the style selectors, such as
    // "QFrame#addressBarContainerView" below and "QLabel#leadingIconImageView" in bindViewModel().
    // Change a name and its selector together, or the style no longer matches.
    m_addressBarContainerView->setObjectName(QStringLiteral("addressBarContainerView"));
    m_leadingIconImageView->setObjectName(QStringLiteral("leadingIconImageView"));
    m_addressBarTextField->setObjectName(QStringLiteral("addressBarTextField"));

    const style::AddressFieldStyle& look = style::addressField();
    style::applyAddressField(*m_addressBarContainerView, look, QStringLiteral("QFrame#addressBarContainerView"),
                             QStringLiteral("QLineEdit#addressBarTextField"));
    m_leadingIconImageView->setFixedSize(24, 24);
    m_leadingIconImageView->setAlignment(Qt::AlignCenter);

    // White text and caret on the dark selector; the placeholder in the system grey.
    QPalette palette = m_addressBarTextField->palette();
    palette.setColor(QPalette::Text, look.text);
    palette.setColor(QPalette::PlaceholderText, look.placeholder);
    m_addressBarTextField->setPalette(palette);
    m_addressBarTextField->setPlaceholderText(tr("Search or type URL"));
    m_addressBarTextField->setAccessibleName(tr("Address"));
    m_addressBarTextField->setMaxLength(longestText);
    QFont font = m_addressBarTextField->font();
    font.setPixelSize(look.fontPixelSize);
    m_addressBarTextField->setFont(font);
    // The filter sees the field's events before the field does, which lets the bar take Return, Up
    // and Down from it.
    m_addressBarTextField->installEventFilter(this);

    auto* bar = new QHBoxLayout(m_addressBarContainerView);
    bar->setContentsMargins(8, 4, 6, 4);
    bar->setSpacing(6);
    bar->addWidget(m_leadingIconImageView);
    // The stretch of 1 gives the field all spare width; the icon and buttons have fixed sizes.
    bar->addWidget(m_addressBarTextField, 1);
    auto* buttonStackView = new QHBoxLayout;
    buttonStackView->setSpacing(2);
    for (CustomClickButton* button : {m_clearButton, m_folderButton, m_shareButton, m_addButton})
        buttonStackView->addWidget(button);
    bar->addLayout(buttonStackView);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_addressBarContainerView);
    // A 28 pixel button with margins of 4 above and below needs 36 pixels, so this minimum leaves
    // a little room.
    setMinimumHeight(40);

    connect(m_clearButton, &QAbstractButton::clicked, this, &AddressBarViewController::clearAddressBarButtonClicked);
    connect(m_addButton, &QAbstractButton::clicked, this, &AddressBarViewController::addButtonClicked);
    connect(m_folderButton, &QAbstractButton::clicked, this, &AddressBarViewController::folderIconClicked);
    connect(m_shareButton, &QAbstractButton::clicked, this, &AddressBarViewController::shareButtonClicked);
    // Only what the user types is an edit: textChanged would also report a title set by a
    // highlighted suggestion.
    connect(m_addressBarTextField, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_viewModel->editingString.setValue(text); });

    // Bound last, because the observers write to the widgets built and styled above.
    bindViewModel();
}

// The dispose bag is the last member declared, so it is destroyed before the view model and the
// other members.
AddressBarViewController::~AddressBarViewController() = default;

// Observers keep a QPointer instead of a bare this: one that runs after the bar is destroyed finds
// it null and does nothing.
void AddressBarViewController::bindViewModel()
{
    const QPointer<AddressBarViewController> self(this);
    m_disposeBag.add(m_viewModel->leadingImageIcon.observe([self](const std::optional<QImage>& icon) {
        if (!self)
            return;
        if (!icon) {
            self->m_leadingIconImageView->clear();
            return;
        }
        // The icon is scaled in device pixels. At a ratio of 2 the box is 40 by 40, so a 100 by 50
        // image becomes 40 by 20 and is drawn 20 by 10.
        const qreal ratio = self->devicePixelRatioF();
        QPixmap pixmap = QPixmap::fromImage(
            icon->scaled((QSizeF(20, 20) * ratio).toSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        // Without the ratio the label would take the 40 device pixels for 40 logical ones, more
        // than its fixed 24.
        pixmap.setDevicePixelRatio(ratio);
        self->m_leadingIconImageView->setPixmap(pixmap);
    }));
    m_disposeBag.add(m_viewModel->leadingImageViewBackgroundColor.observe([self](const QColor& color) {
        if (self)
            style::apply(*self->m_leadingIconImageView, style::leadingIcon(style::addressField(), color),
                         QStringLiteral("QLabel#leadingIconImageView"));
    }));
    m_disposeBag.add(m_viewModel->addressBarString.observe([self](const QString& text) {
        if (self)
            self->showText(text);
    }));
    // The stored observer captures only the two weak pointers; this is used just to reach the
    // dispose bag while binding.
    const auto bindHidden = [this, self](const platform::Property<bool>& hidden, CustomClickButton* button) {
        const QPointer<CustomClickButton> target(button);
        m_disposeBag.add(hidden.observe([self, target](bool isHidden) {
            if (self && target)
                target->setVisible(!isHidden);
        }));
    };
    bindHidden(m_viewModel->isFolderButtonHidden, m_folderButton);
    bindHidden(m_viewModel->isClearButtonHidden, m_clearButton);
    bindHidden(m_viewModel->isShareButtonHidden, m_shareButton);
    bindHidden(m_viewModel->isAddButtonHidden, m_addButton);
}

// The selection is read before the text is replaced, because setText() drops it. An empty field
// has an empty selection equal to its text, so hasSelectedText() is what keeps it from counting as
// fully selected.
void AddressBarViewController::showText(const QString& text)
{
    // setText() puts the caret at the end: the text the user is typing keeps its caret.
    if (m_addressBarTextField->text() == text)
        return;
    // An address shown selected (the bar opened over the page) stays selected when the page
    // moves on before the user types: what they type then replaces the new address too.
    const bool wholeTextSelected = m_addressBarTextField->hasSelectedText()
                                   && m_addressBarTextField->selectedText() == m_addressBarTextField->text();
    m_addressBarTextField->setText(text);
    if (wholeTextSelected)
        m_addressBarTextField->selectAll();
}

bool AddressBarViewController::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true here stops the key before the field; false lets the field handle it.
    if (watched == m_addressBarTextField && event->type() == QEvent::KeyPress)
        return handleKey(static_cast<QKeyEvent*>(event)->key());
    // A popup, such as the field's context menu, takes the focus only for a while, so it does not
    // end the typing. The event itself is not consumed, and the field still handles its loss of
    // focus.
    if (watched == m_addressBarTextField && event->type() == QEvent::FocusOut
        && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        m_viewModel->addressBarService()->endTyping();
    return QWidget::eventFilter(watched, event);
}

bool AddressBarViewController::handleKey(int key)
{
    AddressBarViewControllerDelegate* delegate = m_delegate.get();
    // Without a delegate the bar acts as if no list were shown: Down enters the page and Up passes
    // on.
    const ChannelSelectorViewContext context = delegate ? delegate->viewContext() : ChannelSelectorViewContext::channelSelector;
    switch (addressBarKeyAction(key, context, m_viewModel->canOpenTypedText())) {
    case AddressBarKeyAction::passOn:
        return false;
    case AddressBarKeyAction::closeSelectorAndPassOn:
        if (delegate)
            delegate->closeSelector();
        return false;
    case AddressBarKeyAction::moveDown:
        // Needs no null check: the list actions come only from the autoSuggestion context, which
        // only a live delegate can have reported.
        delegate->forwardSuggestionCommand(SuggestionListCommand::moveDown);
        return true;
    case AddressBarKeyAction::moveUp:
        delegate->forwardSuggestionCommand(SuggestionListCommand::moveUp);
        return true;
    case AddressBarKeyAction::enterPage:
        platform::focusNextControl(m_addressBarTextField);
        return true;
    case AddressBarKeyAction::openHighlighted:
        delegate->forwardSuggestionCommand(SuggestionListCommand::openHighlighted);
        return true;
    case AddressBarKeyAction::openTypedText:
        // The one action that leaves the switch; the others have returned by now.
        break;
    }
    const std::optional<platform::Url> url = AddressBarUrlConverter::url(m_addressBarTextField->text());
    // A field holding only a zero-width space, for example, gives no URL: the key passes on and
    // the selector stays open.
    if (!url)
        return false;
    // A typed address follows the page it was typed over: Back returns there.
    m_viewModel->navigationService()->requestNavigationKeepingHistory(*url, false);
    // Looked up again, since the navigation request ran other code and the delegate from the top
    // may be gone.
    if (AddressBarViewControllerDelegate* current = m_delegate.get())
        current->closeSelector();
    return true;
}

// Reports an empty edit through the same property as typed text, instead of emptying the field
// itself.
void AddressBarViewController::clearAddressBarButtonClicked()
{
    m_viewModel->editingString.setValue(QString());
}

void AddressBarViewController::addButtonClicked()
{
    m_viewModel->addCurrentURLAsChannel();
}

void AddressBarViewController::folderIconClicked()
{
    // An empty function counts as a cancelled dialog, since calling it would throw.
    const std::optional<platform::Url> file = m_openPanel ? m_openPanel(window()) : std::nullopt;
    if (!file)
        return;
    m_viewModel->navigationService()->requestNavigation(*file, false);
    if (AddressBarViewControllerDelegate* delegate = m_delegate.get())
        delegate->closeSelector();
}

// The caller owns the menu, which has no parent and may outlive the bar, hence the weak pointer in
// its handlers. Copying and sharing ask for the current address again when clicked, so they use
// the one valid then.
std::unique_ptr<QMenu> AddressBarViewController::makeShareMenu()
{
    const std::optional<platform::Url> url = m_viewModel->currentURL();
    if (!url)
        return nullptr;
    const QPointer<AddressBarViewController> self(this);
    const platform::MenuItemHandler share = [self](QAction* item) {
        if (self)
            self->handleShareWithItem(item);
    };
    std::unique_ptr<QMenu> menu = makeAddressShareMenu(platform::makeMenuItem(QStringLiteral("Copy URL"),
                                                                               [self](QAction*) {
                                                                                   if (self)
                                                                                       self->copyURL();
                                                                               }),
                                                       m_sharingServices.get(), *url, share);
    menu->setObjectName(QStringLiteral("Menu"));
    return menu;
}

void AddressBarViewController::shareButtonClicked()
{
    std::unique_ptr<QMenu> menu = makeShareMenu();
    if (!menu)
        return;
    // popup() returns at once, so a menu still held by the unique_ptr would be destroyed as this
    // method ends. Ownership passes to the menu itself, which is deleted when it closes.
    QMenu* shown = menu.release();
    shown->setAttribute(Qt::WA_DeleteOnClose);
    shown->popup(m_shareButton->mapToGlobal(m_shareButton->rect().topRight()));
}

void AddressBarViewController::copyURL()
{
    if (const std::optional<platform::Url> url = m_viewModel->currentURL())
        platform::writeAddressToPasteboard(*url);
}

// Does nothing when the address has gone since the menu was made, or when the item carries no
// service.
void AddressBarViewController::handleShareWithItem(QAction* item)
{
    const std::optional<platform::Url> url = m_viewModel->currentURL();
    const platform::ShareService* service = platform::representedObject<platform::ShareService>(item);
    if (url && service)
        service->perform({*url});
}

} // namespace lumivast
