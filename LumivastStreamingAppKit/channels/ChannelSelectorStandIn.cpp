/*
 * Stacks an address bar over a suggestion list in a frameless tool window and passes requests
 * between the two coordinators that fill it. The view context drives the layout: its observer
 * shows or hides the list and sets the window's height to match. List commands from the address
 * bar go to the suggestion controller, while requests to close or dismiss end in the handler given
 * to the constructor.
 */
#include "LumivastStreamingAppKit/channels/ChannelSelectorStandIn.h"

#include "LumivastStreamingAppKit/address-bar/AddressBarService.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace lumivast {

ChannelSelectorStandIn::ChannelSelectorStandIn(QWidget* parentWindow, std::shared_ptr<di::Resolver> resolver,
                                               std::shared_ptr<AddressBarService> addressBarService,
                                               std::shared_ptr<NavigationService> navigationService,
                                               std::shared_ptr<PersistenceService> persistenceService,
                                               std::function<void()> close)
    : QWidget(parentWindow, Qt::Tool | Qt::FramelessWindowHint)
    , m_addressBarContainer(new QWidget(this))
    , m_suggestionContainer(new QWidget(this))
    , m_addressBarService(std::move(addressBarService))
    , m_close(std::move(close))
{
    setObjectName(QStringLiteral("ChannelSelectorStandIn"));
    setWindowTitle(tr("Channels"));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(32, 31, 32));
    setPalette(palette);
    setAutoFillBackground(true);
    m_addressBarContainer->setObjectName(QStringLiteral("addressBarContainer"));
    m_suggestionContainer->setObjectName(QStringLiteral("suggestionContainer"));
    // The column's 8 above and 8 below make up the 16, which leaves 56 - 16 = 40 for the bar. With
    // the list shown the window is 56 + 360 = 416 high, and after the spacing of 8 the list gets
    // 352.
    m_addressBarContainer->setFixedHeight(barHeight - 16);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(8);
    column->addWidget(m_addressBarContainer);
    column->addWidget(m_suggestionContainer, 1);

    m_addressBar = std::make_shared<AddressBarViewControllerCoordinator>(std::make_shared<LVAddressBarControllerFactory>(
        this, m_addressBarContainer, m_viewContext, m_addressBarService, navigationService));
    m_addressBar->setDelegate(AddressBarViewControllerCoordinatorDelegate::weakReference());
    m_addressBar->start();

    m_suggestions = std::make_shared<AutoSuggestionViewControllerCoordinator>(std::make_shared<LVAutoSuggestionControllerFactory>(
        std::move(resolver), m_suggestionContainer, m_addressBarService, navigationService, std::move(persistenceService)));
    m_suggestions->setDelegate(AutoSuggestionViewControllerCoordinatorDelegate::weakReference());
    m_suggestions->start();

    // The observer gets the current value at once, so a new window starts 56 high without the
    // list. The QPointer turns null when the widget is destroyed, and a later call then returns
    // early.
    const QPointer<ChannelSelectorStandIn> self(this);
    m_disposeBag.add(m_viewContext.observe([self](ChannelSelectorViewContext context) {
        if (!self)
            return;
        const bool listShown = context == ChannelSelectorViewContext::autoSuggestion;
        self->m_suggestionContainer->setVisible(listShown);
        self->setFixedHeight(listShown ? barHeight + listHeight : barHeight);
    }));
}

ChannelSelectorStandIn::~ChannelSelectorStandIn()
{
    // The coordinators' widgets are children of this one: they go first.
    m_suggestions.reset();
    m_addressBar.reset();
}

void ChannelSelectorStandIn::place()
{
    QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    if (!window)
        return;
    const QRect frame = window->geometry();
    // A main window 1000 wide gives min(640, 960) = 640, placed 180 in from its left edge; one 500
    // wide gives 460 with 20 at each side. Below 360 the minimum of 320 wins, so at 300 the
    // selector reaches 10 past both sides.
    const int width = std::max(320, std::min(640, frame.width() - 40));
    setFixedWidth(width);
    move(frame.x() + (frame.width() - width) / 2, frame.y() + 48);
}

void ChannelSelectorStandIn::present()
{
    // Placed before show(), so that the window does not first appear at its former spot.
    place();
    show();
    raise();
    activateWindow();
    focusAddressBar();
    // What the user types replaces the page's address, as in any address field.
    if (AddressBarViewController* bar = m_addressBar ? m_addressBar->addressBarViewController() : nullptr)
        bar->addressBarTextField()->selectAll();
}

void ChannelSelectorStandIn::addressBarDidRequestClose()
{
    // Calling an empty std::function throws, hence the test; without a handler the request does
    // nothing.
    if (m_close)
        m_close();
}

void ChannelSelectorStandIn::addressBarDidRequestSuggestionCommand(SuggestionListCommand command)
{
    // The address bar is started before m_suggestions is made and is released after it, so there
    // may be no list to take a command; it is then dropped.
    if (AutoSuggestionViewController* list = m_suggestions ? m_suggestions->autoSuggestionViewController() : nullptr)
        list->handleAddressBarCommand(command);
}

void ChannelSelectorStandIn::addressBarDidRequestChannelEditor(const platform::Url&)
{
    // The channel editor is not part of this selector yet.
}

void ChannelSelectorStandIn::focusAddressBar()
{
    if (AddressBarViewController* bar = m_addressBar ? m_addressBar->addressBarViewController() : nullptr)
        bar->addressBarTextField()->setFocus(Qt::OtherFocusReason);
}

void ChannelSelectorStandIn::dismissChannelSelector()
{
    if (m_close)
        m_close();
}

void ChannelSelectorStandIn::showChannelEditor(const ChannelSuggestion&)
{
    // No channel editor yet: the selector goes back to its pages, as it does after the editor.
    m_viewContext.setValue(ChannelSelectorViewContext::channelSelector);
}

} // namespace lumivast
