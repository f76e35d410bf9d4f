"""Journeys on other desktops: Wayland itself and XWayland under weston, GNOME's compositor (mutter)
and KDE's (kwin), and a screen reader on the desktop's accessibility bus."""

import contextlib
import os
import re
import subprocess
import time

import harness
from harness import JourneyFailure, JourneySkipped, check, wait_until
from journeys_steps import (journey, ONBOARDING_FORWARD, GET_STARTED, PIP_BUTTON_FROM_RIGHT, SPEED_MENU_ROW,
                            get_started_shown, first_start, showing, loaded, stays, enter_pip, pip_window, quit_cleanly,
                            open_file, frames_advance, frames_stand_still, make_video, start_with_video,
                            channel_selector, stored_channels, tile_centre, store_channels, returning_with_channels,
                            serve_catalogue, settled, make_web_film, FILM_PAGE, menu_open, DISCOVER_FILTER_BUTTON,
                            FILTER_SHEET_HEADING, bar_under_the_pointer, open_filter_sheet, selector_tile_on_keys,
                            channel_selector_by_keys, BAR_SPEED_BUTTON)


def toplevels(s):
    """The program's windows of its own on the Wayland desktop (not its pop-ups)."""
    return [v for v in s.desktop.surfaces(s.program.pid) or [] if v.role == "xdg_toplevel"]


def toplevel_titled(s, title):
    return wait_until(lambda: next((v for v in toplevels(s) if v.title == title), None),
                      f"a window titled {title!r} on the Wayland desktop")


def wayland_pip(s):
    """The picture-in-picture window, alone: a small window of the program and no page's window."""
    windows = toplevels(s)
    small = [v for v in windows if v.width < 600]
    return small[0] if len(windows) == 1 and small else None


def wayland_bar(s, pip):
    """The control bar: a pop-up of the program, placed by the compositor just below or above the
    picture-in-picture window and overlapping it sideways."""
    for popup in (v for v in s.desktop.surfaces(s.program.pid) or [] if v.role == "xdg_popup"):
        beside = abs(popup.y - (pip.y + pip.height)) <= 40 or abs(popup.y + popup.height - pip.y) <= 40
        if beside and popup.x < pip.x + pip.width and popup.x + popup.width > pip.x:
            return popup
    return None


