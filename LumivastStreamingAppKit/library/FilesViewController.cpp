/*
 * Fills a widget with the local files list and links the two sides: the list gets its view model,
 * and the view model a weak reference to the list for reloads.
 */
#include "LumivastStreamingAppKit/library/FilesViewController.h"

#include "LumivastStreamingAppKit/library/ModernFilesBrowserViewController.h"

#include <QVBoxLayout>

namespace lumivast {

FilesViewController::FilesViewController(std::shared_ptr<FilesViewModel> viewModel, QWidget* parent)
    : QWidget(parent), m_viewModel(std::move(viewModel)), m_filesBrowserViewController(new ModernFilesBrowserViewController(this))
{
    setObjectName(QStringLiteral("FilesViewController"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_filesBrowserViewController);

    const std::shared_ptr<FilesBrowserViewModel> list = m_viewModel ? m_viewModel->filesBrowserViewModel() : nullptr;
    m_filesBrowserViewController->setViewModel(list);
    // Comes after setViewModel() because setting the list reloads it at once, and by then it needs
    // its source of rows.
    if (list)
        list->setModernViewController(m_filesBrowserViewController->weakReference());
}

} // namespace lumivast
