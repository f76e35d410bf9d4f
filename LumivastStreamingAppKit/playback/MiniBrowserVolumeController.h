#pragma once

#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/events/reactive/PassthroughSubject.h"

#include <QWidget>

#include <memory>

class QSlider;

namespace lumivast {

class ContentSettingService;

// The volume the popover follows: a mute sends 0, an unmute the service's volume at that
// moment, a volume change its value. Main thread only.
class MiniBrowserVolumeControllerViewModel {
public:
    explicit MiniBrowserVolumeControllerViewModel(std::shared_ptr<ContentSettingService> contentSettingService);

    const std::shared_ptr<ContentSettingService>& contentSettingService() const { return m_contentSettingService; }
    // The user moved the slider: the service's user volume.
    void setVolume(double volume);

    platform::Signal<double> volumeObserver() const { return m_volumeObserver; }

private:
    std::shared_ptr<ContentSettingService> m_contentSettingService;
    platform::PassthroughSubject<double> m_volumeObserver;
    platform::DisposeBag m_disposeBag;
};

// The rounded grey popover of the control bar's volume button: one slider, 0 to 1 as 0 to 100.
// It opens at the service's volume (even while muted) and follows the view model; a value that
// came from the service is not written back. Main thread only.
class MiniBrowserVolumeController : public QWidget {
    Q_OBJECT
public:
    static constexpr int sliderSteps = 100;

    explicit MiniBrowserVolumeController(std::shared_ptr<MiniBrowserVolumeControllerViewModel> viewModel, QWidget* parent = nullptr);

    QSlider* volumeSlider() const { return m_volumeSlider; }

private:
    std::shared_ptr<MiniBrowserVolumeControllerViewModel> m_viewModel;
    QSlider* m_volumeSlider;
    platform::DisposeBag m_disposeBag;
};

} // namespace lumivast
