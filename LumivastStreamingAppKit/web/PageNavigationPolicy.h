#pragma once

#include "LumivastStreamingAppKit/core/BaseDomain.h"
#include "LumivastStreamingAppKit/core/WorkspaceService.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"

#include <optional>

namespace lumivast {

// How a web page decides its navigations and pop-ups. Plain functions of URLs and answers, so
// that the page only applies them.

// Whether a navigation loads in the page once the workspace service has answered: only when no
// other application took the URL (`fail`), and only for a URL that the web engine loads itself
// (http, https, file, about, data, blob, javascript, qrc). The engine hands an accepted URL of
// any other scheme to the desktop, unasked: those are refused whatever the answer.
bool allowsNavigation(OpenAppResult result, const std::optional<platform::Url>& url);

// The pop-ups of pages on this site, and pop-ups that lead to it, load in the opener: the
// registrable domain of the media-discovery service's web site ("justwatch.com").
const BaseDomain& justWatchDomain();
// Redirect links of this search engine (path "/url", target in the query item "url") load their
// target in the opener: "google.*".
const BaseDomain& searchEnginePattern();

// The target of a search engine redirect link: the value of the link's first "url" query item
// as a URL, or the link itself when that value forms no URL. None when the URL is no such link
// (another host, another path, or no "url" item with a value).
std::optional<platform::Url> searchRedirectTarget(const platform::Url& url);

// Whether an address that page content hands over may be loaded from the application's side
// (a pop-up or redirect target loaded in the opener, a navigation approved after the engine
// stopped waiting): web addresses only. The application's own loads count as the user's, so
// the engine would run a "javascript:" target in the page's origin, with its cookies, and would
// show a "file:" target: whichever frame asked, those must never get that far.
bool isFollowableFromPage(const std::optional<platform::Url>& url);

// Where a page's request for a new window goes.
struct PopupRoute {
    enum class Kind {
        loadInOpener, // `url` loads in the page that asked (nothing when none)
        newWindow,    // a new main window hosts the pop-up
        refused,      // nothing opens and nothing loads: the target is no web address
    };
    Kind kind = Kind::newWindow;
    std::optional<platform::Url> url;

    bool operator==(const PopupRoute&) const = default;
};

// In this order: a page hosted by no tab loads every pop-up itself; so does a page on the
// media-discovery site; a search engine redirect loads its target; a pop-up to the
// media-discovery site loads in the opener; anything else opens a new main window. What would
// load in the opener is refused unless it is a web address. A new window also takes a blank
// pop-up (no address, "about:blank": the opener writes into it or sends it on) and a "blob:"
// address (the engine itself keeps that in the origin of the frame that made it); any other
// address of no web scheme is refused.
PopupRoute routePopup(bool pageHasDelegate, const std::optional<platform::Url>& openerURL,
                      const std::optional<platform::Url>& requestURL);

} // namespace lumivast
