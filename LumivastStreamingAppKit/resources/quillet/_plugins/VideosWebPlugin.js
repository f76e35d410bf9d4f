/* Watches the page's main video (the largest one with an area) and reports its state and volume
   whenever they change. */
(function (plugin) {
    'use strict';
    var EVENTS = ['play', 'pause', 'ratechange', 'volumechange', 'loadedmetadata', 'emptied', 'ended'];
    var lastState = null;
    var lastVolume = null;
    var watched = null;
    var autoSize = true;

    // The one the application's commands reach too (mainVideo.js, loaded before the plug-ins).
    var mainVideo = window.lumivast.mainVideo;

    function onPlay() {
        plugin.trackPlayEvent(location.href);
    }

    function watch(video) {
        if (watched) {
            EVENTS.forEach(function (name) { watched.removeEventListener(name, report); });
            watched.removeEventListener('play', onPlay);
        }
        watched = video;
        if (video) {
            EVENTS.forEach(function (name) { video.addEventListener(name, report); });
            video.addEventListener('play', onPlay);
        }
    }

    function report() {
        var video = mainVideo();
        if (video !== watched) {
            watch(video);
        }
        if (document.documentElement) {
            document.documentElement.classList.toggle('lmv_autoSize', autoSize);
        }
        var state = video
            ? {visible: true, paused: video.paused, playbackRate: video.playbackRate, isZoomable: video.readyState > 0}
            : {visible: false};
        var stateText = JSON.stringify(state);
        if (stateText !== lastState) {
            lastState = stateText;
            plugin.setVideoVisible(state);
        }
        if (video) {
            var volume = {volume: video.volume, isVolumeMuted: video.muted};
            var volumeText = JSON.stringify(volume);
            if (volumeText !== lastVolume) {
                lastVolume = volumeText;
                plugin.setVolumeValue(volume);
            }
        }
    }

    window.__VideosWebPlugin__ = {
        setAutoSizeVideoWhenZoomed: function (enabled) {
            autoSize = !!enabled;
            report();
        },
        report: report
    };

    if (document.readyState === 'loading') {
        document.addEventListener('DOMContentLoaded', report, {once: true});
    } else {
        report();
    }
    setInterval(report, 1000);
})
