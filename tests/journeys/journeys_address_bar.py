"""Journeys of the address bar: the channel selector over the page (how it opens, closes, gives the
keyboard back and lies on the screen), typed addresses, web suggestions, and Back, Forward and the
history menu after them."""

import json
import os
import subprocess
import time

from harness import check, page, wait_until
from journeys_steps import (journey, first_start, showing, loaded, stays, quit_cleanly, over, channel_selector,
                            store_channels, serve_catalogue, serve_title_details, home_page_title, new_window, settled,
                            page_drawn, row_drawn, colour_count, point_and_click, window_states, preferences_box,
                            BACK_BUTTON, work_area, outer_frame, on_screen, narrowed_at_left_edge, press,
                            open_preferences)


@journey("address-bar", "Ctrl+L opens the channel selector over the main window with its address bar focused; "
                        "a typed address and Return load it and close the selector; a click on the dimmed window closes it; "
                        "a typed title lists the catalogue's films and Return on one opens its detail")
def _(s):
    window = first_start(s)
    showing(s, "/home")
    s.desktop.key(window, "ctrl+l")
    selector = wait_until(lambda: channel_selector(s), "the channel selector")
    check(over(selector, window), f"the selector opened at {selector.geometry}, not over the main window at {window.geometry}")
    s.screenshot("open")
    # The pointer rests off the list, whose rows it would highlight.
    s.desktop.move_pointer(1, 1)
    s.desktop.has_keyboard(selector)
    s.desktop.type(s.site.url("/typed"))
    s.desktop.tool("xdotool", "key", "Return")
    showing(s, "/typed")
    wait_until(lambda: channel_selector(s) is None, "the selector to close after Return")
    s.desktop.key(window, "ctrl+l")
    wait_until(lambda: channel_selector(s), "the channel selector again")
    s.desktop.click_in(window, 20, window.height - 20)
    wait_until(lambda: channel_selector(s) is None, "a click on the dimmed window to close the selector")
    check(s.site.count("/typed") == 1, "the page loaded again when the selector closed")
    s.screenshot()

    # A title typed into the bar: after a pause the catalogue's films join the list; the last row
    # (Up enters the list from the bottom) is a film, and Return opens its detail.
    fixture = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures", "catalogue", "popular-page.json")
    with open(fixture, "rb") as answer:
        s.site.files["/content/titles/en_US/popular"] = ("application/json", answer.read())
    s.desktop.key(window, "ctrl+l")
    s.desktop.has_keyboard(wait_until(lambda: channel_selector(s), "the channel selector for a title"))
    s.desktop.move_pointer(1, 1)
    s.desktop.type("lantern")
    wait_until(lambda: s.site.requested("/content/titles/en_US/popular"), "the catalogue to be searched for the title")
    s.screenshot("films")
    titles = lambda: [r for r in list(s.site.requests) if r.startswith("/content/titles/") and not r.startswith("/content/titles/en_US/")]
    check(not titles(), f"a title was fetched before one was chosen: {titles()}")
    s.desktop.tool("xdotool", "key", "Up")
    s.desktop.tool("xdotool", "key", "Return")
    wait_until(titles, "the chosen film's detail to fetch its title")
    check(channel_selector(s) is not None, "the selector closed instead of showing the film's detail")
    s.screenshot("film-detail")


def channel_selectors(s):
    return [w for w in s.program.windows() if (w.width, w.height) == (594, 610)]


@journey("selectors-close-when-another-program-is-active",
         "the channel selectors of two main windows stay open while the user types in one and moves between the "
         "program's windows; another program's window becoming active closes both, the main windows stay")
