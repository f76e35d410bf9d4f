/* The bridge's main page script: runs once every plug-in is registered. */
(function () {
    'use strict';
    window.quillet = {
        plugins: window.__lumivastPlugins__,
        ready: true
    };
    console.debug('[QUILLET] plug-ins ready:', Object.keys(window.__lumivastPlugins__)
        .filter(function (name) { return name !== 'add' && name !== 'pluginCallbacks'; }).join(', '));
})();
