#pragma once

#include "LumivastStreamingAppKit/core/ContentViewer.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"
#include "LumivastStreamingAppKit/platform/process/Bundle.h"

#include <QPixmap>
#include <QSize>
#include <QString>

#include <array>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>

class QAction;
class QMenu;

namespace lumivast {

// The eight speeds every media surface offers. The case names are kept from the first release
// and do not describe the speeds: `eighth` plays at 0.8, `oneQuarter` at 1.2; factor() is what
// counts. Every comparison with a rate a video reports is made on the 32-bit factor.
class PlaybackRate {
public:
    // Declaration order is the order of the menu and of the faster and slower steps.
    enum Case { half, eighth, normal, oneQuarter, oneHalf, oneEighth, double_, triple };

    constexpr PlaybackRate(Case rate = normal) : m_case(rate) {}

    static const std::array<PlaybackRate, 8>& allCases();
    // The first case whose factor is exactly this one; none for any other (1.25 is none).
    static std::optional<PlaybackRate> fromFactor(float factor);
    // A menu item's identifier read back: the whole text must be a decimal number ("1.0",
    // "1.5"), with no blank before or after it and nothing else, and name one of the factors.
    static std::optional<PlaybackRate> fromMenuItemIdentifier(const QString& identifier);

    Case value() const { return m_case; }
    float factor() const;
    // "0.5x", "1x - default", "1.2x" ...
    QString menuTitle() const;
    // "0.5x", "1x", "1.2x" ...
    QString buttonTitle() const;
    // The factor as the shortest decimal text that reads back as the same 32-bit float, always
    // with a fractional part: "0.5", "1.0", "3.0".
    QString menuItemIdentifier() const;

    // The next faster (or slower) case; none past either end.
    std::optional<PlaybackRate> stepped(bool faster) const;
    // The selection after the video reported `state`: it stays without a video, without a
    // known rate, when the rate is this one's factor and when the rate is none of the eight;
    // otherwise it becomes the case of the reported rate.
    PlaybackRate following(const ContentViewerVideoState& state) const;

    friend bool operator==(PlaybackRate a, PlaybackRate b) { return a.m_case == b.m_case; }

private:
    Case m_case;
};

// The rate a surface shows. A rate chosen in its menu holds until the video reports it: reports
// already on their way from the page when it was chosen still carry the old rate, and would
// otherwise put the old one back for a moment. A video that never takes the chosen rate gets
// its own reported again after `awaitLimit`.
class PlaybackRateSelection {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration awaitLimit = std::chrono::seconds(1);

    explicit PlaybackRateSelection(PlaybackRate initial = PlaybackRate::normal) : m_rate(initial) {}

    const platform::Property<PlaybackRate>& rate() const { return m_rate; }

    void choose(PlaybackRate rate, Clock::time_point now = Clock::now());
    void follow(const ContentViewerVideoState& state, Clock::time_point now = Clock::now());

private:
    platform::Property<PlaybackRate> m_rate;
    std::optional<Clock::time_point> m_awaitedUntil;
};

// The skip buttons of every surface: back 10 s, forward 30 s.
constexpr double skipBackSeconds = -10.0;
constexpr double skipForwardSeconds = 30.0;

// The menu a rate button opens: titled "PlaybackRate", one checkable entry per case in
// declaration order titled two spaces and the case's menuTitle(), checked for `selected` only,
// each carrying the case's menuItemIdentifier() as its data.
std::unique_ptr<QMenu> makePlaybackRateMenu(PlaybackRate selected);

// A chosen entry of that menu: nothing when its data is not an identifier of a case; otherwise
// the rate goes to the viewer, when there is one, and becomes the selection either way.
void selectPlaybackRate(const QAction& item, ContentViewer* viewer, PlaybackRateSelection& selection);

// The play/pause image of the media controls and the control bar, drawn at `size`:
// "chrome_pause_button" while the video plays, "chrome_play_button" while it is paused and
// "pip_play_icon2" in the desktop's dark grey without a video. None when the image is missing.
std::optional<QPixmap> playPauseImage(const ContentViewerVideoState& state, QSize size, qreal devicePixelRatio = 1.0,
                                      const platform::Bundle& bundle = platform::Bundle::main());

} // namespace lumivast

template <>
struct std::hash<lumivast::PlaybackRate> {
    std::size_t operator()(lumivast::PlaybackRate rate) const noexcept { return std::hash<int>()(rate.value()); }
};