def _(s):
    first_start(s)
    showing(s, "/home")
    s.desktop.key(s.program.main_windows()[0], "ctrl+n")
    windows = s.program.wait_for_windows(2)
    loaded(s, "/home", times=2)
    for count, window in enumerate(windows, start=1):
        s.desktop.key(window, "ctrl+l")
        wait_until(lambda: len(channel_selectors(s)) == count, f"{count} channel selector(s)")
    # Typed into the address bar of the selector that took the keyboard last.
    s.desktop.move_pointer(1, 1)
    s.desktop.type("st")
    stays(lambda: len(channel_selectors(s)) == 2, "a selector closed while the user typed into one")
    s.desktop.activate(windows[0])
    stays(lambda: len(channel_selectors(s)) == 2, "a selector closed when the focus moved to a main window")
    s.desktop.activate(channel_selectors(s)[0])
    stays(lambda: len(channel_selectors(s)) == 2, "a selector closed when the focus moved into one")
    s.screenshot("open")

    other = subprocess.Popen(["xmessage", "-title", "Another program", "-geometry", "+60+700", "another program"],
                             env=s.desktop.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        found = wait_until(lambda: s.desktop.search("--name", "Another program"), "the other program's window")
        s.desktop.activate(wait_until(lambda: s.desktop.window(found[0]), "the other program's window shown"))
        wait_until(lambda: not channel_selectors(s), "the selectors to close when another program became active")
        check(len(s.program.main_windows()) == 2, "a main window closed with the selectors")
        s.screenshot()
    finally:
        other.terminate()
        other.wait(5)


@journey("keyboard-back-without-a-taskbar-icon", "with \"Hide the taskbar icon\" set, closing the channel selector "
                                                "gives the keyboard back to its main window")
def _(s):
    first_start(s)
    window = showing(s, "/home")
    preferences = open_preferences(s, window)
    preferences_box(s, preferences, 1)  # "Hide the taskbar icon"
    wait_until(lambda: s.program.preference("hideDockIcon") is True, "the ticked box to be stored")
    wait_until(lambda: "_NET_WM_STATE_SKIP_TASKBAR" in window_states(s, window), "the main window to leave the taskbar")
    s.desktop.key(preferences, "alt+F4")
    wait_until(lambda: s.desktop.window(preferences.id) is None, "the Preferences window to close")
    s.desktop.has_keyboard(window)

    for attempt in range(2):
        known = {w.id for w in s.program.windows()}
        s.desktop.tool("xdotool", "key", "--clearmodifiers", "ctrl+l")
        selector = new_window(s, known, "Ctrl+L to open the channel selector")
        s.desktop.has_keyboard(selector)
        s.desktop.tool("xdotool", "key", "--clearmodifiers", "Escape")
        wait_until(lambda: s.desktop.window(selector.id) is None, "Escape to close the channel selector")
        s.desktop.has_keyboard(window)
    s.screenshot()


# The main window's toolbar while it shows a page: Back at its left end, the address field in the
# middle and the more-actions button (three dots) right of it, in points from the window's corner
# (the last two from its middle).
ADDRESS_FIELD_FROM_MIDDLE = (-14, 41)
MORE_ACTIONS_FROM_MIDDLE = (161, 41)


@journey("a-returning-start-goes-back", "the page a returning start opens with has its own history: a link followed "
                                       "from it, Back returns to it, and there is nothing before it to go back to")
def _(s):
    s.site.pages["/home"] = page("/home", "<a href='/next' style='display:block;height:400px;color:#fff'>next</a>")
    first_start(s)
    showing(s, "/home")
    quit_cleanly(s, "ctrl+q")

    # The page this start opens with is made as the web engine starts, before the window.
    s.program.start()
    window = showing(s, "/home")
    wait_until(lambda: page_drawn(s, window), "the returning start's page to be drawn")
    point_and_click(s, window, 200, 200)
    window = showing(s, "/next")
    point_and_click(s, window, *BACK_BUTTON)
    window = showing(s, "/home")
    wait_until(lambda: page_drawn(s, window), "the page gone back to to be drawn")
    requests = s.site.count("/home")
    point_and_click(s, window, *BACK_BUTTON)
    time.sleep(1.5)
    check([w.title for w in s.program.main_windows()] == ["/home"],
          f"Back on the start's first page left {[w.title for w in s.program.main_windows()]}")
    check(s.site.count("/home") == requests, "Back on the start's first page loaded it again")
    s.screenshot()


@journey("selector-closing-click-acts", "with the channel selector open, a click on the toolbar's Back button closes the "
                                        "selector and goes back; a click on the address field closes it and opens a "
                                        "fresh selector in its place")
def _(s):
    # A link on the page, so that the page has one to go back to.
    s.site.pages["/home"] = page("/home", "<a href='/next' style='display:block;height:400px;color:#fff'>next</a>")
    window = first_start(s)
    showing(s, "/home")
    point_and_click(s, window, 200, 200)
    window = showing(s, "/next")

    s.desktop.key(window, "ctrl+l")
    wait_until(lambda: channel_selector(s), "the channel selector over /next")
    point_and_click(s, window, *BACK_BUTTON)
    showing(s, "/home")
    wait_until(lambda: channel_selector(s) is None, "the click on Back to close the selector")
    s.screenshot("back")

    window = showing(s, "/home")
    s.desktop.key(window, "ctrl+l")
    first = wait_until(lambda: channel_selector(s), "the channel selector over /home")
    point_and_click(s, window, window.width // 2 + ADDRESS_FIELD_FROM_MIDDLE[0], ADDRESS_FIELD_FROM_MIDDLE[1])
    wait_until(lambda: (lambda selector: selector is not None and selector.id != first.id)(channel_selector(s)),
               "the click on the address field to open a fresh selector")
    s.screenshot()


def veiled(s, window):
    """Whether the main window's page lies under the selector's dark veil: a strip of its lower
    left corner, where the selector never lies, is darker than the page's own #234."""
    strip = s.desktop.pixels(window.x + 12, window.y + window.height - 30, 40, 1)
    return max(strip) < 0x30


@journey("escape-closes-a-selector-opened-from-a-menu", "the toolbar menu's Discover opens the channel selector on its "
                                                        "Discover page; Escape in the main window closes it and its veil")
def _(s):
    serve_catalogue(s, 8)
    window = first_start(s)
    showing(s, "/home")
    wait_until(lambda: not veiled(s, window), "the page drawn without a veil")
    known = {w.id for w in s.program.windows()}
    point_and_click(s, window, window.width // 2 + MORE_ACTIONS_FROM_MIDDLE[0], MORE_ACTIONS_FROM_MIDDLE[1])
    new_window(s, known, "the more-actions menu")
    s.desktop.tool("xdotool", "key", "Up", "Up", "Up", "Return")  # from the bottom: Help, Preferences..., Discover
    wait_until(lambda: channel_selector(s), "the channel selector on Discover")
    wait_until(lambda: s.site.requested("/content/titles/en_US/popular"), "the Discover page to ask for titles")
    wait_until(lambda: veiled(s, window), "the veil over the main window")
    s.screenshot("open")
    # The key goes where the keyboard is after the menu closed.
    s.desktop.tool("xdotool", "key", "Escape")
    wait_until(lambda: channel_selector(s) is None, "Escape to close the selector")
    wait_until(lambda: not veiled(s, window), "the veil to go with the selector")
    s.screenshot()

    # Again, and the user brings the main window forward by its title bar, so the page holds the
    # keyboard when Escape comes.
    known = {w.id for w in s.program.windows()}
    point_and_click(s, window, window.width // 2 + MORE_ACTIONS_FROM_MIDDLE[0], MORE_ACTIONS_FROM_MIDDLE[1])
    new_window(s, known, "the more-actions menu")
    s.desktop.tool("xdotool", "key", "Up", "Up", "Up", "Return")
    wait_until(lambda: channel_selector(s), "the channel selector on Discover again")
    wait_until(lambda: veiled(s, window), "the veil over the main window again")
    point_and_click(s, window, window.width // 2, -12)
    wait_until(lambda: s.desktop.is_active(window), "the main window to come forward")
    s.desktop.tool("xdotool", "key", "Escape")
    wait_until(lambda: channel_selector(s) is None, "Escape in the main window to close the selector")
    wait_until(lambda: not veiled(s, window), "the veil to go with the selector")
    s.screenshot("from-the-main-window")


# A page that goes on to another page of its own once the site says so.
MOVING_ON_PAGE = page("/moving-on", "<script>setInterval(() => fetch('/signal').then(r => r.text()).then(t => {"
                                    " if (t.includes('proceed-now')) location.href = '/moved-on'; }), 300)</script>")
# Where the channel selector's address field shows its text's first letters, from its corner.
SELECTOR_TEXT_START = (48, 24, 40, 14)


@journey("typed-text-holds-the-selector", "text typed into the channel selector's address bar stays while the page "
                                          "under it finishes loading another address")
def _(s):
    s.site.pages["/home"] = MOVING_ON_PAGE
    window = first_start(s)
    showing(s, "/moving-on")
    s.desktop.key(window, "ctrl+l")
    selector = wait_until(lambda: channel_selector(s), "the channel selector")
    s.desktop.has_keyboard(selector)
    s.desktop.move_pointer(1, 1)
    s.desktop.tool("xdotool", "key", "ctrl+a")
    s.desktop.type("nature films")
    x, y, width, height = SELECTOR_TEXT_START

    def typed_letters():
        return s.desktop.pixels(selector.x + x, selector.y + y, width, height)

    wait_until(lambda: colour_count(typed_letters()) > 4, "the typed letters")
    typed = typed_letters()
    s.site.pages["/signal"] = "proceed-now"
    showing(s, "/moved-on")
    loaded(s, "/moved-on")
    stays(lambda: channel_selector(s) is not None and typed_letters() == typed,
          "the page's address replaced the typed text")
    s.screenshot()


@journey("selector-narrow-window", "with the main window 500 px wide at the screen's left edge, the channel selector "
                                   "(Ctrl+L) and My Videos (Ctrl+Shift+O) lie inside the screen, over that window")
def _(s):
    window = first_start(s)
    showing(s, "/home")
    narrow = narrowed_at_left_edge(s, window)
    s.desktop.key(narrow, "ctrl+l")
    selector = wait_until(lambda: channel_selector(s), "the channel selector")
    selector = wait_until(lambda: on_screen(s, selector),
                          f"the selector at {outer_frame(s, selector)} inside the work area {work_area(s)}")
    check(over(selector, narrow), f"the selector at {selector.geometry} is not over its window at {narrow.geometry}")
    s.screenshot("selector")
    s.desktop.key(selector, "Escape")
    wait_until(lambda: channel_selector(s) is None, "Escape to close the selector")
    s.desktop.key(narrow, "ctrl+shift+o")
    dialog = s.program.wait_for_window_titled("My Videos")
    dialog = wait_until(lambda: on_screen(s, dialog), f"My Videos at {outer_frame(s, dialog)} inside the work area {work_area(s)}")
    s.screenshot("my-videos")


@journey("typing-over-a-page-that-moved-on", "Ctrl+L selects the page's address; when the page goes on to another "
                                             "page before the user types, what they type replaces the new address and "
                                             "Return searches for it")
def _(s):
    s.site.pages["/home"] = MOVING_ON_PAGE
    window = first_start(s)
    showing(s, "/moving-on")
    s.desktop.key(window, "ctrl+l")
    selector = wait_until(lambda: channel_selector(s), "the channel selector")
    s.desktop.has_keyboard(selector)
    s.desktop.move_pointer(1, 1)
    s.site.pages["/signal"] = "proceed-now"
    showing(s, "/moved-on")
    loaded(s, "/moved-on")
    time.sleep(0.5)  # the address bar shows the new address; a user reads it before typing
    s.screenshot("moved-on")
    s.desktop.type("hello wor")
    s.desktop.tool("xdotool", "key", "Return")
    wait_until(lambda: s.site.requested("/search"), "Return to search for the typed text")
    searches = [r for r in list(s.site.requests) if r.startswith("/search")]
    check(all(r == "/search?q=hello+wor" for r in searches), f"the search was not for the typed text alone: {searches}")
    showing(s, "/search")
    wait_until(lambda: channel_selector(s) is None, "the selector to close after Return")
    s.screenshot()


@journey("web-suggestion-by-keyboard", "a web suggestion of a local address picked with Down and Return opens that "
                                       "address whole (scheme, port, path and query), as a click on it does")
def _(s):
    link = s.site.url("/z.html?from=suggestion")
    s.site.files["/complete/search"] = ("application/json", json.dumps(
        ["zq", [link], [""], [], {"google:suggesttype": ["NAVIGATION"]}]).encode())
    window = first_start(s)
    showing(s, "/home")
    s.desktop.key(window, "ctrl+l")
    selector = wait_until(lambda: channel_selector(s), "the channel selector")
    s.desktop.has_keyboard(selector)
    s.desktop.move_pointer(1, 1)
    s.desktop.type("zq")
    wait_until(lambda: s.site.requested("/complete/search"), "the suggestions to be asked for")
    time.sleep(1.0)  # the row comes in as the answer arrives
    s.desktop.tool("xdotool", "key", "Down")
    time.sleep(0.3)
    s.screenshot("highlighted")
    s.desktop.tool("xdotool", "key", "Return")
    wait_until(lambda: s.site.requested("/z.html"), "the suggested address to be opened")
    check("/z.html?from=suggestion" in list(s.site.requests), f"the address lost its query: {list(s.site.requests)}")
    showing(s, "/z.html")
    wait_until(lambda: channel_selector(s) is None, "the selector to close after Return")
    s.screenshot()


@journey("back-to-where-the-user-came-from", "an address typed into the address bar opens after the page it was typed "
                                             "over, and Back returns to that page; a title opened from a new tab's home "
                                             "page goes back to the home page; Back looks disabled where it is")
def _(s):
    # A channel on the journey's site, where the home page's titles play.
    serve_catalogue(s, 12)
    serve_title_details(s, 12, lambda n: f"/watch/title-{n}")
    first_start(s)
    showing(s, "/home")
    quit_cleanly(s, "ctrl+q")
    store_channels(s, ["/channel-a"])
    s.program.start()
    window = showing(s, "/channel-a")
    wait_until(lambda: page_drawn(s, window), "the first page to be drawn")
    back = lambda: s.desktop.pixels(window.x + BACK_BUTTON[0] - 8, window.y + BACK_BUTTON[1] - 8, 16, 16)
    disabled = back()
    s.screenshot("back-disabled")
    s.desktop.key(window, "ctrl+l")
    selector = wait_until(lambda: channel_selector(s), "the channel selector")
    s.desktop.has_keyboard(selector)
    s.desktop.move_pointer(1, 1)
    s.desktop.type(s.site.url("/typed"))
    s.desktop.tool("xdotool", "key", "Return")
    window = showing(s, "/typed")
    wait_until(lambda: channel_selector(s) is None, "the selector to close after Return")
    wait_until(lambda: max(back()) > max(disabled) + 40, "Back to look enabled after the typed address")
    s.screenshot("back-enabled")
    point_and_click(s, window, *BACK_BUTTON)
    window = showing(s, "/channel-a")
    s.desktop.move_pointer(1, 1)  # off the button, which shows the pointer over it
    wait_until(lambda: max(back()) <= max(disabled) + 10, "Back to look disabled again on the first page")
    s.screenshot("typed-and-back")

    # The home page of a new tab, and a title opened from its strip.
    s.desktop.key(window, "ctrl+t")
    tab = wait_until(lambda: next((w for w in s.program.main_windows() if w.id != window.id), None), "the new tab")
    wait_until(lambda: channel_selector(s), "the channel selector over the new tab")
    s.desktop.click_in(tab, 20, tab.height - 20)
    wait_until(lambda: channel_selector(s) is None, "the selector to close")
    tab = s.desktop.window(tab.id)
    wait_until(lambda: all(s.site.requested(f"/poster/{n}/s332") for n in range(1, 5)), "the first posters")
    time.sleep(0.5)
    s.desktop.click_in(tab, *home_page_title(2))
    wait_until(lambda: (lambda w: w and w.title == "/watch/title-3")(s.desktop.window(tab.id)), "the title in the new tab")
    tab = s.desktop.window(tab.id)
    s.screenshot("title")
    point_and_click(s, tab, *BACK_BUTTON)
    # The home page is back: its strip's titles open again.
    time.sleep(1.0)
    s.screenshot("home-page-again")
    s.desktop.click_in(tab, *home_page_title(1))
    wait_until(lambda: (lambda w: w and w.title == "/watch/title-2")(s.desktop.window(tab.id)),
               "a title of the home page gone back to")
    s.screenshot()


@journey("history-menu-back-and-forward-by-keys", "in a window 500 px wide, with the keyboard alone: two addresses "
                                                  "typed after Ctrl+L, then F10 and the History menu's Back return to "
                                                  "the first, Alt+Right goes forward again, and Escape leaves a menu "
                                                  "opened by F10 without acting")
def _(s):
    window = first_start(s)
    showing(s, "/home")
    s.desktop.tool("xdotool", "windowsize", "--sync", str(window.id), "500", "700")
    # The journeys' main windows are the large ones: this one is found by its id.
    titled = lambda path: wait_until(lambda: (lambda w: w if w and w.title == path else None)(s.desktop.window(window.id)),
                                     f"the window to show {path!r}")
    menu_open = lambda: len(s.program.windows()) > 1
    for path in ("/first", "/second"):
        s.desktop.key(window, "ctrl+l")
        selector = wait_until(lambda: channel_selector(s), "the channel selector")
        s.desktop.has_keyboard(selector)
        s.desktop.type(s.site.url(path))
        press(s, "Return")
        titled(path)
        wait_until(lambda: channel_selector(s) is None, "the selector to close after Return")
    # F10 opens the first menu; Escape twice leaves the bar, and nothing went back.
    s.desktop.key(window, "F10")
    wait_until(menu_open, "F10 to open a menu", timeout=15)
    press(s, "Escape", "Escape")
    wait_until(lambda: not menu_open(), "the menu to close", timeout=15)
    time.sleep(0.5)
    check(s.desktop.window(window.id).title == "/second", "Escape in the menu bar went back")
    # F10, Right to the History menu, its first entry (Back), Return.
    s.desktop.key(window, "F10")
    wait_until(menu_open, "F10 to open a menu", timeout=15)
    press(s, "Right", "Right", "Right")
    s.screenshot("history-menu")
    press(s, "Return")
    titled("/first")
    s.screenshot("back")
    s.desktop.key(window, "alt+Right")
    titled("/second")
    s.screenshot()


@journey("small-screen-selector", "on a 1366 x 768 screen the channel selector opens below its main window's toolbar, "
                                  "shortened to fit the screen", screen=(1366, 768))
def _(s):
    window = first_start(s)
    showing(s, "/home")
    s.desktop.key(window, "ctrl+l")
    selector = wait_until(lambda: next((w for w in s.program.windows() if w.width == 594 and w.height > 200), None),
                          "the channel selector")
    selector = settled(s, selector, "the selector to stay in place")
    window = s.desktop.window(window.id)
    s.screenshot()
    check(selector.y - window.y >= 48, f"the selector at {selector.geometry} rises over the toolbar of {window.geometry}")
    check(selector.y + selector.height <= 768, f"the selector at {selector.geometry} reaches past the screen")
    check(abs(selector.x + 297 - (window.x + window.width // 2)) <= 1,
          f"the selector at {selector.geometry} is not centred on {window.geometry}")


@journey("typed-address-beyond-ascii", "an address typed with letters beyond ASCII opens, in its path and in its host "
                                       "(as the host's ASCII form), instead of being searched for")
def _(s):
    window = first_start(s)
    showing(s, "/home")
    for typed, path in ((s.site.url("/\u00fcn\u00efc\u00f6d\u00e9-seite"), "/\u00fcn\u00efc\u00f6d\u00e9-seite"),
                        (s.site.url("/stra\u00dfe").replace("127.0.0.1", "m\u00fcller.localhost"), "/stra\u00dfe")):
        s.desktop.key(window, "ctrl+l")
        s.desktop.has_keyboard(wait_until(lambda: channel_selector(s), "the channel selector"))
        s.desktop.move_pointer(1, 1)
        s.desktop.type(typed)
        s.desktop.tool("xdotool", "key", "Return")
        wait_until(lambda: s.site.requested(path) or s.site.requested("/search"), f"{typed} to be opened")
        check(not s.site.requested("/search"), f"{typed} was searched for: {list(s.site.requests)[-3:]}")
        window = showing(s, path)
        wait_until(lambda: channel_selector(s) is None, "the selector to close after Return")
    s.screenshot()


# The channel selector's list under the address bar: its first row.
SUGGESTION_FIRST_ROW = (297, 73)


@journey("web-suggestion-by-mouse-goes-back", "a web suggestion picked with the mouse, as one picked with the keys, "
                                              "opens after the page it was picked over: Back returns there")
def _(s):
    link = s.site.url("/z.html?from=suggestion")
    s.site.files["/complete/search"] = ("application/json", json.dumps(
        ["zq", [link], [""], [], {"google:suggesttype": ["NAVIGATION"]}]).encode())
    window = first_start(s)
    showing(s, "/home")
    for pick in ("mouse", "keys"):
        s.desktop.key(window, "ctrl+l")
        selector = wait_until(lambda: channel_selector(s), "the channel selector")
        s.desktop.has_keyboard(selector)
        s.desktop.move_pointer(1, 1)
        asked = s.site.count("/complete/search")
        s.desktop.type("zq")
        wait_until(lambda: s.site.count("/complete/search") > asked, "the suggestions to be asked for")
        wait_until(lambda: row_drawn(s, selector, SUGGESTION_FIRST_ROW[1]), "the suggestion's row")
        s.screenshot(f"suggested-{pick}", selector)
        opened = s.site.count("/z.html")
        if pick == "mouse":
            point_and_click(s, selector, *SUGGESTION_FIRST_ROW)
        else:
            press(s, "Down", "Return")
        wait_until(lambda: s.site.count("/z.html") > opened, f"the suggestion picked with the {pick} to be opened")
        window = showing(s, "/z.html")
        wait_until(lambda: channel_selector(s) is None, "the selector to close after the pick")
        point_and_click(s, window, *BACK_BUTTON)
        window = showing(s, "/home")
    s.screenshot()


# The channel selector's list under the address bar: the middle of its third film row, when
# films are all it lists (a film row is 64 points high).
THIRD_FILM_ROW = (297, 219)


def catalogue_searches(s):
    return s.site.count("/content/titles/en_US/popular")


def film_details_fetched(s):
    return [r for r in list(s.site.requests) if r.startswith("/content/titles/") and not r.startswith("/content/titles/en_US/")]


@journey("typing-with-the-pointer-on-the-list", "with the pointer resting where the suggestion list opens, the films "
                                                "listed under it while the user types change nothing in the address "
                                                "bar: Return searches for the typed text instead of opening the film "
                                                "under the pointer")
def _(s):
    serve_catalogue(s, 5)
    window = first_start(s)
    showing(s, "/home")
    s.desktop.key(window, "ctrl+l")
    selector = wait_until(lambda: channel_selector(s), "the channel selector")
    s.desktop.has_keyboard(selector)
    s.desktop.move_pointer(selector.x + THIRD_FILM_ROW[0], selector.y + THIRD_FILM_ROW[1])
    s.desktop.type("kest")
    wait_until(lambda: catalogue_searches(s) >= 1, "the catalogue to be searched for the typed text")
    wait_until(lambda: row_drawn(s, selector, THIRD_FILM_ROW[1]), "the films under the pointer")
    stays(lambda: channel_selector(s) is not None, "the selector closed while the pointer rested on the list")
    s.screenshot("films-under-the-pointer", selector)
    s.desktop.type("rel")
    wait_until(lambda: catalogue_searches(s) >= 2, "the catalogue to be searched for the longer text")
    wait_until(lambda: row_drawn(s, selector, THIRD_FILM_ROW[1]), "the films under the pointer again")
    stays(lambda: channel_selector(s) is not None, "the selector closed while the pointer rested on the list", seconds=1)
    s.desktop.tool("xdotool", "key", "Return")
    wait_until(lambda: s.site.requested("/search"), "Return to search for the typed text")
    searches = [r for r in list(s.site.requests) if r.startswith("/search")]
    check(searches == ["/search?q=kestrel"], f"the search was not for the typed text: {searches}")
    check(not film_details_fetched(s), f"the film under the pointer was opened: {film_details_fetched(s)}")
    showing(s, "/search")
    s.screenshot()


@journey("local-address-typed-without-scheme", "this machine's address typed with a port and no scheme "
                                               "(localhost:PORT/..., 127.0.0.1:PORT/...) opens the page of the plain "
                                               "HTTP server there")
def _(s):
    port = s.site.host.rpartition(":")[2]
    window = first_start(s)
    showing(s, "/home")
    for host, path in (("localhost", "/typed-local"), ("127.0.0.1", "/typed-loopback")):
        s.desktop.key(window, "ctrl+l")
        selector = wait_until(lambda: channel_selector(s), "the channel selector")
        s.desktop.has_keyboard(selector)
        s.desktop.move_pointer(1, 1)
        s.desktop.type(f"{host}:{port}{path}")
        s.desktop.tool("xdotool", "key", "Return")
        window = showing(s, path)
        loaded(s, path)
        wait_until(lambda: channel_selector(s) is None, "the selector to close after Return")
        s.screenshot(path.strip("/"))
