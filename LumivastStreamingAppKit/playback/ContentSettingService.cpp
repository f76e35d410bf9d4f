/*
 * Keeps one window's viewing adjustments in memory and announces them in two ways. Opacity, colour
 * and filter setters store the value and post a notification; volume and mute pass through
 * properties whose de-duplicated streams feed the public signals. A volume the user chose also
 * goes to userVolumeObserver, while one reported by the page does not, so it is not echoed back.
 * Muting and silencing share one kept volume.
 */
#include "LumivastStreamingAppKit/playback/ContentSettingService.h"

#include "LumivastStreamingAppKit/core/Notifications.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace lumivast {

namespace {

// A volume fit to store, or none for a number that is no volume at all.
std::optional<double> acceptedVolume(double volume)
{
    // std::clamp would let NaN through and turn an infinity into a limit. Finite values are
    // clamped: 1.7 becomes 1.0 and -0.2 becomes 0.0.
    if (!std::isfinite(volume))
        return std::nullopt;
    return std::clamp(volume, 0.0, 1.0);
}

} // namespace

BaseContentSettingService::BaseContentSettingService()
{
    // The properties replay their first values here, before anyone can subscribe, so a later
    // send of the value already held reaches nobody.
    m_disposeBag.add(m_volumeProperty.removeDuplicates().observe(
        [subject = m_videoVolumeObserver](const double& volume) mutable { subject.send(volume); }));
    m_disposeBag.add(m_mutedProperty.removeDuplicates().observe(
        [subject = m_isVideoMutedObserver](const bool& muted) mutable { subject.send(muted); }));
}

void BaseContentSettingService::postChange()
{
    // observe() registers with the same base-class pointer, so the sender matches.
    platform::NotificationCenter::defaultCenter().post(NotificationName::contentSettingChange(),
                                                       static_cast<ContentSettingService*>(this));
}

void BaseContentSettingService::publishVolume(double volume)
{
    // Stored before it is published, so a subscriber that reads volume() gets the new value.
    m_volume = volume;
    m_volumeProperty.setValue(volume);
}

void BaseContentSettingService::setWindowOpacity(double value)
{
    m_windowOpacity = value;
    postChange();
}

void BaseContentSettingService::setVideoBrightness(double value)
{
    m_videoBrightness = value;
    postChange();
}

void BaseContentSettingService::setSaturation(double value)
{
    m_saturation = value;
    postChange();
}

void BaseContentSettingService::setContrast(double value)
{
    m_contrast = value;
    postChange();
}

void BaseContentSettingService::setFilterMode(FilterMode mode)
{
    m_filterMode = mode;
    postChange();
}

platform::NotificationToken BaseContentSettingService::observe(std::function<void(ContentSettingService&)> handler)
{
    if (!handler)
        return {};
    // Delivery goes through the main queue and may come after the service is destroyed; the lock
    // then fails and the handler is skipped.
    std::weak_ptr<BaseContentSettingService*> weakSelf = m_self;
    return platform::NotificationCenter::defaultCenter().addObserver(
        NotificationName::contentSettingChange(), static_cast<ContentSettingService*>(this),
        [weakSelf, handler = std::move(handler)](const platform::Notification&) {
            if (const std::shared_ptr<BaseContentSettingService*> self = weakSelf.lock())
                handler(**self);
        },
        platform::NotificationCenter::Delivery::mainQueue);
}

void BaseContentSettingService::setVideoMuted(bool muted)
{
    if (muted) {
        if (m_isVideoMuted)
            return;
        m_unmutedVolume = m_volume;
        m_isVideoMuted = true;
        m_mutedProperty.setValue(true);
        return;
    }
    if (!m_isVideoMuted || !m_unmutedVolume)
        return;
    // Muted at 0.6, the service publishes 0.6 again here, whatever the volume became meanwhile.
    // The kept value is cleared last, once it has been used.
    publishVolume(*m_unmutedVolume);
    m_isVideoMuted = false;
    m_mutedProperty.setValue(false);
    m_unmutedVolume.reset();
}

void BaseContentSettingService::toggleVideoMute()
{
    // From 0.6, the first call keeps 0.6 and publishes 0; the next publishes 0.6. At zero with
    // nothing kept, the volume stays 0 and is still sent.
    if (m_volume > 0) {
        m_unmutedVolume = m_volume;
        publishVolume(0.0);
    } else if (m_unmutedVolume) {
        publishVolume(*m_unmutedVolume);
    }
    m_userVolumeObserver.send(m_volume);
}

void BaseContentSettingService::setUserVideoVolume(double volume)
{
    const std::optional<double> accepted = acceptedVolume(volume);
    if (!accepted)
        return;
    publishVolume(*accepted);
    m_userVolumeObserver.send(*accepted);
}

void BaseContentSettingService::updateVideoVolume(double volume, bool isMuted)
{
    const std::optional<double> accepted = acceptedVolume(volume);
    if (!accepted)
        return;
    // Unmuting publishes the kept volume, so the reported one must follow: with 0.6 kept and 0.3
    // reported, the volume ends at 0.3. The other order would end at 0.6.
    setVideoMuted(isMuted);
    publishVolume(*accepted);
}

} // namespace lumivast
