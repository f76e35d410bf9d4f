#pragma once

#include "LumivastStreamingAppKit/library/FilesViewModel.h"

#include <QWidget>

#include <memory>

namespace lumivast {

class ModernFilesBrowserViewController;

// The local files page: the list of the granted folders filling it. Main thread only.
class FilesViewController : public QWidget {
    Q_OBJECT
public:
    // The list is made with the view model's list view model, which then reloads it; without a
    // view model (or without a list view model) the list stays empty.
    explicit FilesViewController(std::shared_ptr<FilesViewModel> viewModel, QWidget* parent = nullptr);

    const std::shared_ptr<FilesViewModel>& viewModel() const { return m_viewModel; }
    ModernFilesBrowserViewController* filesBrowserViewController() const { return m_filesBrowserViewController; }

private:
    std::shared_ptr<FilesViewModel> m_viewModel;
    ModernFilesBrowserViewController* m_filesBrowserViewController;
};

} // namespace lumivast
