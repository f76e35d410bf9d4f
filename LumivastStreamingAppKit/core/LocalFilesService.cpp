/*
 * Joins the absolute texts of URLs with commas inside square brackets; an empty list gives "[]".
 */
#include "LumivastStreamingAppKit/core/LocalFilesService.h"

#include <QStringList>

namespace lumivast {

QString describeUrls(const QList<platform::Url>& urls)
{
    QStringList texts;
    texts.reserve(urls.size());
    for (const platform::Url& url : urls)
        texts << url.absoluteString();
    return u'[' + texts.join(QStringLiteral(", ")) + u']';
}

} // namespace lumivast
