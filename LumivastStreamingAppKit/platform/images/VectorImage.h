#pragma once

#include "LumivastStreamingAppKit/platform/process/Bundle.h"

#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <optional>

namespace lumivast::platform {

// The vector image asset "images/<name>.svg" of the bundle, drawn to fill `size` (in
// device-independent pixels) at the given pixel density; nothing when the asset is missing or
// unreadable, or the size is empty. Main thread only (a pixmap).
std::optional<QPixmap> vectorImage(const QString& name, QSize size, qreal devicePixelRatio = 1.0,
                                   const Bundle& bundle = Bundle::main());

// The same drawn on a transparent image of `pixelSize` pixels; any thread.
std::optional<QImage> vectorImagePixels(const QString& name, QSize pixelSize, const Bundle& bundle = Bundle::main());

} // namespace lumivast::platform
