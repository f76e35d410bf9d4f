"""Journeys of discovery: the catalogue's Discover grid and its filter sheet, a title's page, and the
home page's titles strip and film search."""

import json
import os
import time

from harness import SCREEN, check, wait_until
from journeys_steps import (journey, first_start, showing, loaded, stays_running, quit_cleanly, channel_selector, stays,
                            colour_at, near, store_channels, png, serve_catalogue, serve_title_details, home_page_title,
                            new_windows, new_window, settled, point_and_click, BACK_BUTTON, DISCOVER_FILTER_BUTTON,
                            on_screen, open_filter_sheet)


# Where things are in the windows the program draws, in points from the window's top-left corner.
TITLE_PAGE_MORE_BUTTON = (562, 577)  # in the channel selector showing a title's page: the More button, right of its bottom bar


def open_discover(s):
    """A first start, then the channel selector (Ctrl+L) on its Discover tab: the selector."""
    window = first_start(s)
    showing(s, "/home")
    s.desktop.key(window, "ctrl+l")
    selector = wait_until(lambda: channel_selector(s), "the channel selector")
    # The strip's third button, " Discover": three of 140 points, centred under the address bar.
    s.desktop.click_in(selector, 594 // 2 + 140, 82)
    return selector


@journey("discover", "the channel selector's Discover tab shows the catalogue's titles as a grid of posters")
def _(s):
    serve_catalogue(s, 15)
    open_discover(s)
    wait_until(lambda: s.site.requested("/content/titles/en_US/popular"), "the popular titles to be asked for")
    wait_until(lambda: all(s.site.requested(f"/poster/{n}/s332") for n in range(1, 6)), "the first row's posters")
    s.screenshot()


def pure_green(pixels):
    return any(pixels[i + 1] > 150 and pixels[i] < 80 and pixels[i + 2] < 80 for i in range(0, len(pixels) - 2, 3))


@journey("hostile-posters", "a poster that draws a file of this machine (an SVG naming it) shows no part of that file "
                            "in the Discover grid, while the other posters show")
def _(s):
    serve_catalogue(s, 15)
    # A picture of this machine that no poster holds: pure green. The catalogue's posters are
    # all bluish (blue 160), so no green pixel of the grid can come from them.
    local = os.path.join(s.folder, "local-picture.png")
    with open(local, "wb") as stored:
        stored.write(png(50, 75, (0, 255, 0)))
    s.site.files["/poster/1/s332"] = ("image/svg+xml", (
        '<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="50" height="75">'
        f'<image width="50" height="75" xlink:href="{local}"/></svg>').encode())
    selector = open_discover(s)
    wait_until(lambda: all(s.site.requested(f"/poster/{n}/s332") for n in range(1, 6)), "the first row's posters")
    # The first row of posters, below the tabs: wait until the last of them has faded in to its
    # bluish colour, by when the first, asked for before it, has been decoded and faded in too.
    row = lambda: s.desktop.pixels(selector.x, selector.y + 120, selector.width, 110)
    last_poster = lambda: s.desktop.pixels(selector.x + 480, selector.y + 170, 4, 4)
    wait_until(lambda: (lambda p: p[2] >= 130 and p[2] > p[0])(last_poster()), "the fifth poster to show")
    check(not pure_green(row()), "the poster showed the file of this machine it named")
    s.screenshot()


@journey("home-page-discovery", "a new tab (Ctrl+T) shows the catalogue's titles in a strip below the user's channels; "
                                "a click on a title opens its play page on the user's channel site in that window")
def _(s):
    serve_catalogue(s, 12)
    serve_title_details(s, 12, lambda n: f"/watch/title-{n}")
    first_start(s)
    showing(s, "/home")
    quit_cleanly(s, "ctrl+q")
    store_channels(s, ["/channel-a", "/channel-b"])
    s.program.start()
    window = showing(s, "/channel-a")
    s.desktop.key(window, "ctrl+t")
    tab = wait_until(lambda: next((w for w in s.program.main_windows() if w.id != window.id), None), "the new tab")
    wait_until(lambda: channel_selector(s), "the channel selector over the new tab")
    # A click beside the selector, below the strip, closes it.
    s.desktop.click_in(tab, 20, tab.height - 20)
    wait_until(lambda: channel_selector(s) is None, "the selector to close")
    tab = s.desktop.window(tab.id)
    wait_until(lambda: s.site.requested("/content/titles/en_US/popular"), "the popular titles to be asked for")
    wait_until(lambda: all(s.site.requested(f"/poster/{n}/s332") for n in range(1, 5)), "the first posters")
    time.sleep(0.5)
    s.screenshot("strip")
    s.desktop.click_in(tab, *home_page_title(2))
    wait_until(lambda: s.site.requested("/content/titles/movie/3/locale/en_US"), "the third title's detail")
    loaded(s, "/watch/title-3")
    wait_until(lambda: (lambda w: w and w.title == "/watch/title-3")(s.desktop.window(tab.id)), "the new tab to show the title")
    check(s.desktop.window(window.id).title == "/channel-a", "the first window's page changed")
    check(not s.site.requested("/watch/title-1") and not s.site.requested("/watch/title-2"), "another title opened")
    s.screenshot()


# The home page's search field: the middle of its capsule, from the top of the window under its menu bar.
SEARCH_FIELD_Y = 65


def catalogue_searched(s, term):
    return any(r.startswith("/content/titles/en_US/popular") and term in r for r in list(s.site.requests))


def home_page_in_a_new_tab(s):
    """A first start with a catalogue of nine titles, then a new tab showing its home page: the tab's window."""
    serve_catalogue(s, 9)
    window = first_start(s)
    showing(s, "/home")
    s.desktop.key(window, "ctrl+t")
    tab = wait_until(lambda: next((w for w in s.program.main_windows() if w.id != window.id), None), "the new tab")
    wait_until(lambda: channel_selector(s), "the channel selector over the new tab")
    # A click beside the selector closes it and leaves the home page.
    s.desktop.click_in(tab, 20, tab.height - 20)
    wait_until(lambda: channel_selector(s) is None, "the selector to close")
    return s.desktop.window(tab.id)


@journey("search-field", "on a new tab's home page, typing a title into the search field opens a window of the "
                         "catalogue's posters centred under the field; emptying the field closes it")
def _(s):
    tab = home_page_in_a_new_tab(s)
    known = {w.id for w in s.program.windows()}
    s.desktop.click_in(tab, tab.width // 2, SEARCH_FIELD_Y)
    s.desktop.type("Lantern")
    results = wait_until(lambda: next((w for w in new_windows(s, known) if w.width == 460), None), "the results window")
    wait_until(lambda: catalogue_searched(s, "Lantern"), "the catalogue to be searched for the typed title")
    wait_until(lambda: all(s.site.requested(f"/poster/{n}/s332") for n in range(1, 10)), "the nine posters")
    check(results.y > tab.y + SEARCH_FIELD_Y, f"the results at {results.geometry} are not under the field of {tab.geometry}")
    check(abs(results.x + results.width // 2 - (tab.x + tab.width // 2)) <= 2, "the results are not centred under the field")
    s.screenshot()
    s.desktop.tool("xdotool", "key", "ctrl+a", "BackSpace")
    wait_until(lambda: not any(w.id == results.id for w in s.program.windows()), "the results window to close")


@journey("discover-asks-no-page-past-the-last",
         "scrolled to the end of a one-page catalogue, the Discover grid shows every title and asks for no further page")
def _(s):
    serve_catalogue(s, 15)
    selector = open_discover(s)
    wait_until(lambda: s.site.requested("/poster/1/s332"), "the first row's posters")
    # The wheel over the grid, as a hand scrolls it down to its end.
    for _ in range(15):
        s.desktop.click_in(selector, 594 // 2, 400, button=5)
    wait_until(lambda: s.site.requested("/poster/15/s332"), "the last title's poster after scrolling to the end")
    stays(lambda: s.site.count("/content/titles/en_US/popular") == 1,
          "the grid asked for a page past the catalogue's last", seconds=3)
    s.screenshot()


# The Discover page's " Filter" button, at the right of the selector's toolbar; in the filter sheet,
# the release year's first field.
FILTER_SHEET_FROM_YEAR = (121, 172)


@journey("filter-sheet-closed-while-typing",
         "the Discover page's filter sheet, closed with the selector while a year is being typed, leaves the program "
         "running; the selector opens again")
def _(s):
    serve_catalogue(s, 15)
    selector = open_discover(s)
    wait_until(lambda: s.site.requested("/poster/1/s332"), "the first row's posters")
    before = s.desktop.pixels(selector.x + FILTER_SHEET_FROM_YEAR[0], selector.y + FILTER_SHEET_FROM_YEAR[1], 8, 8)
    s.desktop.click_in(selector, *DISCOVER_FILTER_BUTTON)
    wait_until(lambda: s.desktop.pixels(selector.x + FILTER_SHEET_FROM_YEAR[0], selector.y + FILTER_SHEET_FROM_YEAR[1], 8, 8)
               != before, "the filter sheet")
    time.sleep(0.5)
    s.desktop.click_in(selector, *FILTER_SHEET_FROM_YEAR)
    s.desktop.tool("xdotool", "key", "End", "BackSpace")
    s.desktop.type("5")
    s.screenshot("typing")
    window = s.program.main_windows()[0]
    s.desktop.click_in(window, 20, window.height - 20)
    wait_until(lambda: channel_selector(s) is None, "a click on the dimmed window to close the selector")
    stays_running(s, "the program ended when the filter sheet went with the selector")
    s.desktop.key(window, "ctrl+l")
    wait_until(lambda: channel_selector(s), "the channel selector again")
    s.screenshot()


@journey("search-results-on-screen", "with its window low on the screen, a search's results open over the field, inside "
                                     "the work area, and go along when the window moves")
def _(s):
    tab = home_page_in_a_new_tab(s)
    # Low on the screen: no room for the results under the field.
    s.desktop.tool("xdotool", "windowmove", str(tab.id), "200", str(SCREEN[1] - SEARCH_FIELD_Y - 150))
    tab = wait_until(lambda: next((w for w in [s.desktop.window(tab.id)] if w and w.y > SCREEN[1] - 300), None),
                     "the window low on the screen")
    known = {w.id for w in s.program.windows()}
    s.desktop.click_in(tab, tab.width // 2, SEARCH_FIELD_Y)
    s.desktop.type("Lantern")
    results = wait_until(lambda: next((w for w in new_windows(s, known) if w.width == 460), None), "the results window")

    def over_the_field():
        now = on_screen(s, results)
        field = s.desktop.window(tab.id)
        return now if now and field and now.y + now.height <= field.y + SEARCH_FIELD_Y - 8 else None

    results = wait_until(over_the_field, "the results inside the work area, over the field")
    s.screenshot("low")
    s.desktop.tool("xdotool", "windowmove", str(tab.id), "420", str(tab.y - 40))
    moved = wait_until(lambda: next((w for w in [s.desktop.window(tab.id)] if w and w.x != tab.x), None), "the window to move")
    wait_until(lambda: (lambda now: now and now.x - results.x == moved.x - tab.x and over_the_field())(s.desktop.window(results.id)),
               "the results to go along with the window")
    s.screenshot()


# In the filter sheet of the Discover page: "Western", the middle genre of the sheet's last row, and
# the toolbar's Apply button.
FILTER_SHEET_WESTERN = (257, 369)
FILTER_SHEET_APPLY = (545, 575)


@journey("filter-sheet-last-genre-row",
         "in the Discover page's filter sheet, a click on a genre of the last row switches it off, and Apply asks "
         "the catalogue for titles without that genre")
def _(s):
    serve_catalogue(s, 15)
    selector = open_discover(s)
    wait_until(lambda: s.site.requested("/poster/1/s332"), "the first row's posters")

    def western():
        x, y = FILTER_SHEET_WESTERN
        return s.desktop.pixels(selector.x + x - 30, selector.y + y - 6, 14, 12)

    grid = western()
    s.desktop.click_in(selector, *DISCOVER_FILTER_BUTTON)
    wait_until(lambda: western() != grid, "the filter sheet")
    # The sheet fades in over a quarter of a second: its check box is ticked once it settles.
    ticked = wait_until(lambda: (lambda first: first if western() == first else None)(western()), "the sheet to settle")
    s.screenshot("open")
    s.desktop.click_in(selector, *FILTER_SHEET_WESTERN)
    wait_until(lambda: western() != ticked, "the Western check box to clear")
    s.screenshot("western-off")
    asked = s.site.count("/content/titles/en_US/popular")
    s.desktop.click_in(selector, *FILTER_SHEET_APPLY)
    wait_until(lambda: s.site.count("/content/titles/en_US/popular") > asked, "the titles asked for again after Apply")
    last = [r for r in s.site.requests if r.split("?")[0] == "/content/titles/en_US/popular"][-1]
    check('"wsn"' not in last and '"hrr"' in last, f"the request after Apply: {last}")
    s.screenshot()


def poster_colour(n):
    return ((n * 53) % 200 + 40, (n * 97) % 200 + 40, 160)


def serve_large_catalogue(s, count=2000):
    """A media catalogue of `count` titles on the journey's site: popular ones 20 a page; for one
    genre every seventh of them, all among the popular ones; new ones as many a page as asked for,
    on one day each, and past the last a page without a day. Each title has a poster of its own
    colour (poster_colour)."""
    def body(query):
        try:
            return json.loads(query.get("body", "{}"))
        except ValueError:
            return {}

    def title(n):
        return {"id": n, "title": f"Title {n}", "full_path": f"/us/movie/title-{n}", "poster": f"/poster/{n}/{{profile}}",
                "object_type": "movie"}

    def listing(path, query):
        asked = body(query)
        page = asked.get("page", 1) if isinstance(asked.get("page"), int) else 1
        step = 7 if len(asked.get("genres") or []) == 1 else 1
        titles = count // step
        if path.endswith("/new"):
            size = max(1, asked.get("page_size", 10) if isinstance(asked.get("page_size"), int) else 10)
            items = [title(n * step) for n in range((page - 1) * size + 1, min(titles, page * size) + 1)]
            days = [{"date": "2026-12-12", "providers": [{"provider_id": 8, "total": len(items), "items": items}]}] if items else []
            answer = {"days": days, "page": page, "page_size": size, "skip_count": (page - 1) * size}
        else:
            items = [title(n * step) for n in range((page - 1) * 20 + 1, min(titles, page * 20) + 1)]
            answer = {"page": page, "page_size": 20, "total_pages": (titles + 19) // 20, "total_results": titles, "items": items}
        return "application/json", json.dumps(answer).encode()

    def poster(path, query):
        n = int(path.split("/")[2]) if path.split("/")[2].isdigit() else 0
        return "image/png", png(50, 75, poster_colour(n))

    s.site.routes["/content/titles/en_US/"] = listing
    s.site.routes["/poster/"] = poster
    s.site.pages["/content/providers/locale/en_US"] = "[]"


def listing_pages(s, listing, genres=None):
    """The pages of `listing` ("popular" or "new") asked for so far, in order; with `genres`, only
    the requests for that many genres."""
    pages = []
    for request in list(s.site.requests):
        path, _, query = request.partition("?")
        if path != f"/content/titles/en_US/{listing}":
            continue
        try:
            asked = json.loads(query.partition("body=")[2])
        except ValueError:
            continue
        if genres is None or len(asked.get("genres") or []) == genres:
            pages.append(asked.get("page"))
    return pages


# The first poster of the Discover grid, well inside it; and the grid's middle, where the wheel turns.
DISCOVER_FIRST_POSTER = (70, 170)
DISCOVER_GRID_MIDDLE = (594 // 2, 400)


def first_poster(s, selector):
    return colour_at(s, selector, *DISCOVER_FIRST_POSTER)


def scroll_discover(s, selector, clicks):
    s.desktop.move_pointer(selector.x + DISCOVER_GRID_MIDDLE[0], selector.y + DISCOVER_GRID_MIDDLE[1])
    s.desktop.tool("xdotool", "click", "--repeat", str(clicks), "--delay", "4", "5")


def scroll_discover_until(s, selector, condition, what, clicks=15, timeout=60):
    """Turns the wheel over the grid, a few notches at a time, until `condition` holds."""
    def turned():
        if condition():
            return True
        scroll_discover(s, selector, clicks)
        return condition()
    return wait_until(turned, what, timeout=timeout, interval=0.3)


# In the filter sheet: "Clear All" of the genres, and "Comedy", the last genre of the first row, its
# name and its box.
FILTER_SHEET_CLEAR_ALL = (464, 215)
FILTER_SHEET_COMEDY = (410, 244)
FILTER_SHEET_COMEDY_BOX = (366, 236, 16, 16)
# Tab stops from the sheet's first field, where the keyboard starts, to its "Popular" listing: the
# second year, Clear All (Select All is off while every genre is on), 18 genres and the rating.
FILTER_SHEET_TABS_TO_LISTING = 22


@journey("discover-pages-after-show-new",
         "after Filter, Show \"New\" and Apply the Discover grid asks for the new titles' second page at once (the "
         "first ten fill its view) and for further pages as the user scrolls")
def _(s):
    serve_large_catalogue(s)
    selector = open_discover(s)
    wait_until(lambda: near(first_poster(s, selector), poster_colour(1), 24), "the first popular poster")
    open_filter_sheet(s, selector)
    # To the listing, "New" by the arrow, and Return, the sheet's Apply.
    s.desktop.key(selector, *["Tab"] * FILTER_SHEET_TABS_TO_LISTING, "Right")
    s.screenshot("new-ticked", selector)
    s.desktop.key(selector, "Return")
    wait_until(lambda: listing_pages(s, "new")[:1] == [1], "the first page of new titles")
    wait_until(lambda: near(first_poster(s, selector), poster_colour(1), 24), "the new titles' first poster")
    wait_until(lambda: 2 in listing_pages(s, "new"), "the second page of new titles, with ten titles in view")
    s.screenshot("new-titles", selector)
    scroll_discover_until(s, selector, lambda: max(listing_pages(s, "new")) >= 5,
                          "the new titles' fifth page while scrolling")
    check(sorted(set(listing_pages(s, "new"))) == sorted(listing_pages(s, "new")), "a page of new titles was asked for twice")
    s.screenshot()


@journey("discover-new-filter-starts-at-the-top",
         "scrolled to the end of 2,000 popular titles, Filter, Clear All, Comedy and Apply show the comedies from "
         "their top, and their later pages come as the user scrolls")
def _(s):
    serve_large_catalogue(s)
    selector = open_discover(s)
    wait_until(lambda: near(first_poster(s, selector), poster_colour(1), 24), "the first popular poster")
    # The wheel down to title 2,000, a page of twenty at a time coming as the grid nears its end.
    scroll_discover_until(s, selector, lambda: s.site.requested("/poster/2000/s332"),
                          "the wheel to reach title 2,000", clicks=60, timeout=240)
    check(listing_pages(s, "popular") == list(range(1, 101)), "the popular pages were not each asked for once")
    s.screenshot("popular-end", selector)

    open_filter_sheet(s, selector)
    x, y, width, height = FILTER_SHEET_COMEDY_BOX
    comedy = lambda: s.desktop.pixels(selector.x + x, selector.y + y, width, height)
    ticked = comedy()
    s.desktop.click_in(selector, *FILTER_SHEET_CLEAR_ALL)
    wait_until(lambda: comedy() != ticked, "Clear All to clear Comedy's box")
    s.desktop.click_in(selector, *FILTER_SHEET_COMEDY)
    wait_until(lambda: comedy() == ticked, "a click to tick Comedy")
    s.screenshot("comedy", selector)
    s.desktop.click_in(selector, *FILTER_SHEET_APPLY)
    wait_until(lambda: listing_pages(s, "popular", genres=1)[:1] == [1], "the comedies' first page")
    # Comedy 1 is title 7: its poster first, top left.
    wait_until(lambda: near(first_poster(s, selector), poster_colour(7), 24),
               "the comedies to open at their top, title 7 first")
    s.screenshot("comedies-top", selector)
    scroll_discover_until(s, selector, lambda: 3 in listing_pages(s, "popular", genres=1),
                          "the comedies' third page while scrolling")
    check(listing_pages(s, "popular", genres=1)[:3] == [1, 2, 3],
          f"the comedies' pages asked for while scrolling: {listing_pages(s, 'popular', genres=1)}")
    s.screenshot()


def steady(s, probe, what):
    """What `probe` reads once it reads the same twice in a row: a screen that has faded in."""
    def same_twice():
        first = probe()
        time.sleep(0.15)
        return first if probe() == first else None
    return wait_until(same_twice, what)


# Parts of the selector that tell its screens apart: the release year's first field of the filter
# sheet, and the top of the grid's second poster, where the title page shows its title.
ESCAPE_SHEET_PROBE = (FILTER_SHEET_FROM_YEAR[0], FILTER_SHEET_FROM_YEAR[1], 8, 8)
ESCAPE_TITLE_PROBE = (360, 190, 200, 40)


@journey("discover-escape-walks-back",
         "keys only: on Discover, Escape closes the filter sheet (reached by Tab and Space, and again by Return) "
         "and leaves the selector open; Return on a poster opens its title page, which Escape closes, the selector staying; then Escape "
         "closes the selector")
def _(s):
    serve_catalogue(s, 15)
    serve_title_details(s, 15, lambda n: f"/watch/title-{n}")
    window = first_start(s)
    showing(s, "/home")
    s.desktop.key(window, "ctrl+l")
    selector = wait_until(lambda: channel_selector(s), "the channel selector")
    # The pointer out of the grid's way: a poster under it shows its save button, one more Tab stop.
    s.desktop.move_pointer(selector.x + 8, selector.y + selector.height - 8)
    # From the address field past the channels to the strip of pages, and along it to Discover.
    s.desktop.key(selector, "Tab", "Tab", "Right", "Right")
    wait_until(lambda: all(s.site.requested(f"/poster/{n}/s332") for n in range(1, 11)), "Discover's posters")

    def probe(x, y, width, height):
        return lambda: s.desktop.pixels(selector.x + x, selector.y + y, width, height)
    sheet_probe, title_probe = probe(*ESCAPE_SHEET_PROBE), probe(*ESCAPE_TITLE_PROBE)
    discover = steady(s, lambda: (sheet_probe(), title_probe()), "the Discover grid to settle")
    s.screenshot("discover", selector)

    # The filter button is the next Tab stop after the strip of pages.
    s.desktop.key(selector, "Tab", "space")
    wait_until(lambda: sheet_probe() != discover[0], "Shift+Tab and Space to open the filter sheet")
    steady(s, sheet_probe, "the filter sheet to settle")
    s.screenshot("filter-sheet", selector)
    s.desktop.key(selector, "Escape")
    wait_until(lambda: channel_selector(s) is None or steady(s, sheet_probe, "the grid") == discover[0], "Escape to close the filter sheet")
    check(channel_selector(s) is not None, "Escape closed the selector with the filter sheet")
    s.screenshot("sheet-closed", selector)
    # Return presses the filter button, which has the keyboard again, as Space did.
    s.desktop.key(selector, "Return")
    wait_until(lambda: sheet_probe() != discover[0], "Return on the filter button to open the filter sheet")
    steady(s, sheet_probe, "the filter sheet to settle")
    s.desktop.key(selector, "Escape")
    wait_until(lambda: channel_selector(s) is None or steady(s, sheet_probe, "the grid") == discover[0],
               "Escape to close the filter sheet again")

    # The keyboard is back on the filter button; past the address field to the grid, where Return
    # opens the current poster's title page.
    s.desktop.key(selector, "Tab", "Tab")
    s.desktop.key(selector, "Return")
    wait_until(lambda: s.site.requested("/content/titles/movie/1/locale/en_US"), "Return to ask for the title's detail")
    wait_until(lambda: title_probe() != discover[1], "the title page")
    steady(s, title_probe, "the title page to settle")
    s.screenshot("title-page", selector)
    s.desktop.key(selector, "Escape")
    wait_until(lambda: channel_selector(s) is None or steady(s, title_probe, "the grid") == discover[1], "Escape to close the title page")
    check(channel_selector(s) is not None, "Escape closed the selector with the title page")
    s.screenshot("title-page-closed", selector)

    s.desktop.key(selector, "Escape")
    wait_until(lambda: channel_selector(s) is None, "Escape, with nothing over Discover, to close the selector")
    s.screenshot()


# The title page's save button, in the selector's toolbar left of Share.
TITLE_PAGE_SAVE = (521, 575)


def light_pixels(pixels):
    """How many of the RGB pixels are near white: a bookmark's strokes, or its filling."""
    return sum(1 for i in range(0, len(pixels) - 2, 3) if min(pixels[i], pixels[i + 1], pixels[i + 2]) > 200)


@journey("title-page-save-button-shows-saved",
         "the title page's save button shows whether the title is saved: its bookmark fills when a press saves the "
         "title and empties again when a second press removes it")
def _(s):
    serve_catalogue(s, 15)
    serve_title_details(s, 15, lambda n: f"/watch/title-{n}")
    selector = open_discover(s)
    wait_until(lambda: all(s.site.requested(f"/poster/{n}/s332") for n in range(1, 11)), "Discover's posters")
    s.desktop.move_pointer(selector.x + 8, selector.y + selector.height - 8)
    # From the address field, where the selector opens, Tab reaches the grid; Return opens its
    # first poster's title page.
    s.desktop.key(selector, "Tab", "Return")
    wait_until(lambda: s.site.requested("/content/titles/movie/1/locale/en_US"), "Return to ask for the title's detail")
    x, y = TITLE_PAGE_SAVE
    button = lambda: s.desktop.pixels(selector.x + x - 14, selector.y + y - 14, 28, 28)
    unsaved = light_pixels(steady(s, button, "the save button to show"))
    s.screenshot("not-saved", selector)
    s.desktop.click_in(selector, x, y)
    wait_until(lambda: light_pixels(steady(s, button, "the pressed button")) > unsaved * 3 // 2,
               f"the bookmark to fill once saved ({unsaved} light pixels before)")
    s.screenshot("saved", selector)
    s.desktop.click_in(selector, x, y)
    wait_until(lambda: abs(light_pixels(steady(s, button, "the pressed button")) - unsaved) <= unsaved // 10,
               "the bookmark to empty again once removed")
    s.screenshot()


TITLE_PATHS = ["/content/titles/movie/1001/locale/en_US", "/content/titles/show/2002/locale/en_US",
               "/content/titles/show_season/3003/locale/en_US"]


def serve_long_title(s):
    """The catalogue's film "The Lantern Keeper" with a synopsis of many lines, offers on sites the
    user has no channel for, and both an IMDb and a catalogue page."""
    fixture = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures", "catalogue")
    with open(os.path.join(fixture, "popular-page.json"), "rb") as answer:
        s.site.files["/content/titles/en_US/popular"] = ("application/json", answer.read())
    with open(os.path.join(fixture, "providers.json"), "rb") as answer:
        s.site.files["/content/providers/locale/en_US"] = ("application/json", answer.read())
    with open(os.path.join(fixture, "title-offers.json")) as answer:
        title = json.load(answer)
    title.update({"id": 1001, "title": "The Lantern Keeper", "full_path": "/us/movie/the-lantern-keeper",
                  "short_description": " ".join(["A keeper tends the last lantern of a drowned harbour town while the "
                                                 "sea climbs the steps of the lighthouse night after night."] * 8)})
    # Whichever of the search's rows is taken shows it.
    for path in TITLE_PATHS:
        s.site.pages[path] = json.dumps(title)


@journey("title-page", "a title's page shows its synopsis in whole lines above the clip strip, its main button says "
                       "where it goes, and its links menu shows \"Reviews & Trailers\"")
def _(s):
    serve_long_title(s)
    window = first_start(s)
    showing(s, "/home")
    s.desktop.key(window, "ctrl+l")
    selector = wait_until(lambda: channel_selector(s), "the channel selector")
    s.desktop.has_keyboard(selector)
    s.desktop.move_pointer(1, 1)
    s.desktop.type("lantern")
    wait_until(lambda: s.site.requested("/content/titles/en_US/popular"), "the catalogue to be searched for the title")
    s.desktop.tool("xdotool", "key", "Up")
    s.desktop.tool("xdotool", "key", "Return")
    wait_until(lambda: any(s.site.requested(path) for path in TITLE_PATHS), "the title's page to fetch its title")
    time.sleep(2)  # the poster and the stills fade in; a picture is only for the eye
    s.screenshot("page", selector)
    known = {w.id for w in s.program.windows()}
    s.desktop.click_in(selector, *TITLE_PAGE_MORE_BUTTON)
    menu = settled(s, new_window(s, known, "the links menu"), "the links menu to stay in place")
    s.screenshot("links", menu)
    s.desktop.tool("xdotool", "key", "Escape")


def home_page_with_a_channel(s):
    """A returning user with a channel on the journey's site, the catalogue's nine titles playable
    there, and a new tab showing the home page: the tab's window."""
    serve_catalogue(s, 9)
    serve_title_details(s, 9, lambda n: f"/watch/title-{n}")
    first_start(s)
    showing(s, "/home")
    quit_cleanly(s, "ctrl+q")
    store_channels(s, ["/channel-a"])
    s.program.start()
    window = showing(s, "/channel-a")
    s.desktop.key(window, "ctrl+t")
    tab = wait_until(lambda: next((w for w in s.program.main_windows() if w.id != window.id), None), "the new tab")
    wait_until(lambda: channel_selector(s), "the channel selector over the new tab")
    s.desktop.click_in(tab, 20, tab.height - 20)
    wait_until(lambda: channel_selector(s) is None, "the selector to close")
    return window, s.desktop.window(tab.id)


def search_results(s, tab, known, text, term):
    """Types `text` into the focused search field, which then holds `term`: the results window once
    the catalogue was searched for the term and the posters came."""
    s.desktop.type(text)
    results = wait_until(lambda: next((w for w in new_windows(s, known) if w.width == 460), None), "the results window")
    wait_until(lambda: catalogue_searched(s, term), f"the catalogue to be searched for {term!r}")
    wait_until(lambda: all(s.site.requested(f"/poster/{n}/s332") for n in range(1, 10)), "the nine posters")
    time.sleep(0.5)  # the answer's posters are drawn
    return results


@journey("home-page-film-search-keys", "the home page's film search: its results lie inside the window; Escape closes "
                                       "them and the field keeps the keyboard; Down, Right and Return open the second "
                                       "title on the user's channel; a click on a poster opens its title")
def _(s):
    first, tab = home_page_with_a_channel(s)
    known = {w.id for w in s.program.windows()}
    s.desktop.click_in(tab, tab.width // 2, SEARCH_FIELD_Y)
    results = search_results(s, tab, known, "Lantern", "Lantern")
    tab = s.desktop.window(tab.id)
    check(results.y + results.height <= tab.y + tab.height,
          f"the results at {results.geometry} hang below the window at {tab.geometry}")
    s.screenshot("results")
    s.desktop.tool("xdotool", "key", "Escape")
    wait_until(lambda: not any(w.id == results.id for w in s.program.windows()), "Escape to close the results")
    check(s.desktop.is_active(tab), "the window lost the keyboard with the results")
    # The keyboard is still in the field: more letters search again.
    results = search_results(s, tab, known, "s", "Lanterns")
    s.desktop.tool("xdotool", "key", "Down", "Right")
    time.sleep(0.5)
    s.screenshot("second-title-chosen", results)
    s.desktop.tool("xdotool", "key", "Return")
    wait_until(lambda: s.site.requested("/content/titles/movie/2/locale/en_US"), "the second title's detail")
    loaded(s, "/watch/title-2")
    wait_until(lambda: (lambda w: w and w.title == "/watch/title-2")(s.desktop.window(tab.id)), "the tab to show the title")
    check(s.desktop.window(first.id).title == "/channel-a", "the first window's page changed")
    wait_until(lambda: not any(w.id == results.id for w in s.program.windows()), "the results to close as the title opened")
    s.screenshot("opened-by-keys")

    # Back on the title's page returns to the home page, where a click on a poster opens its title.
    point_and_click(s, tab, *BACK_BUTTON)
    time.sleep(1.0)
    s.desktop.click_in(tab, tab.width // 2, SEARCH_FIELD_Y)
    s.desktop.tool("xdotool", "key", "ctrl+a", "BackSpace")
    known = {w.id for w in s.program.windows()}
    results = search_results(s, tab, known, "Tide", "Tide")
    results = settled(s, results, "the results to stay in place")
    # The results' middle poster: three of 140 points in the 460-point window's first row, 10 below its top.
    s.desktop.click_in(results, 460 // 2, 10 + 100)
    wait_until(lambda: s.site.requested("/content/titles/movie/2/locale/en_US") and s.site.count("/watch/title-2") >= 2,
               "a click on the middle poster to open its title")
    s.screenshot()


POSTER_RED = (200, 60, 60)


@journey("hover-follows-the-wheel", "in the Discover grid, the poster the pointer rests on after a wheel scroll is the "
                                    "one raised, however the pointer came onto it")
def _(s):
    serve_catalogue(s, 60)
    for n in range(1, 61):
        s.site.files[f"/poster/{n}/s332"] = ("image/png", png(50, 75, POSTER_RED))
    selector = open_discover(s)
    wait_until(lambda: all(s.site.requested(f"/poster/{n}/s332") for n in range(1, 11)), "the first rows' posters")
    # The posters' rows down the middle of the second column: where the red of a poster at rest is.
    x = 594 // 2 - 100

    def rows():
        column = s.desktop.pixels(selector.x + x, selector.y, 1, selector.height)
        red = [i // 3 for i in range(0, len(column) - 2, 3) if column[i] > 150 and column[i + 1] < 80]
        runs = []
        for y in red:
            if runs and y == runs[-1][1] + 1:
                runs[-1][1] = y
            else:
                runs.append([y, y])
        return [run for run in runs if run[1] - run[0] > 60] or None
    posters = wait_until(lambda: (lambda found: found if found and len(found) >= 2 else None)(rows()), "two rows of posters")
    # Down a little first, so that the wheel can take the grid back up later.
    s.desktop.move_pointer(selector.x + x, selector.y + (posters[0][1] + posters[1][0]) // 2)
    s.desktop.tool("xdotool", "click", "5", "click", "5")
    time.sleep(0.5)
    posters = wait_until(lambda: (lambda found: found if found and len(found) >= 2 else None)(rows()), "two rows of posters")
    second = posters[1]
    # Onto the second row's posters from just above them, straight down into one.
    s.desktop.move_pointer(selector.x + x, selector.y + second[0] - 4)
    time.sleep(0.3)
    at = (selector.x + x, selector.y + second[0] + 100)
    s.desktop.move_pointer(*at)
    time.sleep(0.5)
    # One notch of the wheel up: three lines of 20 points, not enough to take the poster from under the pointer.
    s.desktop.tool("xdotool", "click", "4")

    def raised():
        pixel = tuple(s.desktop.pixels(*at, 1, 1)[:3])
        return pixel if near(pixel, POSTER_RED, 6) else None
    wait_until(raised, "the poster under the pointer to be raised after the wheel", timeout=10)
    s.screenshot("raised", selector)


@journey("home-page-title-after-back", "a title opened from a new tab's home page titles the window; Back to the home "
                                       "page titles it \"New Tab\" again")
def _(s):
    first, tab = home_page_with_a_channel(s)
    wait_until(lambda: all(s.site.requested(f"/poster/{n}/s332") for n in range(1, 5)), "the first posters")
    time.sleep(0.5)  # the posters fade in; a click lands on a drawn one
    s.desktop.click_in(tab, *home_page_title(2))
    wait_until(lambda: (lambda w: w and w.title == "/watch/title-3")(s.desktop.window(tab.id)), "the title in the new tab")
    tab = s.desktop.window(tab.id)
    point_and_click(s, tab, *BACK_BUTTON)
    wait_until(lambda: (lambda w: w and w.title == "New Tab")(s.desktop.window(tab.id)),
               "the window gone back to the home page to be titled New Tab")
    s.screenshot()
