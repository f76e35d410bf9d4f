/* The window chrome as the page sees it. The native side keeps siteSelectorVisible current. */
(function (plugin) {
    'use strict';
    window.__ChromeWebPlugin__ = {
        siteSelectorVisible: false,
        showSiteSelector: function () {
            plugin.showSiteSelector();
        },
        applyMediaType: function (mediaType) {
            plugin.applyMediaType(mediaType);
        }
    };

    function interactive() {
        plugin.onDocumentInteractive();
    }

    if (document.readyState === 'loading') {
        document.addEventListener('DOMContentLoaded', interactive, {once: true});
    } else {
        interactive();
    }
})
