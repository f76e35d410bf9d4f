#pragma once

#include "LumivastStreamingAppKit/platform/events/WeakReference.h"

#include "Quillet/WebPlugin.h"

#include <optional>

namespace lumivast {

// What the page's scripts report of the site's video player; the web page implements it.
class VideosWebPluginDelegate : public platform::WeaklyReferenced<VideosWebPluginDelegate> {
public:
    virtual ~VideosWebPluginDelegate() = default;
    virtual void videoStateDidChange(bool visible, bool paused, std::optional<float> playbackRate, bool isZoomable) = 0;
    virtual void volumeDidChange(double volume, bool muted) = 0;
};

// Hands the page's video reports to its delegate (held weakly):
//   setVideoVisible:  [{visible?, paused?, playbackRate?, isZoomable?}] -> videoStateDidChange;
//                     a missing or mistyped flag is false, a missing or mistyped rate none;
//                     "Wrong parameter" for an empty array or no dictionary
//   setVolumeValue:   [{volume, isVolumeMuted}] -> volumeDidChange; "Wrong parameter:" when
//                     either is missing or mistyped
//   trackPlayEvent:   [page URL] -> nothing more; "Wrong parameter" unless a URL with a host
class VideosWebPlugin : public quillet::WebPlugin {
public:
    explicit VideosWebPlugin(platform::WeakReference<VideosWebPluginDelegate> delegate);

    std::optional<QString> scriptName() const override { return name(); }

private:
    platform::WeakReference<VideosWebPluginDelegate> m_delegate;
};

} // namespace lumivast
