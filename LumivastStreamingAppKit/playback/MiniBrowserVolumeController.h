#pragma once

#include "LumivastStreamingAppKit/platform/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/reactive/PassthroughSubject.h"

#include <QWidget>

#include <memory>

class QSlider;

namespace lumivast {

class ContentSettingService;

// The volume the accessory shows: the service's volume, 0 while muted.
class MiniBrowserVolumeControllerViewModel {
public:
    explicit MiniBrowserVolumeControllerViewModel(std::shared_ptr<ContentSettingService> contentSettingService);

    const std::shared_ptr<ContentSettingService>& contentSettingService() const { return m_contentSettingService; }
    double currentVolume() const;
    // The user moved the slider.
    void setVolume(double volume);

    platform::PassthroughSubject<double> volumeValue;

private:
    std::shared_ptr<ContentSettingService> m_contentSettingService;
    platform::DisposeBag m_disposeBag;
};

// The volume slider of the control bar's accessory window.
class MiniBrowserVolumeController : public QWidget {
    Q_OBJECT
public:
    explicit MiniBrowserVolumeController(std::shared_ptr<MiniBrowserVolumeControllerViewModel> viewModel, QWidget* parent = nullptr);

    QSlider* slider() const { return m_slider; }

private:
    std::shared_ptr<MiniBrowserVolumeControllerViewModel> m_viewModel;
    QSlider* m_slider;
    platform::DisposeBag m_disposeBag;
};

} // namespace lumivast
