#pragma once

#include "LumivastStreamingAppKit/platform/images/ImageLoader.h"

#include <QImage>
#include <QSize>
#include <QUrl>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QWidget;

namespace lumivast::platform {

struct ImageViewOptions {
    // Shown while the load runs, and kept when it ends without an image.
    std::optional<QImage> placeholder;
    // The placeholder only after a load that ends without an image; while the load runs the
    // view keeps what it shows.
    bool delayPlaceholder = false;
    // An image that was not in memory fades in (over kImageFadeSeconds).
    bool fade = false;
    // Decoded no larger than this (see ImageLoader::Options).
    std::optional<QSize> thumbnailPixelSize;
};

inline constexpr double kImageFadeSeconds = 0.3;

// Runs on the main queue once the load has ended: the image, or nothing.
using ImageViewCompletion = std::function<void(const std::optional<QImage>& image)>;

// Loads the URL's image into a label (its pixmap) or a button (its icon). Starting a load
// first cancels the view's running one, so a reused view never shows the image of what it
// showed before; destroying the view cancels it too. Without a delayed placeholder the view
// shows the placeholder, or nothing, as soon as the load starts. No URL ends the load at once,
// without an image. Main thread only.
void loadImage(QLabel* label, const std::optional<QUrl>& url, const ImageViewOptions& options = {},
               ImageViewCompletion completion = {}, const ImageLoader& loader = ImageLoader::shared());
void loadImage(QAbstractButton* button, const std::optional<QUrl>& url, const ImageViewOptions& options = {},
               ImageViewCompletion completion = {}, const ImageLoader& loader = ImageLoader::shared());

// Cancels the view's running load, if any; what it shows stays.
void cancelImageLoad(QWidget* view);

} // namespace lumivast::platform
