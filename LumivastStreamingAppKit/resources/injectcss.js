/* The style injector: adds the application's style sheet and its customizations to every
   page, read through the style-sheet plug-in. In production the customizations read empty. */
(function () {
    'use strict';
    var sheets = ['styles/lumivast', 'styles/customizations/common'];

    function styleText(name) {
        var css = window.__lumivastPlugins__ && window.__lumivastPlugins__.CSSWebPlugin;
        if (!css) {
            return null;
        }
        try {
            return css.getCSS(name);
        } catch (ex) {
            console.error('[injectcss]', name, ex);
            return null;
        }
    }

    function inject() {
        var parent = document.head || document.documentElement;
        if (!parent) {
            return;
        }
        sheets.forEach(function (name) {
            var text = styleText(name);
            if (typeof text !== 'string' || text.length === 0) {
                return;
            }
            var style = document.createElement('style');
            style.setAttribute('data-lmv-sheet', name);
            style.setAttribute('data-lmv-version', window.__lmv_appVersion__ || '-');
            style.textContent = text;
            parent.appendChild(style);
        });
    }

    if (document.readyState === 'loading') {
        document.addEventListener('DOMContentLoaded', inject, {once: true});
    } else {
        inject();
    }
})();
