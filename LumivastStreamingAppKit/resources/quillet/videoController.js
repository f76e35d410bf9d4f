/* The page's video as the application drives it: play, pause, rate, jumps, the colour filter,
   the volume and the full-screen transitions. It lives in the bridge's world, which shares the
   page's document; the video is the page's main video (mainVideo.js, loaded before). */
(function () {
    'use strict';
    var filter = {brightness: 1, saturation: 1, contrast: 1, videoOnly: false};
    var filtered = [];
    var fullScreen = false;

    var mainVideo = window.lumivast.mainVideo;

    function finite(value, fallback) {
        var number = Number(value);
        return isFinite(number) ? number : fallback;
    }

    function filterText() {
        if (filter.brightness === 1 && filter.saturation === 1 && filter.contrast === 1) {
            return '';
        }
        return 'brightness(' + filter.brightness + ') saturate(' + filter.saturation + ') contrast(' + filter.contrast + ')';
    }

    function applyFilter() {
        filtered.forEach(function (element) { element.style.removeProperty('filter'); });
        filtered = [];
        var text = filterText();
        if (!text) {
            return;
        }
        var targets = filter.videoOnly
            ? Array.prototype.slice.call(document.getElementsByTagName('video'))
            : [document.documentElement];
        // A full-screen element is drawn above the document: it takes the filter itself.
        if (!filter.videoOnly && fullScreen && document.fullscreenElement) {
            targets.push(document.fullscreenElement);
        }
        targets.forEach(function (element) {
            if (element) {
                element.style.setProperty('filter', text, 'important');
                filtered.push(element);
            }
        });
    }

    function play() {
        var video = mainVideo();
        if (video) {
            var started = video.play();
            if (started && started.catch) {
                started.catch(function () {});
            }
        }
    }

    function pause() {
        var video = mainVideo();
        if (video) {
            video.pause();
        }
    }

    window.lumivast.videoController = {
        play: play,
        pause: pause,
        setPlaybackRate: function (rate) {
            var video = mainVideo();
            if (video && finite(rate, 0) > 0) {
                video.playbackRate = rate;
            }
        },
        jump: function (seconds) {
            var video = mainVideo();
            if (!video) {
                return;
            }
            var time = video.currentTime + finite(seconds, 0);
            if (isFinite(video.duration)) {
                time = Math.min(time, video.duration);
            }
            video.currentTime = Math.max(0, time);
        }
    };

    window.lumivast.togglePlayPauseVideo = function () {
        var video = mainVideo();
        if (video && video.paused) {
            play();
        } else if (video) {
            pause();
        }
    };

    window.lmv_videoSetting = {
        setFilter: function (brightness, saturation, contrast, videoOnly) {
            filter = {
                brightness: finite(brightness, 1),
                saturation: finite(saturation, 1),
                contrast: finite(contrast, 1),
                videoOnly: videoOnly === true
            };
            applyFilter();
        },
        setVolume: function (volume) {
            var video = mainVideo();
            if (video) {
                video.volume = Math.min(1, Math.max(0, finite(volume, video.volume)));
            }
        },
        willEnterFullScreen: function () {
            fullScreen = true;
            applyFilter();
        },
        willExitFullScreen: function () {
            fullScreen = false;
            applyFilter();
        }
    };

    // The application announces full screen before the engine grants it, so the document's
    // full-screen element comes later, at a time of the engine's choosing: its change carries the
    // filter over (and off again when the page leaves full screen by itself).
    document.addEventListener('fullscreenchange', function () {
        if (fullScreen) {
            applyFilter();
        }
    });

    // Videos that the site adds later take a video-only filter as they start.
    document.addEventListener('play', function () {
        if (filter.videoOnly) {
            applyFilter();
        }
    }, true);
})();
