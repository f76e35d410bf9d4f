/*
 * Shows a modeless invitation to rate the program and, on acceptance, opens the review page.
 * requestReview() builds the dialog on demand and keeps a guarded pointer to it, which tells a
 * first request from a repeated one. The accept button runs rate(), which looks up the services it
 * needs at that moment and gives up quietly if one is absent.
 */
#include "LumivastStreamingAppKit/engagement/RatingPromptDialog.h"

#include "LumivastStreamingAppKit/core/AppProperties.h"
#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/core/WorkspaceService.h"
#include "LumivastStreamingAppKit/platform/process/Bundle.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowPlacement.h"
#include "LumivastStreamingAppKit/widgets/style/ControlStyles.h"
#include "LumivastStreamingAppKit/windows/AppCoordinator.h"
#include "LumivastStreamingAppKit/windows/AppWindowControllerCoordinator.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumivast {

// A resolver that has already expired is treated like none at all: both fall back to the main
// container. One that expires later is not replaced; rate() then does nothing.
RatingPromptDialog::RatingPromptDialog(std::weak_ptr<di::Resolver> resolver)
    : m_resolver(resolver.expired() ? std::weak_ptr<di::Resolver>(sharedMainContainer()) : std::move(resolver))
{
}

RatingPromptDialog::~RatingPromptDialog()
{
    // The accept handler captures this object, so an invitation still on show must not outlast it.
    if (m_dialog)
        m_dialog->close();
}

void RatingPromptDialog::requestReview()
{
    if (m_dialog) {
        m_dialog->raise();
        m_dialog->activateWindow();
        return;
    }
    const QString name = platform::Bundle::main().name();
    // The dialog has no parent to delete it, so WA_DeleteOnClose frees it. The QPointer in
    // m_dialog clears itself at that point, and the next request builds a new one.
    auto* dialog = new QDialog;
    dialog->setObjectName(QStringLiteral("RatingPromptDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Rate ") + name);
    // Dark, as every window of the program; the platform's light default would stand out.
    dialog->setPalette(style::vibrantDarkAppearance());
    dialog->setAutoFillBackground(true);

    auto* text = new QLabel(QStringLiteral("Enjoying %1? A rating on its store page helps others find it.").arg(name), dialog);
    // Plain text keeps a name containing markup characters from being read as rich text.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* rateButton = buttons->addButton(QStringLiteral("Rate…"), QDialogButtonBox::AcceptRole);
    rateButton->setObjectName(QStringLiteral("rateButton"));
    rateButton->setDefault(true);
    QPushButton* notNow = buttons->addButton(QStringLiteral("Not Now"), QDialogButtonBox::RejectRole);
    notNow->setObjectName(QStringLiteral("notNowButton"));
    // The dialog is the connection's context, so the handler goes away with it. It closes even
    // when rate() found nothing to open.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [this, dialog] {
        rate();
        dialog->close();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);

    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(20, 18, 20, 14);
    layout->setSpacing(14);
    layout->addWidget(text);
    layout->addWidget(buttons);
    // The fixed width gives the word-wrapped text a line length to wrap to; the height follows
    // from the layout.
    dialog->setFixedWidth(380);
    m_dialog = dialog;
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void RatingPromptDialog::rate()
{
    // Holds the resolver for the rest of the function, so it cannot go away between the lookups.
    const std::shared_ptr<di::Resolver> resolver = m_resolver.lock();
    if (!resolver)
        return;
    const std::shared_ptr<AppProperties> properties = OptionalRequirement<AppProperties>(resolver).get();
    const std::optional<platform::Url> review = properties ? properties->appStoreReviewURL() : std::nullopt;
    // Only a web address reaches the workspace service; a missing or other kind of address ends
    // here without a message.
    if (!review || !review->isWebAddress())
        return;
    const std::shared_ptr<AppCoordinator> coordinator = OptionalRequirement<AppCoordinator>(resolver).get();
    // There may be no main window when the button is pressed, so each link down to the workspace
    // service is tested before use.
    const std::shared_ptr<AppWindowControllerCoordinator> main = coordinator ? coordinator->currentAppWindowCoordinator() : nullptr;
    if (main && main->workspaceService())
        main->workspaceService()->open(*review);
}

} // namespace lumivast
