/* Records every page that the main frame shows in the application's history, with its title:
   at each load, at each address change made by the page's own scripts, and at each change of
   the title. Only web addresses are recorded. The title the page shows is the title of the
   address it shows, whatever the page before had or the page shows later: every one is given
   (forced), or a page titled as the one before it, or titled once more after a first title,
   would keep the address or the first title in the history. */
(function () {
    'use strict';
    var lastUrl = null;
    var lastTitle = null;

    function plugin() {
        return window.__lumivastPlugins__ && window.__lumivastPlugins__.HistoryWebPlugin;
    }

    function report() {
        var history = plugin();
        if (!history || !/^https?:$/.test(location.protocol)) {
            return;
        }
        var url = location.href;
        if (url !== lastUrl) {
            lastUrl = url;
            lastTitle = null;
            history.addToHistory({url: url});
        }
        var title = document.title;
        if (title && title !== lastTitle) {
            lastTitle = title;
            history.setMediaTitle({title: title, url: url, force: true});
        }
    }

    function watchTitle() {
        var head = document.head || document.documentElement;
        if (head) {
            new MutationObserver(report).observe(head, {subtree: true, childList: true, characterData: true});
        }
    }

    if (document.readyState === 'loading') {
        document.addEventListener('DOMContentLoaded', function () {
            report();
            watchTitle();
        }, {once: true});
    } else {
        report();
        watchTitle();
    }
    window.addEventListener('popstate', report);
    window.addEventListener('hashchange', report);
    // Addresses changed with the history API announce nothing.
    setInterval(report, 1000);
})();
