#include "LumivastStreamingAppKit/widgets/StorageMessageBox.h"

#include "LumivastStreamingAppKit/platform/FocusReturn.h"
#include "LumivastStreamingAppKit/widgets/style/MessageBoxStyle.h"

#include <QMessageBox>

namespace lumivast {

QMessageBox* makeStorageMessageBox(QWidget* window, const QString& heading, const QString& text)
{
    auto* box = new QMessageBox(window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    box->setTextFormat(Qt::PlainText);
    box->setWindowTitle(heading);
    box->setText(heading);
    box->setInformativeText(text);
    style::apply(*box, style::messageBox::standard);
    platform::returnFocusWhenHidden(box);
    return box;
}

} // namespace lumivast
