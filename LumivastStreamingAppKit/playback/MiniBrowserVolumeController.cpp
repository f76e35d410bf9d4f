#include "LumivastStreamingAppKit/playback/MiniBrowserVolumeController.h"

#include "LumivastStreamingAppKit/playback/ContentSettingService.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>

namespace lumivast {

MiniBrowserVolumeControllerViewModel::MiniBrowserVolumeControllerViewModel(std::shared_ptr<ContentSettingService> contentSettingService)
    : m_contentSettingService(std::move(contentSettingService))
{
    platform::PassthroughSubject<double> out = volumeValue;
    ContentSettingService* service = m_contentSettingService.get();
    m_disposeBag.add(service->videoVolumeObserver().observe([out, service](const double& volume) mutable {
        out.send(service->isVideoMuted() ? 0.0 : volume);
    }));
    m_disposeBag.add(service->isVideoMutedObserver().observe([out, service](const bool& muted) mutable {
        out.send(muted ? 0.0 : service->volume());
    }));
}

double MiniBrowserVolumeControllerViewModel::currentVolume() const
{
    return m_contentSettingService->isVideoMuted() ? 0.0 : m_contentSettingService->volume();
}

void MiniBrowserVolumeControllerViewModel::setVolume(double volume)
{
    m_contentSettingService->setUserVideoVolume(volume);
}

MiniBrowserVolumeController::MiniBrowserVolumeController(std::shared_ptr<MiniBrowserVolumeControllerViewModel> viewModel,
                                                         QWidget* parent)
    : QWidget(parent), m_viewModel(std::move(viewModel)), m_slider(new QSlider(Qt::Horizontal, this))
{
    setObjectName(QStringLiteral("MiniBrowserVolumeController"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(m_slider);
    m_slider->setRange(0, 100);
    m_slider->setValue(int(std::lround(m_viewModel->currentVolume() * 100)));
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) { m_viewModel->setVolume(value / 100.0); });
    const QPointer<QSlider> slider(m_slider);
    m_disposeBag.add(m_viewModel->volumeValue.observe([slider](const double& volume) {
        if (!slider)
            return;
        const QSignalBlocker quiet(slider);
        slider->setValue(int(std::lround(volume * 100)));
    }));
}

} // namespace lumivast
