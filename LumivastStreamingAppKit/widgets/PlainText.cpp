/*
 * Escapes tool tip text only where Qt would otherwise interpret it as markup.
 */
#include "LumivastStreamingAppKit/widgets/PlainText.h"

#include <QTextDocument>

namespace lumivast {

QString plainToolTip(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpacePre);
}

} // namespace lumivast
