/*
 * Drives a content setting service through its setters and checks the value read back, the
 * notification posted for a change, and what the volume and mute streams emit. Table rows carry
 * lambdas, and each row runs on a new service so that no state passes between rows. Volume changes
 * along two paths: the user's path feeds userVolumeObserver as well, a page's report does not.
 * Muting keeps the current volume aside; unmuting puts it back and forgets it.
 */
#include "LumivastStreamingAppKit/playback/ContentSettingService.h"

#include "LumivastStreamingAppKit/core/Notifications.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

using namespace lumivast;
using platform::NotificationCenter;

namespace {

TEST(ContentSettingService, startsNeutralOpaqueAndAudible)
{
    BaseContentSettingService service;
    EXPECT_EQ(service.windowOpacity(), 1.0);
    EXPECT_EQ(service.videoBrightness(), 1.0);
    EXPECT_EQ(service.saturation(), 1.0);
    EXPECT_EQ(service.contrast(), 1.0);
    EXPECT_EQ(service.volume(), 1.0);
    EXPECT_EQ(service.filterMode(), FilterMode::everything);
    EXPECT_FALSE(service.isVideoMuted());
    // Tests whether the optional is empty, not whether it is zero: a kept volume of 0.0 would
    // count as true here.
    EXPECT_FALSE(service.unmutedVolume());
}

TEST(ContentSettingService, everySetterStoresAndPostsOnceEvenWithoutChange)
{
    using Setter = std::function<void(ContentSettingService&)>;
    using Getter = std::function<double(const ContentSettingService&)>;
    // The getter returns double so that one comparison serves the whole table; the filter mode is
    // mapped to 1.0 or 0.0 for this.
    struct Case {
        const char* name;
        Setter set;
        Getter read;
        double expected;
    };
    // The brightness row writes 1.0, which a new service already holds, so it passes only if the
    // setter posts even when the value stays the same.
    const Case cases[] = {
        {"opacity", [](auto& s) { s.setWindowOpacity(0.35); }, [](auto& s) { return s.windowOpacity(); }, 0.35},
        {"brightness unchanged", [](auto& s) { s.setVideoBrightness(1.0); }, [](auto& s) { return s.videoBrightness(); }, 1.0},
        // Stored as given: no clamping.
        {"saturation", [](auto& s) { s.setSaturation(6.0); }, [](auto& s) { return s.saturation(); }, 6.0},
        {"contrast", [](auto& s) { s.setContrast(-1.0); }, [](auto& s) { return s.contrast(); }, -1.0},
        {"filter mode", [](auto& s) { s.setFilterMode(FilterMode::videoOnly); },
         [](auto& s) { return s.filterMode() == FilterMode::videoOnly ? 1.0 : 0.0; }, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BaseContentSettingService service;
        std::vector<ContentSettingService*> heard;
        // The token has to be kept: dropping it ends the registration, and heard would stay empty.
        // Declared after heard, it is destroyed first, so the callback does not outlive the list
        // it writes to.
        const platform::NotificationToken token = service.observe([&](ContentSettingService& s) { heard.push_back(&s); });
        c.set(service);
        EXPECT_EQ(c.read(service), c.expected);
        // One comparison covers both count and sender: a second post, or a post carrying another
        // service, would fail.
        EXPECT_EQ(heard, std::vector<ContentSettingService*>{&service});
    }
}

TEST(ContentSettingService, observersHearOnlyTheirServiceWhileItAndTheTokenLive)
{
    auto window = std::make_unique<BaseContentSettingService>();
    BaseContentSettingService other;
    int calls = 0;
    platform::NotificationToken token = window->observe([&](ContentSettingService&) { ++calls; });
    EXPECT_EQ(calls, 0) << "not called at registration";
    other.setContrast(2.0);
    EXPECT_EQ(calls, 0);
    window->setContrast(2.0);
    EXPECT_EQ(calls, 1);

    // Taken before the reset and through the base type, because posts are matched by the address
    // of the ContentSettingService part, which need not equal that of the derived object.
    const void* address = static_cast<ContentSettingService*>(window.get());
    window.reset();
    // The token is still alive at this point, so silence here shows that the end of the service is
    // enough by itself to stop the callback.
    NotificationCenter::defaultCenter().post(NotificationName::contentSettingChange(), address);
    EXPECT_EQ(calls, 1) << "the service is gone";

    BaseContentSettingService next;
    token = next.observe([&](ContentSettingService&) { ++calls; });
    token.reset();
    next.setContrast(3.0);
    EXPECT_EQ(calls, 1) << "the token is gone";
}

TEST(ContentSettingService, muteToggleUserAndPageVolumes)
{
    using Step = std::function<void(BaseContentSettingService&)>;
    struct Case {
        const char* name;
        Step arrange;
        Step act;
        double volume;
        bool muted;
        std::optional<double> kept;
        std::vector<double> volumes;   // on videoVolumeObserver during act
        std::vector<bool> mutes;       // on isVideoMutedObserver during act
        // On userVolumeObserver during act. It repeats equal values where videoVolumeObserver does
        // not: setting 0.4 twice gives {0.4, 0.4} here and {0.4} there.
        std::vector<double> userVolumes;
    };
    const Step nothing = [](auto&) {};
    const Step at06 = [](auto& s) { s.setUserVideoVolume(0.6); };
    // Muting leaves volume() at 0.6 and copies it to unmutedVolume(), so after a dropped call the
    // row still expects 0.6, true and 0.6.
    const Step mutedAt06 = [](auto& s) { s.setUserVideoVolume(0.6); s.setVideoMuted(true); };
    constexpr double infinity = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // Toggling works on the volume and leaves the mute flag alone: from 0.6 it goes to 0.0 with
    // 0.6 kept, back to 0.6, then to 0.0 again. A page report handles the flag before the volume.
    // In the row with 0.8, unmuting restores 0.8, which is no change and goes unheard, and then
    // 0.3 is set; the other order would end at 0.8. In the muted report, storing 0.0 first would
    // lose the 0.6 to restore.
    const Case cases[] = {
        {"mute twice keeps the first volume", at06,
         [](auto& s) { s.setVideoMuted(true); s.setUserVideoVolume(0.2); s.setVideoMuted(true); },
         0.2, true, 0.6, {0.2}, {true}, {0.2}},
        {"unmute restores and forgets", [](auto& s) { s.setUserVideoVolume(0.6); s.setVideoMuted(true); s.setUserVideoVolume(0.2); },
         [](auto& s) { s.setVideoMuted(false); }, 0.6, false, std::nullopt, {0.6}, {false}, {}},
        {"unmute while not muted", at06, [](auto& s) { s.setVideoMuted(false); }, 0.6, false, std::nullopt, {}, {}, {}},
        {"toggle silences, restores, silences", at06,
         [](auto& s) { s.toggleVideoMute(); s.toggleVideoMute(); s.toggleVideoMute(); },
         0.0, false, 0.6, {0.0, 0.6, 0.0}, {}, {0.0, 0.6, 0.0}},
        {"toggle at zero with nothing kept", [](auto& s) { s.setUserVideoVolume(0.0); },
         [](auto& s) { s.toggleVideoMute(); }, 0.0, false, std::nullopt, {}, {}, {0.0}},
        {"the same user volume twice", nothing,
         [](auto& s) { s.setUserVideoVolume(0.4); s.setUserVideoVolume(0.4); }, 0.4, false, std::nullopt, {0.4}, {}, {0.4, 0.4}},
        {"a page report unmutes first, then sets", [](auto& s) { s.setUserVideoVolume(0.8); s.setVideoMuted(true); },
         [](auto& s) { s.updateVideoVolume(0.3, false); }, 0.3, false, std::nullopt, {0.3}, {false}, {}},
        {"a muted page report keeps the volume to restore", at06,
         [](auto& s) { s.updateVideoVolume(0.0, true); }, 0.0, true, 0.6, {0.0}, {true}, {}},
        // A volume that is no number is dropped whole; any other is clamped to 0 ... 1. These rows
        // start muted at 0.6, so that a report that gets through unmutes.
        {"page: NaN", mutedAt06, [=](auto& s) { s.updateVideoVolume(nan, false); }, 0.6, true, 0.6, {}, {}, {}},
        {"page: infinity", mutedAt06, [=](auto& s) { s.updateVideoVolume(infinity, false); }, 0.6, true, 0.6, {}, {}, {}},
        {"page: minus infinity", mutedAt06, [=](auto& s) { s.updateVideoVolume(-infinity, false); }, 0.6, true, 0.6, {}, {}, {}},
        {"page: negative", mutedAt06, [](auto& s) { s.updateVideoVolume(-0.5, false); }, 0.0, false, std::nullopt, {0.0}, {false}, {}},
        {"page: above one", mutedAt06, [](auto& s) { s.updateVideoVolume(7.0, false); }, 1.0, false, std::nullopt, {1.0}, {false}, {}},
        {"page: the largest number", mutedAt06, [](auto& s) { s.updateVideoVolume(std::numeric_limits<double>::max(), false); },
         1.0, false, std::nullopt, {1.0}, {false}, {}},
        {"page: in range", mutedAt06, [](auto& s) { s.updateVideoVolume(0.25, false); }, 0.25, false, std::nullopt, {0.25}, {false}, {}},
        {"page: in range, muted", mutedAt06, [](auto& s) { s.updateVideoVolume(0.25, true); }, 0.25, true, 0.6, {0.25}, {}, {}},
        {"user: NaN", mutedAt06, [=](auto& s) { s.setUserVideoVolume(nan); }, 0.6, true, 0.6, {}, {}, {}},
        {"user: infinity", mutedAt06, [=](auto& s) { s.setUserVideoVolume(infinity); }, 0.6, true, 0.6, {}, {}, {}},
        {"user: negative", mutedAt06, [](auto& s) { s.setUserVideoVolume(-1e-9); }, 0.0, true, 0.6, {0.0}, {}, {0.0}},
        {"user: above one", mutedAt06, [](auto& s) { s.setUserVideoVolume(1.5); }, 1.0, true, 0.6, {1.0}, {}, {1.0}},
        {"user: in range", mutedAt06, [](auto& s) { s.setUserVideoVolume(0.8); }, 0.8, true, 0.6, {0.8}, {}, {0.8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BaseContentSettingService service;
        c.arrange(service);
        std::vector<double> volumes, userVolumes;
        std::vector<bool> mutes;
        // Attached after arrange, so the lists hold only what act causes. These streams do not
        // replay their current value on observing: the row that unmutes while not muted expects
        // all three lists empty.
        const platform::Disposable a = service.videoVolumeObserver().observe([&](const double& v) { volumes.push_back(v); });
        const platform::Disposable b = service.isVideoMutedObserver().observe([&](const bool& m) { mutes.push_back(m); });
        const platform::Disposable d = service.userVolumeObserver().observe([&](const double& v) { userVolumes.push_back(v); });
        c.act(service);
        EXPECT_EQ(service.volume(), c.volume);
        EXPECT_EQ(service.isVideoMuted(), c.muted);
        EXPECT_EQ(service.unmutedVolume(), c.kept);
        EXPECT_EQ(volumes, c.volumes);
        EXPECT_EQ(mutes, c.mutes);
        EXPECT_EQ(userVolumes, c.userVolumes);
    }
}

} // namespace
