/*
 * Collects the icons on offer and publishes them as a list of sections, in colour or without it.
 * The constructor starts a favicon lookup whose images are stored twice, as downloaded and in
 * grey. Images, an error and completion each lead to reloadSections(), which rebuilds the list
 * from the stored favicons and the built-in icons. The processing property is true during the
 * lookup and each rebuild, and the filter's observer consults it before starting a rebuild. Picks
 * name a section and item of the current list.
 */
#include "LumivastStreamingAppKit/channels/IconPickerViewControllerViewModel.h"

#include "LumivastStreamingAppKit/channels/DefaultChannelProvider.h"
#include "LumivastStreamingAppKit/core/FavIconDownloadService.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/widgets/ImageExtensions.h"

namespace lumivast {

IconPickerViewControllerViewModel::IconPickerViewControllerViewModel(platform::Url iconUrl,
                                                                     std::shared_ptr<FavIconDownloadService> favIconDownloadService)
    : m_iconUrl(std::move(iconUrl)), m_favIconDownloadService(std::move(favIconDownloadService))
{
    loadFavIcons();
    m_disposeBag.add(m_grayScaleFilterState.observe([this](GrayScaleFilterState) {
        // The running lookup rebuilds the sections when it ends, with the state of that moment.
        if (!m_processingIcons.value())
            reloadSections();
    }));
}

// Defined here rather than in the header because the unique_ptr needs the complete
// DefaultChannelProvider, which the header only declares.
IconPickerViewControllerViewModel::~IconPickerViewControllerViewModel() = default;

void IconPickerViewControllerViewModel::loadFavIcons()
{
    m_processingIcons.setValue(true);
    // Without a service there are no favicons to wait for; the rebuild offers the built-in icons
    // and lowers the processing flag.
    if (!m_favIconDownloadService) {
        reloadSections();
        return;
    }
    // Delivery is moved to the main thread before the callbacks touch the lists. Images followed
    // by completion cause two rebuilds, the second again from the stored lists.
    m_disposeBag.add(m_favIconDownloadService->downloadAll(m_iconUrl)
                         .observeOnMain()
                         .timeout(timeoutSeconds, platform::SignalError(timeoutErrorDomain, 1))
                         .observe(
                             [this](const QList<QImage>& images) {
                                 storeFavIcons(images);
                                 reloadSections();
                             },
                             [this](const platform::SignalError& error) {
                                 platform::standardOutput(QStringLiteral("Error getting FavIcons: ") + error.localizedDescription());
                                 // A failure or timeout needs the rebuild too: it lowers the
                                 // processing flag, without which later filter switches would be
                                 // ignored.
                                 reloadSections();
                             },
                             [this] {
                                 platform::standardOutput(QStringLiteral("FavIcons request completed"));
                                 reloadSections();
                             }));
}

void IconPickerViewControllerViewModel::storeFavIcons(const QList<QImage>& images)
{
    m_unfilteredFavIcons.clear();
    m_filteredFavIcons.clear();
    for (const QImage& image : images) {
        // Measured in device-independent units: 100 x 100 pixels at a ratio of 2 count as 50 x 50
        // and stay, while 64 x 64 at that ratio count as 32 x 32 and are dropped.
        const QSizeF size = image.deviceIndependentSize();
        if (size.width() >= minimumIconSize && size.height() >= minimumIconSize)
            m_unfilteredFavIcons.append(image);
    }
    for (const QImage& image : std::as_const(m_unfilteredFavIcons)) {
        // An image that cannot be turned grey is left out, so the same index may mean different
        // icons in the two lists.
        if (const std::optional<QImage> grey = grayscaled(image))
            m_filteredFavIcons.append(*grey);
    }
}

// Observers are told after each change of the list, so they never see a half-built section.
// Replacing a filled list with favicons and built-in icons sends three signals, at 0, 1 and 2
// sections.
void IconPickerViewControllerViewModel::reloadSections()
{
    if (!m_processingIcons.value())
        m_processingIcons.setValue(true);
    if (!m_iconImageSections.isEmpty()) {
        m_iconImageSections.clear();
        m_didChange.send();
    }
    const bool filtered = m_grayScaleFilterState.value() == GrayScaleFilterState::on;
    if (!m_unfilteredFavIcons.isEmpty()) {
        m_iconImageSections.append({QStringLiteral("Icons for ") + m_iconUrl.host().value_or(QString()),
                                    filtered ? m_filteredFavIcons : m_unfilteredFavIcons});
        m_didChange.send();
    }
    // The built-in icons never change while the program runs: whitened and read once, not on
    // every rebuild (the white ones cost milliseconds to tint).
    if (!m_defaultChannelProvider)
        m_defaultChannelProvider = std::make_unique<DefaultChannelProvider>();
    // Both lists are shared by all view models: the first rebuild fills them whatever the filter,
    // and later ones only choose between them.
    static const QList<QImage> whiteIcons = m_defaultChannelProvider->iconImages();
    static const QList<QImage> colourIcons = m_defaultChannelProvider->colorIconImages();
    const QList<QImage>& defaults = filtered ? whiteIcons : colourIcons;
    if (!defaults.isEmpty()) {
        m_iconImageSections.append({QStringLiteral("Default Icons"), defaults});
        m_didChange.send();
    }
    // Lowered last, so that whoever reacts to the flag finds the finished list.
    m_processingIcons.setValue(false);
}

void IconPickerViewControllerViewModel::selectIcon(int section, int item)
{
    if (section < 0 || section >= m_iconImageSections.size())
        return;
    const QList<QImage>& images = m_iconImageSections[section].images;
    if (item < 0 || item >= images.size())
        return;
    // A copy, so that turning the pick grey leaves the section's image as it is.
    QImage image = images[item];
    if (m_grayScaleFilterState.value() == GrayScaleFilterState::on) {
        // If the conversion fails, the image is handed over as it stands in the section.
        if (const std::optional<QImage> grey = grayscaled(image))
            image = *grey;
    }
    if (IconPickerControllerViewModelDelegate* delegate = m_delegate.get())
        delegate->iconPickerViewModelDidSelect(image);
}

void IconPickerViewControllerViewModel::cancel()
{
    if (IconPickerControllerViewModelDelegate* delegate = m_delegate.get())
        delegate->iconPickerViewModelDidCancel();
}

} // namespace lumivast
