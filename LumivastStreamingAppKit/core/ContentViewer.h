#pragma once

#include "LumivastStreamingAppKit/platform/desktop/Url.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"

#include <QString>

#include <functional>
#include <optional>
#include <variant>

namespace lumivast {

// What the viewer's video is doing; the rate is there when the viewer knows it.
class ContentViewerVideoState {
public:
    struct Playing {
        std::optional<float> rate;
        bool operator==(const Playing&) const = default;
    };
    struct Paused {
        std::optional<float> rate;
        bool operator==(const Paused&) const = default;
    };
    struct NoVideo {
        bool operator==(const NoVideo&) const = default;
    };

    static ContentViewerVideoState playing(std::optional<float> rate = std::nullopt) { return {Playing{rate}}; }
    static ContentViewerVideoState paused(std::optional<float> rate = std::nullopt) { return {Paused{rate}}; }
    static ContentViewerVideoState noVideo() { return {NoVideo{}}; }

    bool isPlaying() const { return std::holds_alternative<Playing>(m_value); }
    bool isPaused() const { return std::holds_alternative<Paused>(m_value); }
    bool hasVideo() const { return !std::holds_alternative<NoVideo>(m_value); }
    // The playback rate of a playing or paused video, when known.
    std::optional<float> rate() const
    {
        if (const Playing* playing = std::get_if<Playing>(&m_value))
            return playing->rate;
        if (const Paused* paused = std::get_if<Paused>(&m_value))
            return paused->rate;
        return std::nullopt;
    }

    bool operator==(const ContentViewerVideoState&) const = default;

private:
    ContentViewerVideoState(std::variant<Playing, Paused, NoVideo> value) : m_value(value) {}
    std::variant<Playing, Paused, NoVideo> m_value;
};

// Whether the web page shows its video zoomed; the native player has no such state.
enum class BrowserVideoState { normal = 0, zoomed = 1 };

enum class ContentViewerType { local = 0, browser = 1 };

// The media being watched, as the media controls and sharing show it.
struct ContentViewerCurrentMedia {
    QString title;
    QString displayName; // the site's display name
    std::optional<platform::Url> url;

    bool operator==(const ContentViewerCurrentMedia&) const = default;
};

// What the window's controls ask of the video, whatever shows it.
class ContentViewerCommand {
public:
    struct PlaybackRate {
        float rate; // 1.0 is normal speed
        bool operator==(const PlaybackRate&) const = default;
    };
    struct RelativeJump {
        double seconds; // forward when positive
        bool operator==(const RelativeJump&) const = default;
    };
    struct Zoom {
        bool zoomIn;
        bool operator==(const Zoom&) const = default;
    };
    enum class Simple { play, pause, togglePlayPause };

    static ContentViewerCommand playbackRate(float rate) { return {PlaybackRate{rate}}; }
    static ContentViewerCommand relativeJump(double seconds) { return {RelativeJump{seconds}}; }
    static ContentViewerCommand zoom(bool zoomIn) { return {Zoom{zoomIn}}; }
    static ContentViewerCommand play() { return {Simple::play}; }
    static ContentViewerCommand pause() { return {Simple::pause}; }
    static ContentViewerCommand togglePlayPause() { return {Simple::togglePlayPause}; }

    const PlaybackRate* asPlaybackRate() const { return std::get_if<PlaybackRate>(&m_value); }
    const RelativeJump* asRelativeJump() const { return std::get_if<RelativeJump>(&m_value); }
    const Zoom* asZoom() const { return std::get_if<Zoom>(&m_value); }
    bool isPlay() const { return is(Simple::play); }
    bool isPause() const { return is(Simple::pause); }
    bool isTogglePlayPause() const { return is(Simple::togglePlayPause); }

    bool operator==(const ContentViewerCommand&) const = default;

private:
    ContentViewerCommand(std::variant<PlaybackRate, RelativeJump, Zoom, Simple> value) : m_value(value) {}
    bool is(Simple simple) const
    {
        const Simple* held = std::get_if<Simple>(&m_value);
        return held && *held == simple;
    }
    std::variant<PlaybackRate, RelativeJump, Zoom, Simple> m_value;
};

// What shows a window's content: the web page or the native player of local files. The
// window's ContentViewerService holds the current one weakly (see WeaklyReferenced), so a
// viewer may be owned by anything, a Qt parent included.
class ContentViewer : public platform::WeaklyReferenced<ContentViewer> {
public:
    using StateChangeCallback = std::function<void(ContentViewer&)>;

    virtual ~ContentViewer() = default;

    virtual ContentViewerVideoState videoContentState() const = 0;
    // Replaces the stored callback; an empty one clears it. The viewer calls it with itself
    // every time its video state changes.
    virtual void onContentViewerStateChange(StateChangeCallback callback) = 0;
    // A viewer without video does nothing for togglePlayPause; viewers ignore the commands
    // they cannot carry out.
    virtual void perform(const ContentViewerCommand& command) = 0;
    // None when the viewer does not know or has no video.
    virtual std::optional<bool> isVideoZoomed() const = 0;

    // What the viewer itself is: the native player answers `local`, the web page `browser`;
    // forwarding viewers and the home page answer none, so registering them keeps the
    // service's type as it was.
    virtual std::optional<ContentViewerType> contentViewerKind() const { return std::nullopt; }
};

} // namespace lumivast
