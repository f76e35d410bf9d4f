#pragma once

#include "LumivastDIKit/Container.h"
#include "LumivastStreamingAppKit/library/FilesViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"
#include "LumivastStreamingAppKit/widgets/EditMode.h"

#include <QDialog>

#include <memory>

namespace lumivast {

class EditButton;
class NavigationService;

// "My Videos": the local files page as a window-modal dialog over a main window, with an
// Edit/Done button that switches the page's edit mode. Opening a file closes it. The list has the
// keyboard when it opens (Up and Down move along the rows, Return opens one); Escape closes it
// and the window under it has the keyboard back. Main thread only.
class LocalFilesDialog : public QDialog, public FilesViewControllerCoordinatorDelegate {
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("My Videos");

    // Opens the dialog over `window`, or brings forward the one already open over it (and returns
    // that one); the dialog deletes itself once closed. A chosen file opens
    // through `navigationService` (the window's, held weakly); services come from `resolver`
    // (the main container when none).
    static LocalFilesDialog* present(QWidget* window, std::weak_ptr<NavigationService> navigationService,
                                     std::shared_ptr<di::Resolver> resolver = nullptr);

    LocalFilesDialog(QWidget* window, std::weak_ptr<NavigationService> navigationService,
                     std::shared_ptr<di::Resolver> resolver = nullptr);
    ~LocalFilesDialog() override;

    const platform::Property<EditMode>& editMode() const { return m_editMode; }
    EditButton* editButton() const { return m_editButton; }
    FilesViewControllerCoordinator& coordinator() const { return *m_coordinator; }

    // ---- FilesViewControllerCoordinatorDelegate
    void filesViewControllerCoordinatorDidOpenFile() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void toggleEditMode();

    platform::Property<EditMode> m_editMode{EditMode::off};
    EditButton* m_editButton;
    std::shared_ptr<FilesViewControllerCoordinator> m_coordinator;
};

} // namespace lumivast
