/*
 * Wraps the icon lookup's callbacks in signals that deliver one value and complete, or fail. The
 * functions given to the signals capture the shared lookup and the page address, not the service,
 * so a signal stays usable after the service is destroyed.
 */
#include "LumivastStreamingAppKit/web/BaseFavIconDownloadService.h"

#include "LumivastStreamingAppKit/web/FavIconLookup.h"

namespace lumivast {

using platform::Disposable;
using platform::Observer;
using platform::Signal;
using platform::SignalError;

// A null lookup is replaced by a default one, so the other methods use m_lookup unchecked.
BaseFavIconDownloadService::BaseFavIconDownloadService(std::shared_ptr<FavIconLookup> lookup)
    : m_lookup(lookup ? std::move(lookup) : std::make_shared<FavIconLookup>())
{
}

Signal<QImage> BaseFavIconDownloadService::downloadPreferred(const platform::Url& url, std::optional<int> width,
                                                             std::optional<int> height) const
{
    return Signal<QImage>([lookup = m_lookup, pageUrl = url.toQUrl(), width, height](const Observer<QImage>& observer) {
        // An address the lookup rejects comes back as the return value and the callback is then
        // never called. The observer therefore hears of a failure by one of the two ways, not
        // both.
        const std::optional<SignalError> failedAtOnce =
            lookup->downloadPreferred(pageUrl, width, height, [observer](const FavIconLookup::IconResult& result) {
                if (const auto* image = std::get_if<QImage>(&result)) {
                    observer.next(*image);
                    observer.completed();
                } else {
                    observer.failed(std::get<SignalError>(result));
                }
            });
        if (failedAtOnce)
            observer.failed(*failedAtOnce);
        // The lookup cannot be stopped: ending the observation only drops its result.
        return Disposable();
    });
}

Signal<QList<QImage>> BaseFavIconDownloadService::downloadAll(const platform::Url& url) const
{
    return Signal<QList<QImage>>([lookup = m_lookup, pageUrl = url.toQUrl()](const Observer<QList<QImage>>& observer) {
        lookup->downloadAll(pageUrl, [observer](const QList<FavIconLookup::IconResult>& results) {
            QList<QImage> images;
            // Failed candidates are left out and the rest keep their order: of five results with
            // two images, the observer gets a list of two. A rejected address arrives as a single
            // failed result, so it ends in the same error as a page whose icons all failed.
            for (const FavIconLookup::IconResult& result : results) {
                if (const auto* image = std::get_if<QImage>(&result))
                    images.append(*image);
            }
            if (images.isEmpty()) {
                observer.failed(SignalError(errorDomain, 1));
                return;
            }
            observer.next(images);
            observer.completed();
        });
        return Disposable();
    });
}

} // namespace lumivast
