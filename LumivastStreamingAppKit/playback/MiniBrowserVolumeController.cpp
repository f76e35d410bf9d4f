/*
 * Ties a volume held by the content settings service to a horizontal slider, in both directions.
 * Mute and volume changes come from the service through the view model's subject and move the
 * slider. A move by the user goes the other way, through setVolume() to the service. Both
 * constructors subscribe at once and keep the subscriptions in their object's dispose bag.
 */
#include "LumivastStreamingAppKit/playback/MiniBrowserVolumeController.h"

#include "LumivastStreamingAppKit/playback/ContentSettingService.h"
#include "LumivastStreamingAppKit/widgets/RoundedCornersView.h"
#include "LumivastStreamingAppKit/widgets/style/ControlStyles.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace lumivast {

namespace {

int sliderPosition(double volume)
{
    // std::clamp would let a NaN through, and lround() gives no specified result for one. Infinity
    // also ends at 0, not at the top.
    if (!std::isfinite(volume))
        return 0;
    // 0.456 becomes 45.6 and rounds to 46; 1.7 is clamped to 1 and gives 100.
    return int(std::lround(std::clamp(volume, 0.0, 1.0) * MiniBrowserVolumeController::sliderSteps));
}

} // namespace

MiniBrowserVolumeControllerViewModel::MiniBrowserVolumeControllerViewModel(std::shared_ptr<ContentSettingService> contentSettingService)
    : m_contentSettingService(std::move(contentSettingService))
{
    platform::PassthroughSubject<double> out = m_volumeObserver;
    // The service outlives the view model: the window's service set holds it.
    ContentSettingService* service = m_contentSettingService.get();
    m_disposeBag.add(service->isVideoMutedObserver().observe([out, service](const bool& muted) mutable {
        out.send(muted ? 0.0 : service->volume());
    }));
    // Sent on without a look at the mute state, so a volume change while muted moves the slider
    // off 0.
    m_disposeBag.add(service->videoVolumeObserver().observe([out](const double& volume) mutable { out.send(volume); }));
}

void MiniBrowserVolumeControllerViewModel::setVolume(double volume)
{
    m_contentSettingService->setUserVideoVolume(volume);
}

MiniBrowserVolumeController::MiniBrowserVolumeController(std::shared_ptr<MiniBrowserVolumeControllerViewModel> viewModel,
                                                         QWidget* parent)
    : QWidget(parent), m_viewModel(std::move(viewModel))
{
    setObjectName(QStringLiteral("MiniBrowserVolumeController"));
    // Shown in a popover window of its own, which a screen reader names by it.
    setAccessibleName(tr("Volume"));
    auto* rounded = new RoundedCornersView(this);
    rounded->setCornerRadius(style::overlayPanel::volume().cornerRadius);
    QPalette palette = rounded->palette();
    palette.setColor(QPalette::Window, style::overlayPanel::volume().background);
    rounded->setPalette(palette);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(rounded);

    m_volumeSlider = new QSlider(Qt::Horizontal, rounded);
    m_volumeSlider->setObjectName(QStringLiteral("volumeSlider"));
    m_volumeSlider->setAccessibleName(tr("Volume"));
    m_volumeSlider->setRange(0, sliderSteps);
    m_volumeSlider->setFixedWidth(120);
    m_volumeSlider->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(rounded);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->addWidget(m_volumeSlider);

    // Set before valueChanged is connected, so that opening at a rounded position writes nothing
    // to the service.
    m_volumeSlider->setValue(sliderPosition(m_viewModel->contentSettingService()->volume()));
    const QPointer<QSlider> slider(m_volumeSlider);
    m_disposeBag.add(m_viewModel->volumeObserver().observe([slider](const double& volume) {
        if (!slider)
            return;
        // Without this, a mute's 0 would go back through setVolume() as the user's volume, and
        // 0.456 would return as 0.46.
        const QSignalBlocker fromService(slider);
        slider->setValue(sliderPosition(volume));
    }));
    // Position 46 gives 0.46. The cast matters: integer division would give 0 for each position
    // below 100.
    connect(m_volumeSlider, &QSlider::valueChanged, this,
            [this](int value) { m_viewModel->setVolume(double(value) / sliderSteps); });
}

} // namespace lumivast
