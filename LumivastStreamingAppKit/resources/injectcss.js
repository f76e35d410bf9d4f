/* The style injector: adds the application's style sheet and its customizations to every
   page through the style-sheet plug-in. In production the customizations read empty. */
(function () {
    'use strict';
    var sheets = ['styles/lumivast', 'styles/customizations/common'];

    function inject() {
        var css = window.__CSSWebPlugin__;
        if (!css) {
            console.error('[injectcss] no style-sheet plug-in');
            return;
        }
        sheets.forEach(function (name) {
            css.inject(name);
        });
        console.debug('[injectcss] style sheets of version', window.__lmv_appVersion__);
    }

    if (document.readyState === 'loading') {
        document.addEventListener('DOMContentLoaded', inject, {once: true});
    } else {
        inject();
    }
})();
