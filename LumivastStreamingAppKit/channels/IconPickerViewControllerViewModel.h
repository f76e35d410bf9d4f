#pragma once

#include "LumivastStreamingAppKit/platform/desktop/Url.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/events/reactive/PassthroughSubject.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"

#include <QImage>
#include <QList>
#include <QString>

#include <memory>

namespace lumivast {

class DefaultChannelProvider;
class FavIconDownloadService;

enum class GrayScaleFilterState { on, off };

struct IconImageSection {
    QString headerTitle;
    QList<QImage> images;
};

class IconPickerControllerViewModelDelegate : public platform::WeaklyReferenced<IconPickerControllerViewModelDelegate> {
public:
    virtual ~IconPickerControllerViewModelDelegate() = default;
    virtual void iconPickerViewModelDidCancel() = 0;
    virtual void iconPickerViewModelDidSelect(const QImage& image) = 0;
};

// The icons offered for a channel: the site's favicons of at least 50 x 50 (looked up once, at
// creation, giving up after five seconds) under "Icons for <host>", then the built-in icons under
// "Default Icons". With the black-and-white filter on (as it starts) favicons show in grey and
// built-in icons white, and a pick is handed back in grey; off, favicons as downloaded and
// built-in icons in colour. A switch of the filter while the lookup runs waits for its end.
// Main thread only.
class IconPickerViewControllerViewModel {
public:
    static constexpr double timeoutSeconds = 5.0;
    static constexpr int minimumIconSize = 50;
    static inline const QString timeoutErrorDomain = QStringLiteral("FavIcon Request Timeout");

    IconPickerViewControllerViewModel(platform::Url iconUrl, std::shared_ptr<FavIconDownloadService> favIconDownloadService);
    ~IconPickerViewControllerViewModel();

    void setDelegate(platform::WeakReference<IconPickerControllerViewModelDelegate> delegate) { m_delegate = std::move(delegate); }

    const platform::Url& iconUrl() const { return m_iconUrl; }
    platform::PassthroughSubject<platform::Void> didChange() const { return m_didChange; }
    platform::Property<bool> processingIcons() const { return m_processingIcons; }
    platform::Property<GrayScaleFilterState> grayScaleFilterState() const { return m_grayScaleFilterState; }
    const QList<QImage>& unfilteredFavIcons() const { return m_unfilteredFavIcons; }
    const QList<QImage>& filteredFavIcons() const { return m_filteredFavIcons; }
    const QList<IconImageSection>& iconImageSections() const { return m_iconImageSections; }

    void reloadSections();
    // Out of range: nothing.
    void selectIcon(int section, int item);
    void cancel();

private:
    void loadFavIcons();
    void storeFavIcons(const QList<QImage>& images);

    platform::Url m_iconUrl;
    std::shared_ptr<FavIconDownloadService> m_favIconDownloadService;
    platform::PassthroughSubject<platform::Void> m_didChange;
    platform::WeakReference<IconPickerControllerViewModelDelegate> m_delegate;
    platform::Property<bool> m_processingIcons{false};
    platform::Property<GrayScaleFilterState> m_grayScaleFilterState{GrayScaleFilterState::on};
    QList<QImage> m_unfilteredFavIcons;
    QList<QImage> m_filteredFavIcons;
    QList<IconImageSection> m_iconImageSections;
    std::unique_ptr<DefaultChannelProvider> m_defaultChannelProvider;
    // Last, so that every subscription ends before the values it touches go.
    platform::DisposeBag m_disposeBag;
};

} // namespace lumivast
