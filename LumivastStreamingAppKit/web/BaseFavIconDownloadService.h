/*
 * Declares a download service for site icons that answers through signals, with either one
 * preferred image for an optional width and height or a list of images. The lookup is held by
 * shared pointer, so several services may use one.
 */
#pragma once

#include "LumivastStreamingAppKit/core/FavIconDownloadService.h"

#include <memory>

namespace lumivast {

class FavIconLookup;

class BaseFavIconDownloadService final : public FavIconDownloadService {
public:
    static inline const QString errorDomain = QStringLiteral("FavIcon Error");

    // A lookup over the shared URL session unless given one.
    explicit BaseFavIconDownloadService(std::shared_ptr<FavIconLookup> lookup = nullptr);

    platform::Signal<QImage> downloadPreferred(const platform::Url& url, std::optional<int> width,
                                               std::optional<int> height) const override;
    platform::Signal<QList<QImage>> downloadAll(const platform::Url& url) const override;

private:
    std::shared_ptr<FavIconLookup> m_lookup;
};

} // namespace lumivast
