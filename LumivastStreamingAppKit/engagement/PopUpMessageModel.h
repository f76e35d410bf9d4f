#pragma once

#include "LumivastStreamingAppKit/platform/desktop/Url.h"

#include <QImage>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QWidget;

namespace lumivast {

// What a pop-up message says. The texts come from a downloaded document: they are shown as
// plain text, never as markup.
struct PopUpMessageModel {
    QString title;
    QString message;
    // The link button's label.
    QString cta;
    platform::Url linkUrl;
    std::optional<platform::Url> imageUrl;
};

// A pop-up's content and whom it tells that the user is done with it.
struct PopUpMessageViewModel {
    // Called with the pop-up's window once the user followed the link or closed the pop-up;
    // with none when the window went before the user did either.
    using Callback = std::function<void(QWidget* window)>;

    PopUpMessageModel model;
    Callback callback;

    // The image's address when it may be downloaded: an http or https one. Anything else (a
    // file on this machine, another scheme) is never read.
    std::optional<QUrl> imageRequestUrl() const;
    // The link when it may be opened: an http or https one. A downloaded document must not make
    // the desktop start whatever handles another scheme.
    std::optional<platform::Url> openableLinkUrl() const;

    // Shown from the start, and kept when the model has no image or its image does not arrive:
    // the package's "popUpMessageImage".
    static QImage placeholderImage();
};

} // namespace lumivast
