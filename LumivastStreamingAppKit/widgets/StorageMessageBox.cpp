#include "LumivastStreamingAppKit/widgets/StorageMessageBox.h"

#include "LumivastStreamingAppKit/platform/keys/FocusReturn.h"
#include "LumivastStreamingAppKit/widgets/style/MessageBoxStyle.h"

#include <QLabel>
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
    // Qt wraps only a text it takes for markup: a long plain heading would run past the box.
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
        label->setWordWrap(true);
    box->setInformativeText(text);
    // The text names files and what the system said of them; QMessageBox::setTextFormat() reaches
    // only the heading, and its second label would take such a text for markup and open links.
    if (auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        informative->setTextFormat(Qt::PlainText);
        informative->setOpenExternalLinks(false);
    }
    // Qt's box reads its labels only as its children: the description carries the whole message,
    // which a screen reader reads as the box comes up.
    box->setAccessibleDescription(heading + QLatin1Char('\n') + text);
    style::apply(*box, style::messageBox::standard());
    platform::returnFocusWhenHidden(box);
    return box;
}

} // namespace lumivast
