/*
 * Shows the local files page in a window-modal dialog under a bar with a heading and an edit
 * button. present() brings forward a visible dialog of the same window or makes a new one, whose
 * constructor builds the widgets and then starts a coordinator on the empty page widget. The
 * coordinator is given the edit mode property that the button flips, and it reports an opened file
 * through the delegate call, which closes the dialog. The show and hide handlers move the keyboard
 * focus into the list and back to the window below.
 */
#include "LumivastStreamingAppKit/library/LocalFilesDialog.h"

#include "LumivastStreamingAppKit/library/FilesViewController.h"
#include "LumivastStreamingAppKit/library/ModernFilesBrowserViewController.h"
#include "LumivastStreamingAppKit/widgets/EditButton.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QListView>
#include <QShowEvent>
#include <QVBoxLayout>

namespace lumivast {

namespace {

constexpr int dialogWidth = 520;
constexpr int dialogHeight = 560;

} // namespace

LocalFilesDialog* LocalFilesDialog::present(QWidget* window, std::weak_ptr<NavigationService> navigationService,
                                            std::shared_ptr<di::Resolver> resolver)
{
    // One "My Videos" per window: asked for again, the one open comes forward.
    if (QWidget* host = window ? window->window() : nullptr) {
        // A closed dialog is deleted a little later, not at once, so it can still be found among
        // the children; the visibility test passes over it.
        for (LocalFilesDialog* open : host->findChildren<LocalFilesDialog*>(Qt::FindDirectChildrenOnly)) {
            if (open->isVisible()) {
                open->raise();
                open->activateWindow();
                return open;
            }
        }
    }
    // With a null `window` there is nothing to search, so each such call makes a new dialog
    // without a parent.
    auto* dialog = new LocalFilesDialog(window, std::move(navigationService), std::move(resolver));
    // The returned pointer is good only until the dialog closes, since closing it leads to its
    // deletion.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

LocalFilesDialog::LocalFilesDialog(QWidget* window, std::weak_ptr<NavigationService> navigationService,
                                   std::shared_ptr<di::Resolver> resolver)
    : QDialog(window ? window->window() : nullptr), m_editButton(new EditButton)
{
    setObjectName(QStringLiteral("LocalFilesDialog"));
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    resize(dialogWidth, dialogHeight);
    setAutoFillBackground(true);
    // Child widgets inherit this palette, which is how the heading gets its text colour.
    QPalette dark = palette();
    dark.setColor(QPalette::Window, style::files().dialogBackground);
    dark.setColor(QPalette::WindowText, style::files().title);
    setPalette(dark);

    auto* bar = new QWidget;
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(16, 12, 16, 8);
    auto* heading = new QLabel(title);
    QFont headingFont = heading->font();
    headingFont.setPixelSize(15);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    barLayout->addWidget(heading);
    barLayout->addStretch();
    m_editButton->setText(QStringLiteral("Edit"));
    m_editButton->setFixedSize(64, 26);
    barLayout->addWidget(m_editButton);
    connect(m_editButton, &QAbstractButton::clicked, this, &LocalFilesDialog::toggleEditMode);

    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(page, 1);

    m_coordinator = std::make_shared<FilesViewControllerCoordinator>(page, m_editMode, std::move(navigationService),
                                                                     std::move(resolver));
    // Set before start(), so the coordinator has its delegate from its first step on.
    m_coordinator->setDelegate(FilesViewControllerCoordinatorDelegate::weakReference());
    m_coordinator->start();
}

LocalFilesDialog::~LocalFilesDialog() = default;

void LocalFilesDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimized window is restored, and
    // must not move the focus; nor is it taken from a widget of the dialog that has it already.
    if (event->spontaneous() || isAncestorOf(QApplication::focusWidget()))
        return;
    if (auto* page = qobject_cast<FilesViewController*>(m_coordinator->viewController())) {
        if (ModernFilesBrowserViewController* list = page->filesBrowserViewController())
            list->collectionView()->setFocus(Qt::OtherFocusReason);
    }
}

void LocalFilesDialog::hideEvent(QHideEvent* event)
{
    // The window under the dialog has the keyboard back, where it was before the dialog came.
    const bool hadKeyboard = isActiveWindow() || !QApplication::activeWindow();
    QDialog::hideEvent(event);
    // `hadKeyboard` was read before the base handler ran. If another window of the application is
    // active, it is false and that window stays in front. A dialog without a parent has nothing to
    // activate.
    if (hadKeyboard && !event->spontaneous() && parentWidget() && parentWidget()->window()->isVisible())
        parentWidget()->window()->activateWindow();
}

void LocalFilesDialog::filesViewControllerCoordinatorDidOpenFile()
{
    // Deletion is left to the event loop, so the coordinator that makes this call is not destroyed
    // in the middle of it.
    close();
}

void LocalFilesDialog::toggleEditMode()
{
    // The new state is worked out from the property before it changes, and the button then follows
    // it: off gives `on` = true, and the next click gives false.
    const bool on = m_editMode.value() == EditMode::off;
    m_editMode.setValue(on ? EditMode::on : EditMode::off);
    m_editButton->setEditModeOn(on);
    m_editButton->updateAppearance();
}

} // namespace lumivast
