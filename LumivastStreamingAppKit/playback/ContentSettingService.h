#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/platform/events/NotificationCenter.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/events/reactive/PassthroughSubject.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"

#include <functional>
#include <memory>
#include <optional>

namespace lumivast {

// One adjustable viewing value; players act on brightness, saturation and contrast only.
enum class ContentSetting { alpha, brightness, saturation, contrast, currentVideoVolume };

// What brightness, saturation and contrast apply to in a page.
enum class FilterMode { videoOnly, everything };

// The viewing adjustments of one main window, carried into picture-in-picture and back.
// Nothing is stored: every window starts from the defaults (1.0 everywhere, `everything`,
// not muted). The colour and opacity setters post "ContentSettingChange" with the service as
// object and no user info, even when the value did not change; the volume and mute state
// travel on the three signals and post nothing. Main thread only.
class ContentSettingService {
public:
    virtual ~ContentSettingService() = default;

    virtual double windowOpacity() const = 0;
    virtual double videoBrightness() const = 0;
    virtual double saturation() const = 0;
    virtual double contrast() const = 0;
    virtual FilterMode filterMode() const = 0;
    // 0.0 to 1.0. Muting leaves it as it is.
    virtual double volume() const = 0;
    virtual bool isVideoMuted() const = 0;

    // The volume after every change, without repeats.
    virtual platform::Signal<double> videoVolumeObserver() const = 0;
    // The mute state after every change, without repeats.
    virtual platform::Signal<bool> isVideoMutedObserver() const = 0;
    // Every volume the user chose, repeats included; the page's video follows it.
    virtual platform::Signal<double> userVolumeObserver() const = 0;

    // Stored unchanged (no clamping), then "ContentSettingChange".
    virtual void setWindowOpacity(double value) = 0;
    virtual void setVideoBrightness(double value) = 0;
    virtual void setSaturation(double value) = 0;
    virtual void setContrast(double value) = 0;
    virtual void setFilterMode(FilterMode mode) = 0;

    // The handler receives the service after each "ContentSettingChange" of this service, on
    // the main thread, while the token lives and the service exists. Not called at once:
    // holders read the current values themselves first.
    [[nodiscard]] virtual platform::NotificationToken observe(std::function<void(ContentSettingService&)> handler) = 0;

    // Muting keeps the volume for unmuting; unmuting restores and publishes it. A mute while
    // muted, or an unmute while not muted, does nothing.
    virtual void setVideoMuted(bool muted) = 0;
    // Silences a sounding volume, keeping it, or restores the kept one; the mute state is not
    // touched. The resulting volume always goes to userVolumeObserver.
    virtual void toggleVideoMute() = 0;
    // The two volume writers below take a volume as a number from anywhere (a page's script, a
    // slider): one that is not finite is dropped whole, with nothing changed and nothing sent;
    // a finite one is clamped to 0.0 ... 1.0 first.
    // A volume the user chose: stored, published, and sent to the page.
    virtual void setUserVideoVolume(double volume) = 0;
    // What the page's video reports: the mute state first, then the volume. Nothing goes back
    // to the page.
    virtual void updateVideoVolume(double volume, bool isMuted) = 0;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, ContentSettingService)

class BaseContentSettingService : public ContentSettingService {
public:
    BaseContentSettingService();
    BaseContentSettingService(const BaseContentSettingService&) = delete;
    BaseContentSettingService& operator=(const BaseContentSettingService&) = delete;

    double windowOpacity() const override { return m_windowOpacity; }
    double videoBrightness() const override { return m_videoBrightness; }
    double saturation() const override { return m_saturation; }
    double contrast() const override { return m_contrast; }
    FilterMode filterMode() const override { return m_filterMode; }
    double volume() const override { return m_volume; }
    bool isVideoMuted() const override { return m_isVideoMuted; }
    // The volume kept while muted or silenced.
    std::optional<double> unmutedVolume() const { return m_unmutedVolume; }

    platform::Signal<double> videoVolumeObserver() const override { return m_videoVolumeObserver; }
    platform::Signal<bool> isVideoMutedObserver() const override { return m_isVideoMutedObserver; }
    platform::Signal<double> userVolumeObserver() const override { return m_userVolumeObserver; }

    void setWindowOpacity(double value) override;
    void setVideoBrightness(double value) override;
    void setSaturation(double value) override;
    void setContrast(double value) override;
    void setFilterMode(FilterMode mode) override;

    [[nodiscard]] platform::NotificationToken observe(std::function<void(ContentSettingService&)> handler) override;

    void setVideoMuted(bool muted) override;
    void toggleVideoMute() override;
    void setUserVideoVolume(double volume) override;
    void updateVideoVolume(double volume, bool isMuted) override;

private:
    void postChange();
    void publishVolume(double volume);

    double m_windowOpacity = 1.0;
    double m_videoBrightness = 1.0;
    double m_saturation = 1.0;
    double m_contrast = 1.0;
    FilterMode m_filterMode = FilterMode::everything;
    double m_volume = 1.0;
    platform::PassthroughSubject<double> m_videoVolumeObserver;
    // Every volume change goes here first; its de-duplicated stream feeds the public signal.
    platform::Property<double> m_volumeProperty{1.0};
    platform::PassthroughSubject<bool> m_isVideoMutedObserver;
    platform::Property<bool> m_mutedProperty{false};
    bool m_isVideoMuted = false;
    std::optional<double> m_unmutedVolume;
    platform::PassthroughSubject<double> m_userVolumeObserver;
    // Observers hold it weakly: a notification after the service is gone does nothing.
    std::shared_ptr<BaseContentSettingService*> m_self = std::make_shared<BaseContentSettingService*>(this);
    // Last, so that the wiring ends before the signals it feeds.
    platform::DisposeBag m_disposeBag;
};

} // namespace lumivast
