#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace lumivast {

// The document's own title from what the web engine reports for a page at `url`. The engine
// reports a page without a title by its address instead ("host:port/path", the address
// without "http://", or the host alone for its error pages): that is none.
std::optional<QString> documentTitle(const QString& engineTitle, const QUrl& url);

} // namespace lumivast
