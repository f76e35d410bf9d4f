/* The preferences that page scripts read, asked for once per page. */
(function (plugin) {
    'use strict';
    var preferences = null;
    window.__PreferencesWebPlugin__ = {
        preferences: function () {
            if (preferences === null) {
                try {
                    preferences = plugin.getPreferences(0) || {};
                } catch (ex) {
                    console.error('[PreferencesWebPlugin]', ex);
                    preferences = {};
                }
            }
            return preferences;
        }
    };
})
