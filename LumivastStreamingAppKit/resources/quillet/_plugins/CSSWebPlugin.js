/* Adds the application's style sheets to the page, each once. */
(function (plugin) {
    'use strict';
    window.__CSSWebPlugin__ = {
        inject: function (name) {
            var parent = document.head || document.documentElement;
            if (!parent || parent.querySelector('style[data-lmv-sheet="' + name.replace(/["\\]/g, '') + '"]')) {
                return false;
            }
            var text = null;
            try {
                text = plugin.getCSS(name);
            } catch (ex) {
                console.error('[CSSWebPlugin]', name, ex);
            }
            if (typeof text !== 'string' || text.length === 0) {
                return false;
            }
            var style = document.createElement('style');
            style.setAttribute('data-lmv-sheet', name);
            style.textContent = text;
            parent.appendChild(style);
            return true;
        }
    };
})