def wayland_selector_shown(s, window):
    """Whether the channel selector shows in the window: on Wayland a part of it, whose grey lies
    where the page (blue, under its veil) would be, in the middle, below the toolbar."""
    pixel = s.desktop.pixels(window.x + window.width // 2, window.y + 300, 1, 1)
    r, g, b = pixel[0], pixel[1], pixel[2]
    return abs(r - g) <= 4 and abs(g - b) <= 4 and 20 <= r <= 80


def open_wayland_selector(s, window):
    """Ctrl+L, pressed again as a user does while the window is still taking the keyboard."""
    pressed = [0.0]

    def shown():
        if time.monotonic() - pressed[0] >= 3:
            s.desktop.press("ctrl+l")
            pressed[0] = time.monotonic()
        return wayland_selector_shown(s, window)

    wait_until(shown, "the channel selector inside its window")


@journey("wayland", "on Wayland itself (weston): an address typed into the channel selector opens; Ctrl+P goes into "
                    "picture-in-picture and back, also from the control bar; a drag moves the picture-in-picture "
                    "window; the selector opens inside its window; nothing asks for a see-through window",
         wayland=True)
def _(s):
    home = wayland_first_start(s, "/home")

    open_wayland_selector(s, home)
    s.screenshot("selector")
    s.desktop.type(s.site.url("/typed"))
    s.desktop.press("Return")
    window = toplevel_titled(s, "/typed")
    check(abs(window.x - home.x) <= 1 and abs(window.y - home.y) <= 1, f"the window moved from {home} to {window}")

    s.desktop.press("ctrl+p")
    pip = wait_until(lambda: wayland_pip(s), "the picture-in-picture window alone")
    # The pointer over it brings its control bar, a pop-up the compositor keeps against it.
    nudge = [0]

    def bar():
        # From outside onto it, as a hand comes: weston hears of the pointer only as it moves.
        nudge[0] = 1 - nudge[0]
        s.desktop.move_pointer(pip.x - 40, pip.y - 40 - nudge[0])
        s.desktop.move_pointer(pip.x + pip.width // 2 + nudge[0], pip.y + pip.height // 2)
        return wayland_bar(s, pip)

    wait_until(bar, "the control bar against the picture-in-picture window", interval=0.5)
    s.screenshot("bar")

    # A drag anywhere in it moves it.
    start = (pip.x + pip.width // 2, pip.y + pip.height // 2)
    s.desktop.move_pointer(*start)
    s.desktop.tool("xdotool", "mousedown", "1")
    for step in range(1, 11):
        s.desktop.tool("xdotool", "mousemove", str(start[0] - 16 * step), str(start[1] - 9 * step))
        time.sleep(0.05)
    s.desktop.tool("xdotool", "mouseup", "1")
    moved = wait_until(lambda: next((v for v in [wayland_pip(s)] if v and (v.x, v.y) != (pip.x, pip.y)), None),
                       "the picture-in-picture window to move with the drag")
    check(moved.x < pip.x - 60 and moved.y < pip.y - 30, f"the drag moved the window from {pip} to {moved} only")
    s.screenshot("dragged")

    # Ctrl+P with the pointer over the window, its bar shown.
    s.desktop.move_pointer(moved.x + moved.width // 2, moved.y + moved.height // 2)
    s.desktop.press("ctrl+p")
    window = toplevel_titled(s, "/typed")
    wait_until(lambda: len(toplevels(s)) == 1, "the picture-in-picture window to go")
    check(not wayland_selector_shown(s, window), "the selector showed before it was asked for")
    check(s.site.count("/typed") == 1, "the page loaded again instead of coming back")

    open_wayland_selector(s, window)
    s.screenshot()
    s.desktop.type(s.site.url("/again"))
    s.desktop.press("Return")
    toplevel_titled(s, "/again")
    check("does not support setting window opacity" not in s.program.output(),
          "the program asked the compositor for a see-through window")


def wayland_first_start(s, title):
    """A first start on the Wayland desktop, through the onboarding by its keys: the main window
    showing the page titled `title`."""
    s.program.start()
    wait_until(lambda: toplevels(s), "the onboarding window on the Wayland desktop")
    # Right leafs through the pages, Return is Get Started on the last once it has slid in. On a
    # loaded machine the window may not hold the keyboard yet when it first shows, so the keys go
    # again, as a user presses them again, until Get Started is taken: Right stops at the last page.
    return keys_until(None, lambda: [s.desktop.press(key) for key in ("Right", "Right", "Right", "Return")],
                      lambda: next((v for v in toplevels(s) if v.title == title), None),
                      "Get Started to open the main window on the Wayland desktop", every=2)


def wayland_popups(s):
    return [v for v in s.desktop.surfaces(s.program.pid) or [] if v.role == "xdg_popup"]


@journey("picture-in-picture-speed-menu-by-mouse-on-wayland", "on Wayland itself (weston): in picture-in-picture the "
                                                              "control bar's speed menu takes a click on 1.5x, and "
                                                              "the page's video plays at 1.5", wayland=True)
def _(s):
    s.site.files["/film.webm"] = ("video/webm", make_web_film(s.folder))
    s.site.pages["/home"] = FILM_PAGE
    wayland_first_start(s, "Film")
    # Pressed again, as a user does, while the new window does not take it yet (a loaded machine).
    pressed = [0.0]

    def answered():
        found = wayland_pip(s) or wayland_popups(s)
        if not found and time.monotonic() - pressed[0] >= 3:
            s.desktop.press("ctrl+p")
            pressed[0] = time.monotonic()
        return found

    wait_until(answered, "picture-in-picture, or the menu of its two modes")
    if not wayland_pip(s):
        for key in ("Down", "Down", "Return"):  # "Browser Mode"
            s.desktop.press(key)
    pip = wait_until(lambda: wayland_pip(s), "the picture-in-picture window alone")
    nudge = [0]

    def bar():
        nudge[0] = 1 - nudge[0]
        s.desktop.move_pointer(pip.x - 40, pip.y - 40 - nudge[0])
        s.desktop.move_pointer(pip.x + pip.width // 2 + nudge[0], pip.y + pip.height // 2)
        found = wayland_bar(s, pip)
        # With the video's controls in it: as wide as the speed button needs.
        return found if found and found.width > BAR_SPEED_BUTTON[0] + 40 else None

    shown = wait_until(bar, "the control bar with the video's controls", interval=0.5)
    s.screenshot("bar")
    s.desktop.click(shown.x + BAR_SPEED_BUTTON[0], shown.y + BAR_SPEED_BUTTON[1])
    menu = wait_until(lambda: next((v for v in wayland_popups(s) if v.height > 150), None), "the speed menu")
    s.screenshot("menu")
    s.desktop.move_pointer(menu.x + SPEED_MENU_ROW[0], menu.y + SPEED_MENU_ROW[1])
    s.desktop.move_pointer(menu.x + SPEED_MENU_ROW[0], menu.y + SPEED_MENU_ROW[1] + 2 * SPEED_MENU_ROW[2])
    s.desktop.click(menu.x + SPEED_MENU_ROW[0], menu.y + SPEED_MENU_ROW[1] + 4 * SPEED_MENU_ROW[2])  # "1.5x"
    wait_until(lambda: "/video/rate?1.5" in s.site.requests, "the video to play at 1.5")
    s.screenshot()


class Roads:
    """Roads taken one after another on one desktop, each checked on its own: a road that fails is
    named, pictured and passed by, so that one row tells every road's fate; the row fails at its
    end if any did."""

    def __init__(self, s):
        self.s, self.failed = s, []

    @contextlib.contextmanager
    def road(self, name):
        try:
            yield
            print(f"  road {name}: passed", flush=True)
        except JourneyFailure as failure:
            print(f"  road {name}: FAILED: {failure}", flush=True)
            self.failed.append(f"{name}: {failure}")
            with contextlib.suppress(Exception):
                self.s.screenshot(f"failed-{name}")

    def end(self):
        check(not self.failed, "roads failed:\n  " + "\n  ".join(self.failed))


def xwayland_roads(s):
    """The roads of a desktop's user, the program through the compositor's XWayland."""
    roads = Roads(s)
    hand = s.desktop.hand() if hasattr(s.desktop, "hand") else None
    serve_catalogue(s, 8)
    with roads.road("start"):
        s.program.start()
        # Where the compositor settled it: it may place a window again after it first shows.
        onboarding = settled(s, wait_until(s.program.onboarding_window, "the onboarding window"),
                             "the onboarding window to stay in place")
        s.desktop.click_in(onboarding, *ONBOARDING_FORWARD)
        # Right again, as a user presses it, until the last page shows: a page still sliding in
        # may let a press pass.
        pressed = [0.0]

        def last_page():
            if get_started_shown(s, s.desktop.window(onboarding.id) or onboarding):
                return True
            if time.monotonic() - pressed[0] >= 2:
                s.desktop.key(onboarding, "Right")
                pressed[0] = time.monotonic()
            return False

        wait_until(last_page, "Get Started on the last onboarding page")
        s.desktop.click_in(s.desktop.window(onboarding.id) or onboarding, *GET_STARTED)
        showing(s, "/home")
        quit_cleanly(s, "ctrl+q")
        store_channels(s, ["/ch-a", "/ch-b", "/ch-c"])
        s.program.start()
    window = showing(s, "/ch-a")
    s.screenshot("start")

    with roads.road("selector-attached"):
        s.desktop.key(window, "ctrl+l")
        selector = settled(s, wait_until(lambda: channel_selector(s), "the channel selector"), "the selector to settle")
        window = s.desktop.window(window.id)
        s.screenshot("selector")
        check(abs(selector.x + selector.width // 2 - (window.x + window.width // 2)) <= 2
              and window.y + 40 <= selector.y <= window.y + 120,
              f"the selector at {selector.geometry} is not below the toolbar of its window at {window.geometry}")
    with roads.road("address-typed"):
        s.desktop.type(s.site.url("/typed"))
        s.desktop.tool("xdotool", "key", "Return")
        window = showing(s, "/typed")

    with roads.road("channel-opened"):
        selector = channel_selector_by_keys(s, window)
        selector_tile_on_keys(s, selector, 1)
        s.desktop.tool("xdotool", "key", "Return")
        window = showing(s, "/ch-b")

    with roads.road("tile-reordered-by-drag"):
        selector = channel_selector_by_keys(s, window)
        x, y = tile_centre(selector, 1, 4)
        s.desktop.move_pointer(selector.x + x, selector.y + y)
        s.desktop.tool("xdotool", "mousedown", "1")
        for step in range(1, 11):
            s.desktop.tool("xdotool", "mousemove", str(selector.x + x - 12 * step), str(selector.y + y))
            time.sleep(0.05)
        s.desktop.tool("xdotool", "mouseup", "1")
        wait_until(lambda: stored_channels(s)[:2] == ["ch-b", "ch-a"], "the drag to move ch-b before ch-a")
        s.screenshot("reordered")
        s.desktop.tool("xdotool", "key", "Escape")
        wait_until(lambda: channel_selector(s) is None, "Escape to close the selector")

    with roads.road("discover-filter-sheet"):
        s.desktop.key(window, "ctrl+l")
        selector = settled(s, wait_until(lambda: channel_selector(s), "the channel selector"), "the selector to settle")
        s.desktop.click_in(selector, 594 // 2 + 140, 82)  # the Discover tab
        wait_until(lambda: s.site.requested("/poster/1/s332"), "the first row's posters")
        open_filter_sheet(s, selector)
        s.screenshot("filter-sheet")
        s.desktop.tool("xdotool", "key", "Escape")
    with contextlib.suppress(JourneyFailure):
        for _ in range(3):
            if channel_selector(s) is None:
                break
            s.desktop.tool("xdotool", "key", "Escape")
            time.sleep(0.5)
    window = wait_until(lambda: next(iter(s.program.main_windows()), None), "the main window")

    with roads.road("picture-in-picture-by-keys"):
        s.desktop.key(window, "ctrl+p")
        pip = wait_until(lambda: not s.program.main_windows() and pip_window(s), "Ctrl+P to go into picture-in-picture")
        s.desktop.key(pip, "ctrl+p")
        window = wait_until(lambda: not pip_window(s) and next(iter(s.program.main_windows()), None),
                            "Ctrl+P to come back")
        # The compositor may still be placing the window that came back: its button is aimed at
        # once it stays.
        window = settled(s, window, "the main window back from picture-in-picture to stay in place")
    with roads.road("picture-in-picture-by-button"):
        pip = enter_pip(s, window)
        pip = settled(s, pip, "the picture-in-picture window to stay in place")
        s.screenshot("pip")
    with roads.road("picture-in-picture-bar-against-it"):
        bar = bar_under_the_pointer(s, pip, {pip.id})
        bar = s.desktop.window(bar.id) or bar
        s.screenshot("bar")
        check(bar.y >= pip.y + pip.height - 2 or bar.y + bar.height <= pip.y + 2,
              f"the bar at {bar.geometry} lies over the picture-in-picture window at {pip.geometry}")
    if hand is None:
        # XTEST moves XWayland's pointer, not the compositor's, which the window manager's move follows.
        print("  road picture-in-picture-moved-by-drag: not tried: the journeys have no hand on the compositor's "
              "own pointer here", flush=True)
    else:
        with roads.road("picture-in-picture-moved-by-drag"):
            start = (pip.x + pip.width // 2, pip.y + pip.height // 2)
            # Up and into the screen: the window first opens against its edge.
            hand.drag(start, (start[0] + 160, start[1] - 90))
            moved = wait_until(lambda: (lambda now: now if now and now.x > pip.x + 60 and now.y < pip.y - 30 else None)(
                s.desktop.window(pip.id)), f"the picture-in-picture window at {pip.geometry} to move with the drag")
            s.screenshot("pip-dragged")
            pip = moved
    with roads.road("picture-in-picture-left-by-keys"):
        s.desktop.key(pip, "ctrl+p")
        window = wait_until(lambda: next(iter(s.program.main_windows()), None), "Ctrl+P to leave picture-in-picture")

    with roads.road("local-player"):
        video = make_video(s.folder)
        open_file(s, window, video)
        player = wait_until(lambda: next(iter(s.program.main_windows()), None), "the player's window")
        frames_advance(s, player, lasting=True)
        s.screenshot("player")
    window = wait_until(lambda: next(iter(s.program.main_windows()), None), "the main window")

    with roads.road("preferences"):
        s.desktop.key(window, "ctrl+comma")
        preferences = s.program.wait_for_window_titled("Preferences")
        s.screenshot("preferences")
        s.desktop.key(preferences, "Escape")
        wait_until(lambda: s.desktop.window(preferences.id) is None, "Escape to close Preferences")

    with roads.road("menus-by-keys"):
        s.desktop.key(window, "F10")
        wait_until(lambda: menu_open(s), "F10 to open the first menu")
        s.screenshot("menu")
        s.desktop.tool("xdotool", "key", "Escape", "Escape")
        wait_until(lambda: not menu_open(s), "Escape to close the menu")
        s.desktop.key(window, "alt+f")
        wait_until(lambda: menu_open(s), "Alt+F to open the File menu")
        s.desktop.tool("xdotool", "key", "Escape", "Escape")
    roads.end()


@journey("gnome-xwayland", "under GNOME's compositor (mutter, headless) the program runs through its XWayland: start, "
                           "the selector below its window's toolbar, an address, a channel, a tile dragged, Discover's "
                           "filter sheet, picture-in-picture by Ctrl+P and its button, its bar, its drag, the local "
                           "player, Preferences, the menus by keys", desktop="mutter")
def _(s):
    xwayland_roads(s)


@journey("kde-xwayland", "under KDE's compositor (kwin, virtual) the program runs through its XWayland: the same roads "
                         "as under GNOME's", desktop="kwin")
def _(s):
    xwayland_roads(s)


def keys_until(hand, keys, condition, what, every=3):
    """`keys` pressed by the compositor's own keyboard (a callable: what it does), again every few
    seconds until `condition` holds, and returns what it gave: a window still taking the keyboard lets
    the first presses pass."""
    pressed = [0.0]

    def done():
        held = condition()
        if held:
            return held
        if time.monotonic() - pressed[0] >= every:
            keys() if callable(keys) else hand.press(*keys)
            pressed[0] = time.monotonic()
        return None

    return wait_until(done, what)


@journey("gnome-wayland", "under GNOME's compositor (mutter, headless) with LUMIVAST_WAYLAND=1, by the compositor's "
                          "own keyboard: the onboarding by keys opens the default site; an address typed into Ctrl+L's "
                          "selector loads; after a restart a channel chosen by keys loads; Ctrl+P goes into "
                          "picture-in-picture", wayland=True, desktop="mutter")
def _(s):
    hand = s.desktop.hand()
    roads = Roads(s)
    s.program.start()
    with roads.road("start"):
        # Right leafs through the onboarding, Return on the last page is Get Started.
        keys_until(hand, ["Right", "Right", "Right", "Return"], lambda: s.site.requested("/home"),
                   "the onboarding's keys to open the default site")
        # On Wayland itself: XWayland has no window of the program's.
        check(not s.program.windows(), f"the program's windows are XWayland's: {s.program.windows()}")
    with roads.road("address-typed"):
        def typed():
            hand.press("Escape", "ctrl+l")
            time.sleep(1)  # the selector's entrance; nothing outside the compositor shows it
            hand.type(s.site.url("/typed"))
            hand.press("Return")

        keys_until(hand, typed, lambda: s.site.requested("/typed"), "an address typed into the selector to load", every=6)
    with roads.road("channel-opened"):
        hand.press("ctrl+q")
        s.program.wait_for_exit("Ctrl+Q to end the program")
        store_channels(s, ["/ch-a", "/ch-b"])
        s.program.start()
        loaded(s, "/ch-a")
        time.sleep(2)
        keys_until(hand, ["ctrl+l", "Down", "Down", "Right", "Return"], lambda: s.site.requested("/ch-b"),
                   "the second channel chosen by keys to load", every=5)
    with roads.road("picture-in-picture-by-keys"):
        keys_until(hand, ["ctrl+p"], lambda: "ea=PIP_enter" in s.program.output(), "Ctrl+P to go into picture-in-picture")
    roads.end()


def wayland_pip_bar(s, pip):
    """The control bar against the picture-in-picture window, brought by the pointer coming onto it
    from outside, as a hand comes (weston hears of the pointer only as it moves)."""
    nudge = [0]

    def bar():
        nudge[0] = 1 - nudge[0]
        s.desktop.move_pointer(pip.x - 40, pip.y - 40 - nudge[0])
        s.desktop.move_pointer(pip.x + pip.width // 2 + nudge[0], pip.y + pip.height // 2)
        return wayland_bar(s, pip)

    return wait_until(bar, "the control bar against the picture-in-picture window", interval=0.5)


def wait_for_wayland_page(s, window):
    """The page's blue in the window: the grey of a page still loading looks like the selector's."""
    wait_until(lambda: (lambda p: p[2] > p[0] + 20)(s.desktop.pixels(window.x + window.width // 2, window.y + 300, 1, 1)),
               "the page to show")


def wayland_drag(s, start, step):
    s.desktop.move_pointer(*start)
    s.desktop.tool("xdotool", "mousedown", "1")
    for n in range(1, 11):
        s.desktop.tool("xdotool", "mousemove", str(start[0] + step[0] * n), str(start[1] + step[1] * n))
        time.sleep(0.05)  # a hand's pace
    s.desktop.tool("xdotool", "mouseup", "1")


@journey("default-mode-under-weston", "in a weston session with XWayland, started as a session starts it: the program "
                                      "takes Wayland itself, as weston's XWayland neither moves a dragged "
                                      "picture-in-picture window nor places its windows; the selector opens inside "
                                      "its window with the keyboard; Ctrl+P goes into picture-in-picture, a drag moves it, its control "
                                      "bar lies against it, and Ctrl+P comes back", wayland="xwayland")
def _(s):
    home = wayland_first_start(s, "/home")
    wait_for_wayland_page(s, home)
    open_wayland_selector(s, home)
    s.screenshot("selector")
    # It has the keyboard: an address typed into it opens in its window.
    s.desktop.type(s.site.url("/typed"))
    s.desktop.press("Return")
    window = toplevel_titled(s, "/typed")
    check(abs(window.x - home.x) <= 1 and abs(window.y - home.y) <= 1, f"the window moved from {home} to {window}")

    s.desktop.press("ctrl+p")
    pip = wait_until(lambda: wayland_pip(s), "the picture-in-picture window alone")
    wayland_pip_bar(s, pip)
    s.screenshot("bar")
    wayland_drag(s, (pip.x + pip.width // 2, pip.y + pip.height // 2), (-16, -9))
    moved = wait_until(lambda: next((v for v in [wayland_pip(s)] if v and (v.x, v.y) != (pip.x, pip.y)), None),
                       "the picture-in-picture window to move with the drag")
    check(moved.x < pip.x - 60 and moved.y < pip.y - 30, f"the drag moved the window from {pip} to {moved} only")
    s.screenshot("dragged")

    s.desktop.move_pointer(moved.x + moved.width // 2, moved.y + moved.height // 2)
    s.desktop.press("ctrl+p")
    # The picture-in-picture window has the page's title too: the main window, alone, by its size.
    wait_until(lambda: (lambda shown: len(shown) == 1 and shown[0].width >= 600 and shown[0].title == "/typed")(
        toplevels(s)), "the main window to come back in place of the picture-in-picture window")
    s.screenshot()


def wayland_selector_tile(s, window, item, total):
    """Where the item-th of `total` tiles of the channels page lies on the screen, in the selector
    inside `window` (its top WAYLAND_SELECTOR_TOP below the window surface's top)."""
    x, y = tile_centre(type("Frame", (), {"width": 594})(), item, total)
    return window.x + window.width // 2 - 297 + x, window.y + WAYLAND_SELECTOR_TOP + y


# The window's own title bar (Qt draws it on weston) and the selector's place below the toolbar.
WAYLAND_SELECTOR_TOP = 80


@journey("selector-drag-on-wayland", "on Wayland itself (weston): a channel tile dragged before another in the channel "
                                     "selector moves it there, as on X11: the selector stays open, no alert shows, and "
                                     "the next click reaches the selector", wayland=True)
def _(s):
    wayland_first_start(s, "/home")
    s.desktop.press("ctrl+q")
    s.program.wait_for_exit("Ctrl+Q to quit")
    store_channels(s, ["/channel-a", "/channel-b", "/channel-c"])
    s.program.start()
    window = toplevel_titled(s, "/channel-a")
    wait_for_wayland_page(s, window)
    open_wayland_selector(s, window)
    s.screenshot("selector")
    # Three channels and the add tile.
    wayland_drag(s, wayland_selector_tile(s, window, 1, 4), (-15, 0))
    s.screenshot("dropped")
    wait_until(lambda: [name for name in stored_channels(s)][:2] == ["channel-b", "channel-a"],
               "the drag to move channel-b before channel-a")
    check(wayland_selector_shown(s, window), "the selector closed with the drag")
    check(len(toplevels(s)) == 1, f"a window besides the main one showed (an alert?): {toplevels(s)}")
    # The next click, on the third tile, is the selector's: the channel opens.
    s.desktop.click(*wayland_selector_tile(s, window, 2, 4))
    toplevel_titled(s, "/channel-c")


SCREEN_READER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "screen_reader.py")


def accessibility_bus(s):
    """A session bus of the journey's own with the desktop's accessibility bus on it, as a screen
    reader's desktop has; the program started from now on joins it."""
    launcher, registry = "/usr/libexec/at-spi-bus-launcher", "/usr/libexec/at-spi2-registryd"
    if not all(os.path.exists(tool) for tool in (launcher, registry, "/usr/bin/python3")):
        raise JourneySkipped("at-spi2-core is not installed (scripts/install-deps installs it)")
    if subprocess.run(["/usr/bin/python3", "-c", "import pyatspi"], capture_output=True).returncode != 0:
        raise JourneySkipped("python3-pyatspi is not installed (scripts/install-deps installs it)")
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"], env=s.desktop.env,
                           stdout=subprocess.PIPE, stderr=s.desktop._log("dbus"), text=True)
    s.desktop.processes.append(bus)
    address = bus.stdout.readline().strip()
    check(address, "the session bus did not start")
    env = dict(s.desktop.env, DBUS_SESSION_BUS_ADDRESS=address)
    for command in ([launcher, "--launch-immediately"], [registry, "--use-gnome-session=false"]):
        s.desktop.processes.append(subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                                                    stderr=s.desktop._log(os.path.basename(command[0]))))
    s.reader_env = env
    s.program.env.update(DBUS_SESSION_BUS_ADDRESS=address, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")


def screen_reader(s, verb, name, role, *rest):
    """What a screen reader does on the bus alone (screen_reader.py): finds the program's control
    named `name` of the bus's `role` and acts on it."""
    done = subprocess.run(["/usr/bin/python3", SCREEN_READER, str(s.program.pid), verb, name, role, *rest],
                          env=s.reader_env, capture_output=True, text=True, timeout=60)
    check(done.returncode == 0, f"the screen reader could not {verb} the {role} {name!r}: {done.stderr.strip()}")
    return done.stdout.strip()


@journey("screen-reader-address", "on the accessibility bus alone, the toolbar's address field is found by its name "
                                  "and pressed, and an address typed into the field it opens loads")
def _(s):
    accessibility_bus(s)
    window = first_start(s)
    showing(s, "/home")
    screen_reader(s, "act", "Address", "push button")
    wait_until(lambda: channel_selector(s), "the channel selector with its address field")
    screen_reader(s, "type", "Address", "text", s.site.url("/spoken"))
    showing(s, "/spoken")
    wait_until(lambda: channel_selector(s) is None, "the selector to close after Return")
    s.screenshot()


@journey("screen-reader-channel-tile", "on the accessibility bus alone, a channel's tile in the channel selector is "
                                       "found by its name and its action opens the channel's site")
def _(s):
    accessibility_bus(s)
    window = returning_with_channels(s, ["/channel-a", "/channel-b", "/channel-c"])
    # Opened by its key: the toolbar's own row is the one above.
    s.desktop.key(window, "ctrl+l")
    selector = wait_until(lambda: channel_selector(s), "the channel selector")
    # The keys' current tile is the one the bus says has the focus: Tab to the tabs, Down into
    # the grid, Right to the second tile.
    s.desktop.key(selector, "Tab", "Down", "Right")
    states = screen_reader(s, "find", "channel-b", "list item")
    check("focused" in states.split(), f"the second tile, current by the keys, is not the focus: {states}")
    s.screenshot("selector")
    screen_reader(s, "act", "channel-b", "list item")
    loaded(s, "/channel-b")
    wait_until(lambda: s.desktop.window(window.id).title == "/channel-b", "the window to show /channel-b")
    wait_until(lambda: channel_selector(s) is None, "the selector to close")
    s.screenshot()


@journey("screen-reader-play-pause", "on the accessibility bus alone, the local player's Pause stops the picture and "
                                     "its Play starts it again")
def _(s):
    accessibility_bus(s)
    window = start_with_video(s)
    frames_advance(s, window)
    screen_reader(s, "act", "Pause", "push button")
    frames_stand_still(s, window)
    s.screenshot("paused")
    screen_reader(s, "act", "Play", "push button")
    frames_advance(s, window)
    s.screenshot()


# Qt draws the window's frame on weston: a title bar above the client area and a thin border round it.
WAYLAND_FRAME = (3, 32, 3)  # the left and right border, the title bar, the bottom border


def client_area(surface):
    """Where the program draws in a window of its own on weston (a Window, as on X11)."""
    side, top, bottom = WAYLAND_FRAME
    return harness.Window(None, surface.x + side, surface.y + top, surface.width - 2 * side,
                          surface.height - top - bottom, surface.title)


def wayland_selector_frame(s, window):
    """The channel selector inside `window`: 48 points below its client area's top, centred, ending
    at its bottom."""
    area = client_area(window)
    top = area.y + 48
    return harness.Window(None, area.x + area.width // 2 - 297, top, 594, area.y + area.height - top, "")


def main_surface(s):
    """The program's one window on the Wayland desktop, once a main window (not picture-in-picture)."""
    shown = toplevels(s)
    return shown[0] if len(shown) == 1 and shown[0].width >= 600 else None


def wayland_roads(s):
    """The roads of a weston user, the program on Wayland itself (asked for, or weston's default)."""
    roads = Roads(s)
    serve_catalogue(s, 8)
    with roads.road("start"):
        wayland_first_start(s, "/home")
        s.desktop.press("ctrl+q")
        s.program.wait_for_exit("Ctrl+Q to quit")
        store_channels(s, ["/ch-a", "/ch-b", "/ch-c"])
        s.program.start()
    window = toplevel_titled(s, "/ch-a")
    wait_for_wayland_page(s, window)
    s.screenshot("start")

    with roads.road("selector-attached"):
        open_wayland_selector(s, window)
        s.screenshot("selector")
    with roads.road("address-typed"):
        s.desktop.type(s.site.url("/typed"))
        s.desktop.press("Return")
        window = toplevel_titled(s, "/typed")
        wait_for_wayland_page(s, window)

    with roads.road("channel-opened"):
        def chosen():
            if not wayland_selector_shown(s, window):
                open_wayland_selector(s, window)
            s.desktop.press("Down", "Down", "Right", "Return")

        keys_until(None, chosen, lambda: s.site.requested("/ch-b"), "the second channel chosen by keys to load", every=5)
        window = toplevel_titled(s, "/ch-b")
        wait_for_wayland_page(s, window)

    with roads.road("tile-reordered-by-drag"):
        open_wayland_selector(s, window)
        wayland_drag(s, wayland_selector_tile(s, window, 1, 4), (-15, 0))
        wait_until(lambda: stored_channels(s)[:2] == ["ch-b", "ch-a"], "the drag to move ch-b before ch-a")
        s.screenshot("reordered")
        check(wayland_selector_shown(s, window), "the selector closed with the drag")
        s.desktop.press("Escape")
        wait_until(lambda: not wayland_selector_shown(s, window), "Escape to close the selector")

    with roads.road("discover-filter-sheet"):
        open_wayland_selector(s, window)
        selector = wayland_selector_frame(s, window)
        s.desktop.click_in(selector, 594 // 2 + 140, 82)  # the Discover tab
        wait_until(lambda: s.site.requested("/poster/1/s332"), "the first row's posters")
        bottom = (DISCOVER_FILTER_BUTTON[0], selector.height - (610 - DISCOVER_FILTER_BUTTON[1]))
        open_filter_sheet_at(s, selector, bottom)
        s.screenshot("filter-sheet")
    with contextlib.suppress(JourneyFailure):
        keys_until(None, lambda: s.desktop.press("Escape"), lambda: not wayland_selector_shown(s, window),
                   "Escape to close the sheet and the selector", every=1)

    with roads.road("picture-in-picture-by-keys"):
        keys_until(None, lambda: s.desktop.press("ctrl+p"), lambda: wayland_pip(s), "Ctrl+P to go into picture-in-picture")
        pip = wayland_pip(s)
        s.desktop.move_pointer(pip.x + pip.width // 2, pip.y + pip.height // 2)
        keys_until(None, lambda: s.desktop.press("ctrl+p"), lambda: main_surface(s), "Ctrl+P to come back")
    window = wait_until(lambda: main_surface(s), "the main window")

    with roads.road("picture-in-picture-by-button"):
        area = client_area(window)
        s.desktop.click_in(area, area.width - PIP_BUTTON_FROM_RIGHT[0], PIP_BUTTON_FROM_RIGHT[1])
        pip = wait_until(lambda: wayland_pip(s), "the toolbar's button to go into picture-in-picture")
        s.screenshot("pip")
    with roads.road("picture-in-picture-bar-against-it"):
        wayland_pip_bar(s, pip)
        s.screenshot("bar")
    with roads.road("picture-in-picture-moved-by-drag"):
        wayland_drag(s, (pip.x + pip.width // 2, pip.y + pip.height // 2), (-16, -9))
        moved = wait_until(lambda: next((v for v in [wayland_pip(s)] if v and (v.x, v.y) != (pip.x, pip.y)), None),
                           "the picture-in-picture window to move with the drag")
        check(moved.x < pip.x - 60 and moved.y < pip.y - 30, f"the drag moved the window from {pip} to {moved} only")
        s.screenshot("pip-dragged")
        pip = moved
    with roads.road("picture-in-picture-left-by-keys"):
        s.desktop.move_pointer(pip.x + pip.width // 2, pip.y + pip.height // 2)
        keys_until(None, lambda: s.desktop.press("ctrl+p"), lambda: main_surface(s), "Ctrl+P to leave picture-in-picture")
    window = wait_until(lambda: main_surface(s), "the main window")

    with roads.road("local-player"):
        video = make_video(s.folder)
        s.desktop.press("ctrl+o")
        dialog = wait_until(lambda: next((v for v in toplevels(s) if v.title != window.title), None), "the file dialog")
        s.screenshot("file-dialog")
        s.desktop.type(video)
        keys_until(None, lambda: s.desktop.press("Return"), lambda: dialog.title not in {v.title for v in toplevels(s)},
                   "the file dialog to take the file", every=3)
        player = wait_until(lambda: main_surface(s), "the player's window")
        frames_advance(s, client_area(player), lasting=True)
        s.screenshot("player")
    window = wait_until(lambda: main_surface(s), "the main window")

    with roads.road("preferences"):
        # Again, as a user presses it, while the window coming back from the file dialog takes the keyboard.
        keys_until(None, lambda: s.desktop.press("ctrl+comma"),
                   lambda: any(v.title == "Preferences" for v in toplevels(s)), "Ctrl+, to open Preferences")
        s.screenshot("preferences")
        s.desktop.press("Escape")
        wait_until(lambda: not any(v.title == "Preferences" for v in toplevels(s)), "Escape to close Preferences")

    with roads.road("menus-by-keys"):
        keys_until(None, lambda: s.desktop.press("F10"), lambda: wayland_popups(s), "F10 to open the first menu")
        s.screenshot("menu")
        s.desktop.press("Escape", "Escape")
        wait_until(lambda: not wayland_popups(s), "Escape to close the menu")
        keys_until(None, lambda: s.desktop.press("alt+f"), lambda: wayland_popups(s), "Alt+F to open the File menu")
        s.desktop.press("Escape", "Escape")
        wait_until(lambda: not wayland_popups(s), "Escape to close the File menu")
    roads.end()


def open_filter_sheet_at(s, selector, button):
    """The Discover page's filter sheet by its button at `button` in the selector, once settled."""
    def probe():
        x, y, width, height = FILTER_SHEET_HEADING
        return s.desktop.pixels(selector.x + x, selector.y + y, width, height)
    grid = probe()
    s.desktop.click_in(selector, *button)
    wait_until(lambda: probe() != grid, "the filter sheet")
    wait_until(lambda: (lambda first: first if probe() == first else None)(probe()), "the sheet to settle")


@journey("weston-wayland", "on Wayland itself (weston, LUMIVAST_WAYLAND=1): start, the selector inside its window, an "
                           "address, a channel, a tile dragged, Discover's filter sheet, picture-in-picture by Ctrl+P "
                           "and its button, its bar, its drag, the local player, Preferences, the menus by keys",
         wayland=True)
def _(s):
    wayland_roads(s)


@journey("weston-default", "in a weston session with XWayland, started as a session starts it (the program takes "
                           "Wayland itself): the same roads as with LUMIVAST_WAYLAND=1", wayland="xwayland")
def _(s):
    wayland_roads(s)


def accessible_windows(s):
    """The program's shown windows as its accessibility tree tells them (on a compositor whose
    Wayland windows the journeys cannot otherwise see)."""
    return [w for w in s.desktop.accessible_windows(s.program.pid) or [] if w.shown]


def accessible_main(s, title=None):
    """The one main window shown (titled `title`, when given), alone among the program's windows."""
    shown = accessible_windows(s)
    main = [w for w in shown if w.role == "frame" and w.width >= 600]
    return main[0] if len(main) == 1 and len(shown) == 1 and title in (None, main[0].title) else None


def accessible_pip(s):
    shown = accessible_windows(s)
    return shown[0] if len(shown) == 1 and shown[0].width < 600 and shown[0].role != "dialog" else None


def selector_open(s):
    """Whether the main window, alone, shows the channel selector as a part of it: its tabs, or its
    address field with the keyboard (the tree of a window does not always show the tabs)."""
    main = accessible_main(s)
    return main and ({"Channels", "My Streaming", "Discover"} <= set(main.tabs) or main.focus == "text: Address")


def wayland_start_road(s, hand, roads, windows, main):
    """The first start on Wayland itself, by the compositor's own keys: the onboarding's window, its
    keys to the default site, Ctrl+Q; then a start with three channels. `windows(s)` and
    `main(s, title)` see the program's windows where the journeys have no X tools."""
    with roads.road("start"):
        onboarding = wait_until(lambda: next(iter(windows(s)), None), "the onboarding window")
        check((onboarding.width, onboarding.height) == (560, 400), f"the onboarding window is {onboarding}")
        keys_until(hand, ["Right", "Right", "Right", "Return"], lambda: main(s, "/home"),
                   "the onboarding's keys to open the main window on the default site")
        check(not s.program.windows(), f"the program's windows are XWayland's: {s.program.windows()}")
        hand.press("ctrl+q")
        s.program.wait_for_exit("Ctrl+Q to end the program")
        store_channels(s, ["/ch-a", "/ch-b", "/ch-c"])
        s.program.start()


def menus_and_player_by_keys(s, hand, roads, windows, main, page=None):
    """The last roads of a Wayland desktop driven by the compositor's own keyboard: Preferences and
    the file dialog from the menus, then a local video played until Ctrl+Q ends the program. The
    program's windows are seen through `windows` and its main window, showing `page`, through `main`."""
    dialog = lambda: any(w.role == "dialog" for w in accessible_windows(s))
    with roads.road("menus-by-keys"):
        # A menu shows in the tree of the first main window only: an entry chosen tells it opened.
        # The first menu's first entry is Preferences…; the File menu's O is Open File….
        preferences = lambda: any(w.title == "Preferences" for w in windows(s))
        keys_until(hand, ["F10", "Return"], preferences, "F10 and Return to open Preferences from the first menu", every=4)
        hand.press("Escape")
        wait_until(lambda: main(s, page), "Escape to close Preferences")
        keys_until(hand, ["alt+f", "o"], dialog, "Alt+F and O to open the file dialog from the File menu", every=4)

    with roads.road("local-player"):
        video = make_video(s.folder)
        keys_until(hand, ["ctrl+o"], dialog, "Ctrl+O's file dialog")
        hand.type(video)
        keys_until(hand, ["Return"], lambda: main(s, "clip.mp4"), "the file to open in the player", every=3)
        time.sleep(2)  # a user watches a moment
        # The player's own count of pictures it put on the screen, told as its playback stops.
        keys_until(hand, ["ctrl+q"], lambda: not s.program.running, "Ctrl+Q to end the program", every=5)
        shown = re.search(r"playback statistics: decoded \d+ displayed (\d+)", s.program.output())
        check(shown and int(shown.group(1)) > 0, f"the player showed no pictures: {shown and shown.group(0)}")


@journey("gnome-wayland-roads", "under GNOME's compositor (mutter, headless) with LUMIVAST_WAYLAND=1, seen through the "
                                "program's accessibility tree and driven by the compositor's own keyboard: the "
                                "onboarding, the selector inside its window, an address, a channel, picture-in-picture "
                                "in and out by Ctrl+P, the local player, Preferences and the menus by keys",
         wayland=True, desktop="mutter")
def _(s):
    hand = s.desktop.hand()
    roads = Roads(s)
    s.program.env["LUMIVAST_PLAYBACK_STATS"] = "1"
    s.program.start()
    wayland_start_road(s, hand, roads, accessible_windows, accessible_main)
    main = wait_until(lambda: accessible_main(s, "/ch-a"), "the main window on the first channel")

    with roads.road("selector-attached"):
        keys_until(hand, ["ctrl+l"], lambda: selector_open(s), "Ctrl+L's selector in the main window", every=8)
    with roads.road("address-typed"):
        hand.type(s.site.url("/typed"))
        hand.press("Return")
        wait_until(lambda: accessible_main(s, "/typed"), "the typed address to open in the main window")
        wait_until(lambda: not selector_open(s), "the selector to close")

    with roads.road("channel-opened"):
        keys_until(hand, lambda: hand.press("Escape", "ctrl+l", "Down", "Down", "Right", "Return"),
                   lambda: accessible_main(s, "/ch-b"), "the second channel chosen by keys to open", every=5)

    with roads.road("picture-in-picture-by-keys"):
        before = accessible_main(s, "/ch-b")
        keys_until(hand, ["ctrl+p"], lambda: accessible_pip(s), "Ctrl+P to go into picture-in-picture")
        # A screen reader hears the window by what it is; the page it shows is the channel's.
        check(accessible_pip(s).title == "Picture in picture", f"picture-in-picture shows {accessible_pip(s)}")
    with roads.road("picture-in-picture-left-by-keys"):
        keys_until(hand, ["ctrl+p"], lambda: accessible_main(s, "/ch-b"), "Ctrl+P to come back to the main window")
        # The window made anew comes back at its size, round trip after round trip.
        for trip in range(2):
            if trip:
                keys_until(hand, ["ctrl+p"], lambda: accessible_pip(s), "Ctrl+P to go into picture-in-picture again")
                keys_until(hand, ["ctrl+p"], lambda: accessible_main(s, "/ch-b"), "Ctrl+P to come back again")
            same_size = lambda: (lambda main: main and (main.width, main.height) == (before.width, before.height))(
                accessible_main(s, "/ch-b"))
            wait_until(same_size, f"the main window back from picture-in-picture at its {before.width}x{before.height} "
                                  f"(trip {trip + 1})", timeout=10)
            stays(same_size, f"the main window back from picture-in-picture changed its size: {accessible_main(s, '/ch-b')}")

    with roads.road("preferences"):
        keys_until(hand, ["ctrl+comma"], lambda: any(w.title == "Preferences" for w in accessible_windows(s)),
                   "Ctrl+, to open Preferences")
        hand.press("Escape")
        wait_until(lambda: accessible_main(s, "/ch-b"), "Escape to close Preferences")

    menus_and_player_by_keys(s, hand, roads, accessible_windows, accessible_main, "/ch-b")
    for road in ("tile-reordered-by-drag", "discover-filter-sheet", "picture-in-picture-by-button",
                 "picture-in-picture-bar-against-it", "picture-in-picture-moved-by-drag"):
        print(f"  road {road}: not tried: neither mutter nor the accessibility tree tells where a Wayland window lies, "
              "so no pointer can be aimed at it", flush=True)
    roads.end()


def kwin_windows(s, role="toplevel"):
    return [w for w in s.desktop.toplevels(s.program.pid) if w.role == role]


def kwin_main(s, title=None):
    shown = kwin_windows(s)
    return shown[0] if len(shown) == 1 and shown[0].width >= 600 and title in (None, shown[0].title) else None


def kwin_pip(s):
    shown = kwin_windows(s)
    return shown[0] if len(shown) == 1 and shown[0].width < 600 else None


def kwin_selector_open(s):
    """Whether the channel selector is open in the main window under kwin, and no window of its own."""
    main = accessible_main(s)
    return selector_open(s) and kwin_main(s) and not kwin_windows(s, "popup")


@journey("kde-wayland-roads", "under KDE's compositor (kwin, virtual) with LUMIVAST_WAYLAND=1, driven by kwin's own "
                              "pointer and keyboard and seen by kwin's window list and the program's accessibility "
                              "tree: start, the selector inside its window, an address, a channel, a tile dragged, "
                              "Discover's filter sheet, picture-in-picture by Ctrl+P and its button, its bar against "
                              "it, its drag, Preferences, the menus by keys, the local player",
         wayland=True, desktop="kwin")
def _(s):
    hand = s.desktop.hand()
    roads = Roads(s)
    serve_catalogue(s, 8)
    s.program.env["LUMIVAST_PLAYBACK_STATS"] = "1"
    s.program.start()
    wayland_start_road(s, hand, roads, kwin_windows, kwin_main)
    window = wait_until(lambda: kwin_main(s, "/ch-a"), "the main window on the first channel")
    # kwin draws no decoration here: the window's frame is the program's drawing.
    selector = harness.Window(None, window.x + window.width // 2 - 297, window.y + 48, 594, window.height - 48, "")

    with roads.road("selector-attached"):
        keys_until(hand, ["ctrl+l"], lambda: kwin_selector_open(s), "Ctrl+L's selector in the main window, "
                   "its address field taking the keyboard", every=8)
    with roads.road("address-typed"):
        hand.type(s.site.url("/typed"))
        hand.press("Return")
        wait_until(lambda: kwin_main(s, "/typed"), "the typed address to open in the main window")

    with roads.road("channel-opened"):
        keys_until(hand, lambda: hand.press("Escape", "ctrl+l", "Down", "Down", "Right", "Return"),
                   lambda: kwin_main(s, "/ch-b"), "the second channel chosen by keys to open", every=5)

    with roads.road("tile-reordered-by-drag"):
        keys_until(hand, ["ctrl+l"], lambda: kwin_selector_open(s), "Ctrl+L's selector", every=8)
        x, y = tile_centre(selector, 1, 4)
        start = (selector.x + x, selector.y + y)
        hand.drag(start, (start[0] - 150, start[1]))
        wait_until(lambda: stored_channels(s)[:2] == ["ch-b", "ch-a"], "the drag to move ch-b before ch-a")
        check(kwin_main(s), f"a window besides the main one showed (an alert?): {s.desktop.toplevels(s.program.pid)}")

    with roads.road("discover-filter-sheet"):
        hand.click(selector.x + 594 // 2 + 140, selector.y + 82)  # the Discover tab
        wait_until(lambda: s.site.requested("/poster/1/s332"), "the first row's posters")
        sheet = lambda: accessible_main(s) and "Apply" in accessible_main(s).buttons
        check(not sheet(), "the filter sheet showed before it was asked for")
        hand.click(selector.x + DISCOVER_FILTER_BUTTON[0], selector.y + selector.height - (610 - DISCOVER_FILTER_BUTTON[1]))
        wait_until(sheet, "the filter sheet, its Apply button shown")
    keys_until(hand, ["Escape"], lambda: not (accessible_main(s) and "Apply" in accessible_main(s).buttons),
               "Escape to close the sheet", every=2)
    hand.press("Escape")

    with roads.road("picture-in-picture-by-keys"):
        keys_until(hand, ["ctrl+p"], lambda: kwin_pip(s), "Ctrl+P to go into picture-in-picture")
        keys_until(hand, ["ctrl+p"], lambda: kwin_main(s, "/ch-b"), "Ctrl+P to come back to the main window")
    window = wait_until(lambda: kwin_main(s), "the main window")

    with roads.road("picture-in-picture-by-button"):
        hand.click(window.x + window.width - PIP_BUTTON_FROM_RIGHT[0], window.y + PIP_BUTTON_FROM_RIGHT[1])
        pip = wait_until(lambda: kwin_pip(s), "the toolbar's button to go into picture-in-picture")
    with roads.road("picture-in-picture-bar-against-it"):
        nudge = [0]

        def bar():
            # A pointer resting on it, moving a little as a hand's does.
            nudge[0] = 1 - nudge[0]
            hand.move(pip.x + pip.width // 2 + nudge[0], pip.y + pip.height // 2)
            return next((b for b in kwin_windows(s, "popup") if (abs(b.y - (pip.y + pip.height)) <= 40
                         or abs(b.y + b.height - pip.y) <= 40) and b.x < pip.x + pip.width and b.x + b.width > pip.x), None)

        wait_until(bar, "the control bar against the picture-in-picture window", interval=0.5)
    with roads.road("picture-in-picture-moved-by-drag"):
        start = (pip.x + pip.width // 2, pip.y + pip.height // 2)
        hand.drag(start, (start[0] - 160, start[1] - 90))
        pip = wait_until(lambda: (lambda now: now if now and now.x < pip.x - 60 and now.y < pip.y - 30 else None)(
            kwin_pip(s)), f"the picture-in-picture window at {pip.geometry} to move with the drag")
    with roads.road("picture-in-picture-left-by-keys"):
        hand.move(pip.x + pip.width // 2, pip.y + pip.height // 2)
        keys_until(hand, ["ctrl+p"], lambda: kwin_main(s), "Ctrl+P to leave picture-in-picture")

    with roads.road("preferences"):
        keys_until(hand, ["ctrl+comma"], lambda: any(w.title == "Preferences" for w in kwin_windows(s)),
                   "Ctrl+, to open Preferences")
        hand.press("Escape")
        wait_until(lambda: kwin_main(s), "Escape to close Preferences")

    menus_and_player_by_keys(s, hand, roads, kwin_windows, kwin_main)
    roads.end()
