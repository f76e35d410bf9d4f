/* The page's main video: the largest one that has an area on the page. The scripts that report
   the video's state and those that carry the application's commands to it all ask here, so a
   command goes to the video whose state the application shows. A video with no area (hidden,
   or not laid out yet) is not the page's video: the user sees nothing to play. */
(function () {
    'use strict';
    var lumivast = window.lumivast = window.lumivast || {};

    lumivast.mainVideo = function () {
        var best = null;
        var bestArea = 0;
        var videos = document.getElementsByTagName('video');
        for (var i = 0; i < videos.length; i += 1) {
            var box = videos[i].getBoundingClientRect();
            var area = box.width * box.height;
            if (area > bestArea) {
                best = videos[i];
                bestArea = area;
            }
        }
        return best;
    };
})();
