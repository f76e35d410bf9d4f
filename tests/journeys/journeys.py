#!/usr/bin/env python3
"""The journeys: what a user does with the real program, and what they would notice.

Each row of the table is a function decorated with @journey(name, what it checks). It gets a
fresh Session (see harness.py) and drives the program with the steps below; a failed check
raises. Run one or more by name, or all:

    tests/journeys/journeys.py --program build/Lumivast_Streaming/lumivast-streaming [name ...]
    tests/journeys/journeys.py --list
"""

import argparse
import contextlib
import json
import os
import plistlib
import sqlite3
import re
import signal
import subprocess
import sys
import tempfile
import struct
import time
import traceback
import urllib.parse
import uuid
import zlib

# Nothing is written into the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402
from harness import SCREEN, JourneyFailure, JourneySkipped, Session, check, page, process_tree, wait_until  # noqa: E402

JOURNEYS = {}


def journey(name, checks, screen=None, wayland=False, desktop=None):
    """A row of the table; `screen` asks for a screen of that size, `wayland` for a Wayland desktop
    (`"xwayland"`: weston that also runs XWayland, the program started in its default mode),
    `desktop` for GNOME's ("mutter") or KDE's ("kwin") compositor (with `wayland`, the program on it
    itself rather than through its XWayland)."""
    def register(steps):
        JOURNEYS[name] = (checks, steps, {"screen": screen or SCREEN, "wayland": wayland, "desktop": desktop})
        return steps
    return register


# ---- steps a user takes ----------------------------------------------------------------------

# Where things are in the windows the program draws, in points from the window's top-left corner.
ONBOARDING_FORWARD = (532, 200)  # the onboarding window's forward arrow (560 × 400, at the right edge's middle)
GET_STARTED = (280, 361)       # its button on the last page (centred at the bottom)
MY_VIDEOS_ROW = (200, 64, 33)  # "My Videos": the list's first row (under its 46-point bar) and the rows' pitch
APPLICATION_MENU = (60, 10)    # the menu bar's first title, "Lumivast Streaming"
PIP_BUTTON_FROM_RIGHT = (27, 41)  # the toolbar's last button
FILTERS_BUTTON_FROM_RIGHT = (65, 41)  # the toolbar's Filters button, left of it
TRANSPARENCY_SLIDER_LEFT = (130, 24)  # in the filters panel: the slider's low end
BRIGHTNESS_SLIDER_HIGH = (270, 50)  # and the brightness slider's high end
BAR_FILTERS_BUTTON = (99, 22)  # in the control bar without a video: panic, play, Filters
MEDIA_BUTTON_FROM_MIDDLE = (156, 41)  # the toolbar's media button, right of the address field, once a page has a video
MEDIA_PLAY_BUTTON = (77, 99)  # in the media controls (320 × 132): the green play button
MEDIA_SPEED_BUTTON = (238, 99)  # and the speed button ("1x")
SPEED_MENU_ROW = (40, 11, 22)  # the speed menu: its first row ("0.5x") and the rows' pitch
REMEMBER_PIP_SIZE_BOX = (34, 188)  # in the Preferences window: the box "Remember the picture-in-picture size"
TITLE_PAGE_MORE_BUTTON = (562, 577)  # in the channel selector showing a title's page: the More button, right of its bottom bar


def get_started_shown(s, onboarding):
    """Whether the onboarding's white Get Started button is there, faded in (a strip of its left part)."""
    x, y = onboarding.x + GET_STARTED[0] - 74, onboarding.y + GET_STARTED[1]
    strip = s.desktop.pixels(x, y, 8, 1)
    return len(strip) == 24 and min(strip) >= 235


def get_started(s, pictures=False):
    """The onboarding window is shown alone: the user leafs through its four pages (the forward
    arrow, then the Right key) and presses Get Started on the last, which opens the main window."""
    onboarding = wait_until(s.program.onboarding_window, "the onboarding window")
    check(not get_started_shown(s, onboarding), "Get Started showed on the first page")
    s.desktop.click_in(onboarding, *ONBOARDING_FORWARD)
    for page in (2, 3, 4):
        if page > 2:
            s.desktop.key(onboarding, "Right")
        if pictures:
            time.sleep(1.5)  # the page's entrance animation; a picture is only for the eye
            s.screenshot(f"onboarding-page-{page}")
    wait_until(lambda: get_started_shown(s, onboarding), "Get Started on the last onboarding page")
    s.desktop.click_in(onboarding, *GET_STARTED)
    wait_until(lambda: s.program.onboarding_window() is None, "the onboarding window to close")
    return s.program.wait_for_windows(1)[0]


def first_start(s, *arguments):
    s.program.start(*arguments)
    return get_started(s)


def showing(s, title, count=1):
    """The main window(s) once one shows the page titled `title`."""
    return wait_until(lambda: next((w for w in s.program.main_windows() if w.title == title), None),
                      f"a main window showing {title!r}")


def loaded(s, path, times=1):
    wait_until(lambda: s.site.count(path) >= times, f"{times} request(s) of {path}")


def only_main_window(s):
    windows = s.program.wait_for_windows(1)
    return windows[0]


def choose_from_application_menu(s, window, *keys):
    """Opens the menu bar's application menu and picks an entry with the keyboard."""
    s.desktop.activate(window)
    s.desktop.click_in(window, *APPLICATION_MENU)
    wait_until(lambda: len(s.program.windows()) > len(s.program.main_windows()), "the menu to open", timeout=15)
    s.desktop.tool("xdotool", "key", *keys, "Return")


def choose_from_tray_menu(s, *keys):
    """Clicks the program's icon in the tray and picks an entry of its menu with the keyboard."""
    icon = wait_until(s.desktop.tray_icon, "the program's icon in the tray")
    before = len(s.program.windows())
    s.desktop.click(*icon)
    wait_until(lambda: len(s.program.windows()) > before, "the tray menu to open", timeout=15)
    s.desktop.tool("xdotool", "key", *keys, "Return")


def close(s, window):
    """The window manager's close (Alt+F4), pressed again every 10 s as a user would: a window
    manager busy under load has been seen to drop the key, and none of the program's windows
    refuses a close."""
    pressed = [time.monotonic()]
    s.desktop.key(window, "alt+F4")

    def closed():
        if s.desktop.window(window.id) is None:
            return True
        if time.monotonic() - pressed[0] >= 10:
            s.desktop.key(window, "alt+F4")
            pressed[0] = time.monotonic()
        return False

    wait_until(closed, f"{window} to close")


def close_the_only_window(s):
    """From a first start, the main window on the default site closed again: no window left."""
    window = first_start(s)
    showing(s, "/home")
    close(s, window)
    wait_until(lambda: not s.program.main_windows(), "no main window")


def stays(condition, failure, seconds=2):
    """A negative: the condition still holds a while later."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        check(condition(), failure)
        time.sleep(0.2)


def stays_running(s, failure, seconds=3):
    """A negative: the program is still there a while later."""
    stays(lambda: s.program.running, failure, seconds)


def enter_pip(s, window):
    s.desktop.activate(window)
    s.desktop.click_in(window, window.width - PIP_BUTTON_FROM_RIGHT[0], PIP_BUTTON_FROM_RIGHT[1])
    wait_until(lambda: not s.program.main_windows() and pip_window(s), "the picture-in-picture window alone")
    return pip_window(s)


def pip_window(s):
    return next((w for w in s.program.windows() if w.width < 600 and w.height > 100 and w.y > 32
                 and (w.width, w.height) != (560, 400)), None)


def quit_cleanly(s, way):
    """Quits the running program one of the ways a user can and checks it ends well."""
    # The keys and the menu need a main window: one may be missing from a listing taken while the
    # window manager is busy with it.
    first = lambda: next(iter(s.program.main_windows()), None)
    window = wait_until(first, "a main window to quit from") if way in ("ctrl+q", "menu") else first()
    processes = s.program.processes()
    if way == "ctrl+q":
        s.desktop.key(window, "ctrl+q")
    elif way == "menu":
        choose_from_application_menu(s, window, "Up")  # the menu's last entry: "Quit Lumivast Streaming"
    elif way == "tray":
        choose_from_tray_menu(s, "Up")  # the menu's last entry: "Quit"
    elif way == "sigterm":
        s.program.terminate()
    elif way == "last window, tray hidden":
        # The application menu's "Show Status Item" (after "Preferences…") takes the icon away.
        choose_from_application_menu(s, window, "Down", "Down")
        wait_until(lambda: s.desktop.tray_icon() is None, "the tray to lose the program's icon")
        s.desktop.key(window, "alt+F4")
    else:
        raise ValueError(way)
    check(s.program.wait_for_exit(f"the program to end after quitting by {way}", processes=processes) == 0,
          "the program ended with an error")
    check("Release of profile requested" not in s.program.output(), "the web profile went before its pages")


def open_file(s, window, path):
    """File > Open File… by its key, then the path typed into the dialog."""
    before = {w.id for w in s.program.windows()}
    s.desktop.key(window, "ctrl+o")
    dialog = wait_until(lambda: next((w for w in s.program.windows() if w.id not in before and w.height > 300), None),
                        "the file dialog")
    choose_in_file_dialog(s, dialog, path)


def choose_in_file_dialog(s, dialog, path):
    """Types a path into a file or folder dialog and takes it."""
    s.desktop.activate(dialog)
    s.desktop.type(path)
    # The name field's completion list may take the first Return.
    for _ in range(3):
        s.desktop.tool("xdotool", "key", "Return")
        try:
            return wait_until(lambda: s.desktop.window(dialog.id) is None, "the file dialog to close", timeout=5)
        except JourneyFailure:
            continue
    raise JourneyFailure("the file dialog did not take the file")


def frames_advance(s, window, lasting=False):
    """The middle of the window shows a picture that is not black and changes. `lasting`: it still
    changes a second later, which a compositor's fade of a window that just closed over it does not."""
    x, y = window.x + window.width // 4, window.y + window.height // 4
    width, height = window.width // 2, window.height // 2

    def picture():
        return s.desktop.pixels(x, y, width, height)

    def changes():
        first = wait_until(lambda: (lambda p: p if max(p) > 64 else None)(picture()), "a picture in the player")
        wait_until(lambda: picture() != first, "the picture to change")

    changes()
    if lasting:
        time.sleep(1)
        changes()


def middle_picture(s, window):
    """The RGB bytes of the middle of the window, where the player shows its video."""
    return s.desktop.pixels(window.x + window.width // 4, window.y + window.height // 4, window.width // 2,
                            window.height // 2)


def frames_stand_still(s, window):
    """The middle of the window shows the same picture twice in a row."""
    wait_until(lambda: middle_picture(s, window) == middle_picture(s, window), "the picture to stand still")


def player_play_pause(window):
    """Where the native player's play/pause button lies in a window it fills below the toolbar:
    in the middle of the upper row of its overlay, which keeps 20 px from the bottom edge and is
    78 px high."""
    return window.width // 2, window.height - 20 - 78 + 4 + 20


def over(window, host):
    """Whether `window`'s middle lies on `host`."""
    middle = (window.x + window.width // 2, window.y + window.height // 2)
    return host.x <= middle[0] < host.x + host.width and host.y <= middle[1] < host.y + host.height


def make_video(folder, name="clip.mp4", seconds=30, size="640x360", rate=25, codec=("-c:v", "mpeg4", "-q:v", "5")):
    path = os.path.join(folder, name)
    done = subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                           f"testsrc=duration={seconds}:size={size}:rate={rate}", *codec, path],
                          capture_output=True, text=True, timeout=120)
    check(done.returncode == 0, f"ffmpeg made no video: {done.stderr}")
    return path


# ---- the table -------------------------------------------------------------------------------

@journey("first-start", "a fresh profile shows the onboarding alone; Get Started opens the main window on the default site")
def _(s):
    s.program.start()
    wait_until(s.program.onboarding_window, "the onboarding window")
    time.sleep(1)  # the first page's entrance animation; a picture is only for the eye
    s.screenshot("onboarding")
    check(not s.program.main_windows(), "a main window opened with the onboarding")
    check(not s.site.requested("/home"), "the default site loaded before Get Started")
    get_started(s, pictures=True)
    loaded(s, "/home")
    showing(s, "/home")
    s.screenshot()


@journey("first-start-with-url", "a first start with a URL shows the onboarding; Get Started opens that URL, not the default site")
def _(s):
    s.program.start(s.site.url("/asked"))
    wait_until(s.program.onboarding_window, "the onboarding window")
    check(not s.site.requested("/asked"), "the URL loaded before the onboarding was finished")
    get_started(s)
    showing(s, "/asked")
    check(not s.site.requested("/home"), "the default site loaded too")
    s.screenshot()


@journey("returning-starts", "every way of quitting keeps the last selection and the window frame, to the pixel, over 5 "
                             "restarts, and every page asked for is drawn")
def _(s):
    window = first_start(s)
    showing(s, "/home")
    wait_until(lambda: page_drawn(s, window), "the first start's page to be drawn")
    # Somewhere the default would not put it.
    s.desktop.tool("xdotool", "windowsize", "--sync", str(window.id), "900", "560")
    s.desktop.tool("xdotool", "windowmove", "--sync", str(window.id), "200", "150")
    frame = wait_until(lambda: (lambda w: w.geometry if w and w.geometry[2:] == (900, 560) else None)(
        s.desktop.window(window.id)), "the window to take its new frame")
    ways = ["ctrl+q", "menu", "tray", "sigterm", "last window, tray hidden"]
    for number, way in enumerate(ways, 1):
        chosen = f"/chosen-{number}"
        s.program.start_again(s.site.url(chosen))
        window = showing(s, chosen)
        wait_until(lambda: page_drawn(s, window), f"{chosen} to be drawn once a later start asked for it")
        quit_cleanly(s, way)
        check(s.program.selected_url() == s.site.url(chosen), f"after quitting by {way}, the selection stored is "
              f"{s.program.selected_url()}")
        before = s.site.count(chosen)
        s.program.start()
        window = showing(s, chosen)
        check(s.site.count(chosen) == before + 1, f"the start after quitting by {way} did not load {chosen}")
        check(window.geometry == frame, f"after quitting by {way} the window came back at {window.geometry}, not {frame}")
        wait_until(lambda: page_drawn(s, window), f"the page to be drawn after quitting by {way}")
    s.screenshot()


@journey("returning-start-at-a-larger-scale", "a window stored filling most of the screen opens again at a screen "
                                             "scale of 1.25 wholly on the screen, its title bar within reach")
def _(s):
    window = first_start(s)
    showing(s, "/home")
    ax, ay, aw, ah = work_area(s)
    s.desktop.tool("xdotool", "windowsize", "--sync", str(window.id), str(aw * 3 // 4), str(ah * 4 // 5))
    s.desktop.tool("xdotool", "windowmove", "--sync", str(window.id), str(ax + aw // 5), str(ay + ah // 6))
    wait_until(lambda: (lambda w: w if w and w.width == aw * 3 // 4 else None)(s.desktop.window(window.id)),
               "the window to take its new frame")
    quit_cleanly(s, "ctrl+q")
    # What a larger desktop font asks of Qt: a quarter more pixels for each of its points.
    s.program.env["QT_FONT_DPI"] = "120"
    s.program.start()
    window = showing(s, "/home")
    settled = wait_until(lambda: on_screen(s, window), "the window wholly on the screen, decorations and all")
    check(outer_frame(s, settled)[1] >= ay, f"the title bar lies above the screen: {outer_frame(s, settled)}")
    s.screenshot()


@journey("sites-keep-what-they-stored", "a cookie and the local storage a site set are there when the program starts "
                                       "again: a user signed in to a site stays signed in")
def _(s):
    # The page's title says what the site found stored; then it stores its sign-in.
    s.site.pages["/account"] = page("account", head=(
        "<script>document.title = localStorage.getItem('member') ? 'signed in' : 'a stranger';"
        "localStorage.setItem('member', 'yes');"
        "document.cookie = 'session=kept; max-age=31536000; path=/';</script>"))
    first_start(s)
    showing(s, "/home")
    quit_cleanly(s, "ctrl+q")
    s.program.start(s.site.url("/account"))
    showing(s, "a stranger")
    check(s.site.cookies_of("/account") == [""], f"the first visit brought cookies: {s.site.cookies_of('/account')}")
    quit_cleanly(s, "ctrl+q")
    s.program.start(s.site.url("/account"))
    showing(s, "signed in")
    check("session=kept" in s.site.cookies_of("/account")[-1],
          f"the site's cookie did not come back after a restart: {s.site.cookies_of('/account')}")
    s.screenshot()


# In the Clear Data sheet: its prompt (380 × 150) and, once cleared, its confirmation (400 × 192).
CLEAR_ALL_SITES = (187, 105)
CLEAR_DONE = (317, 148)


@journey("clear-data-signs-out", "Clear Data… > All Sites removes the cookie and the local storage a site kept from an "
                                 "earlier start: the page shown comes back without them, and the next start finds nothing of any site")
def _(s):
    s.site.pages["/sign-in"] = page("signed in", head=(
        "<script>document.cookie = 'session=kept; max-age=31536000; path=/'; localStorage.setItem('member', 'yes');</script>"))
    s.site.pages["/account"] = page("account", head=(
        "<script>document.title = localStorage.getItem('member') ? 'a member' : 'a stranger';</script>"))
    # The same site under a second name: a site the user is signed in to but has not open.
    elsewhere = lambda path: s.site.url(path).replace("//127.0.0.1:", "//localhost:")
    first_start(s)
    showing(s, "/home")
    for site in (s.site.url, elsewhere):
        quit_cleanly(s, "ctrl+q")
        s.program.start(site("/sign-in"))
        showing(s, "signed in")
    quit_cleanly(s, "ctrl+q")
    s.program.start(s.site.url("/account"))
    window = showing(s, "a member")
    check("session=kept" in s.site.cookies_of("/account")[-1], f"the cookie was not kept: {s.site.cookies_of('/account')}")

    choose_from_application_menu(s, window, "Up", "Up", "Up")  # above "Hide" and "Quit": "Clear Data…"
    sheet = wait_until(lambda: next((w for w in s.program.windows() if (w.width, w.height) == (380, 150)), None),
                       "the Clear Data sheet")
    check(over(sheet, window), f"the Clear Data sheet opened at {sheet.geometry}, not over the main window")
    s.desktop.click_in(sheet, *CLEAR_ALL_SITES)
    # 400 wide, and taller than 192 by the line saying what waits for the next start.
    done = wait_until(lambda: next((w for w in s.program.windows() if w.width == 400 and w.height > 192), None),
                      "the sheet to say the data is cleared")
    time.sleep(0.5)  # its growth
    done = s.desktop.window(done.id)
    s.screenshot()
    asked = s.site.count("/account")
    s.desktop.click_in(done, CLEAR_DONE[0], done.height - (192 - CLEAR_DONE[1]))
    wait_until(lambda: s.desktop.window(done.id) is None, "Done to end the sheet")
    # Done loads the page again: the site finds nothing of the user.
    showing(s, "a stranger")
    check(s.site.count("/account") == asked + 1 and s.site.cookies_of("/account")[-1] == "",
          f"the page came back with {s.site.cookies_of('/account')[asked:]}")

    quit_cleanly(s, "ctrl+q")
    s.program.start(s.site.url("/account"))
    showing(s, "a stranger")
    check("session=kept" not in s.site.cookies_of("/account")[-1],
          f"the cleared cookie came back after a restart: {s.site.cookies_of('/account')}")
    # The site that was not open lost its storage with the others.
    quit_cleanly(s, "ctrl+q")
    s.program.start(elsewhere("/account"))
    showing(s, "a stranger")


@journey("tray-keeps-the-program", "closing the last window leaves the program in the tray; its Show brings a main window back")
def _(s):
    close_the_only_window(s)
    stays_running(s, "the program ended with its last window")
    check(s.desktop.tray_icon(), "the tray lost the program's icon")
    choose_from_tray_menu(s, "Down")  # the menu's first entry: "Show Lumivast Streaming"
    showing(s, "/home")
    s.screenshot()
    quit_cleanly(s, "tray")


@journey("tray-keeps-the-program-before-its-page", "a window closed as soon as a start shows it, its page still "
                                                  "loading, leaves the program in the tray all the same")
def _(s):
    first_start(s)
    showing(s, "/home")
    quit_cleanly(s, "ctrl+q")
    # A slow site: the page stays loading while the user closes the window.
    s.site.hold("/home")
    s.program.start()
    close(s, s.program.wait_for_windows(1)[0])
    stays_running(s, "the program ended with a window closed before its page had loaded")
    check(s.desktop.tray_icon(), "the program has no icon in the tray")
    s.site.release("/home")
    choose_from_tray_menu(s, "Down")  # the menu's first entry: "Show Lumivast Streaming"
    showing(s, "/home")
    s.screenshot()


@journey("onboarding-closed", "closing the onboarding window keeps the program in the tray; Show brings the onboarding back")
def _(s):
    s.program.start()
    onboarding = wait_until(s.program.onboarding_window, "the onboarding window")
    close(s, onboarding)
    stays_running(s, "the program ended with the onboarding window")
    choose_from_tray_menu(s, "Down")
    get_started(s)
    showing(s, "/home")


@journey("later-starts-during-onboarding", "a later start with a URL while the onboarding is shown opens it once Get Started is pressed")
def _(s):
    s.program.start()
    wait_until(s.program.onboarding_window, "the onboarding window")
    s.program.start_again(s.site.url("/later"))
    check(s.program.onboarding_window() and not s.program.main_windows(), "the onboarding is no longer alone")
    get_started(s)
    showing(s, "/later")
    check(not s.site.requested("/home"), "the default site loaded too")


@journey("later-starts-with-a-main-window", "later starts open their URLs in the main window: non-ASCII addresses, and a missing page's error page")
def _(s):
    first_start(s)
    showing(s, "/home")
    s.program.start_again(s.site.url("/caf\u00e9"))
    showing(s, "/caf\u00e9")
    s.program.start_again(s.site.url("/missing-page"))
    loaded(s, "/missing-page")
    # The error page has no title: the window manager shows the program's name instead.
    wait_until(lambda: [w for w in s.program.main_windows() if w.title == "lumivast-streaming"], "the error page")
    check(len(s.program.main_windows()) == 1, "a later start opened another window")
    time.sleep(1)  # the error page is drawn after its load; a picture is only for the eye
    s.screenshot("error-page")


@journey("later-starts-with-no-window", "with the last window closed, a later start with a URL opens a main window with it")
def _(s):
    close_the_only_window(s)
    s.program.start_again(s.site.url("/back"))
    showing(s, "/back")
    check(len(s.program.main_windows()) == 1, "more than one main window opened")


@journey("picture-in-picture-only", "with only a picture-in-picture window: its keys work, and later starts reach a main window")
def _(s):
    window = first_start(s)
    showing(s, "/home")
    pip = enter_pip(s, window)
    s.screenshot("pip")
    s.desktop.key(pip, "ctrl+n")
    window = s.program.wait_for_windows(1, "Ctrl+N in the picture-in-picture window to open a main window")[0]
    close(s, window)
    wait_until(lambda: not s.program.main_windows(), "the picture-in-picture window alone again")
    s.program.start_again(s.site.url("/from-later-start"))
    window = showing(s, "/from-later-start")
    close(s, window)
    wait_until(lambda: not s.program.main_windows(), "the picture-in-picture window alone again")
    s.program.start_again()
    s.program.wait_for_windows(1, "a later start without arguments to open a main window")
    processes = s.program.processes()
    s.desktop.key(pip_window(s), "ctrl+q")
    check(s.program.wait_for_exit("Ctrl+Q in the picture-in-picture window to quit", processes=processes) == 0,
          "the program ended badly")


@journey("open-file-plays", "File > Open File… (Ctrl+O) plays a local video in the native player: its frames advance; "
                           "its overlay's play/pause button pauses and plays it, and the overlay fades while the pointer rests")
def _(s):
    clip = make_video(s.folder)
    window = first_start(s)
    showing(s, "/home")
    open_file(s, window, clip)
    # The window lists again once the dialog's closing has gone through the window manager.
    window = s.program.wait_for_windows(1)[0]
    frames_advance(s, window)
    s.screenshot()

    x, y = player_play_pause(window)
    button = (window.x + x - 40, window.y + y - 16, 80, 32)
    s.desktop.click_in(window, x, y)
    frames_stand_still(s, window)
    with_overlay = s.desktop.pixels(*button)
    s.screenshot("paused")
    # Paused, only the overlay changes the picture: it fades once the pointer rests.
    wait_until(lambda: s.desktop.pixels(*button) != with_overlay, "the overlay to fade out", timeout=15)
    s.screenshot("overlay-hidden")
    s.desktop.tool("xdotool", "mousemove", str(window.x + x + 5), str(window.y + y))
    wait_until(lambda: s.desktop.pixels(*button) == with_overlay, "the overlay to come back", timeout=15)
    s.desktop.click_in(window, x, y)
    frames_advance(s, window)


def start_with_video(s):
    """A returning user's start with a local video on the command line; its main window."""
    clip = make_video(s.folder)
    first_start(s)
    showing(s, "/home")
    quit_cleanly(s, "ctrl+q")
    s.program.start(clip)
    return s.program.wait_for_windows(1)[0]


@journey("command-line-video", "a local video given on the command line plays in the native player, and the window "
                              "is titled by the file, not by the page behind it")
def _(s):
    window = start_with_video(s)
    frames_advance(s, window)
    wait_until(lambda: s.program.wait_for_windows(1)[0].title == "clip.mp4", "the window titled by the file")
    s.screenshot()


@journey("three-windows-go-away", "three more main windows, closed again, are destroyed with their pages and web processes")
def _(s):
    window = first_start(s)
    showing(s, "/home")
    wait_until(lambda: len(process_tree(s.program.pid)) >= 3, "the web engine's processes")
    processes = len(process_tree(s.program.pid))
    for count in (2, 3, 4):
        s.desktop.key(s.program.main_windows()[0], "ctrl+n")
        s.program.wait_for_windows(count)
    loaded(s, "/home", times=4)
    check(len(process_tree(s.program.pid)) > processes, "the new windows' pages started no web process")
    for window in s.program.main_windows()[1:]:
        close(s, window)
    s.program.wait_for_windows(1)
    s.program.wait_for_output("Deinit WKWebPageViewController", count=3)
    wait_until(lambda: len(process_tree(s.program.pid)) == processes, "the closed pages' web processes to end")


@journey("pop-ups", "a page's pop-ups, a target=_blank link and window.open(), open in new main windows and load")
def _(s):
    # Titled once its first frame is drawn: a click on a page not yet drawn reaches nothing.
    s.site.pages["/opener"] = page("/opener (drawing)", """
        <a href="/popup-link" target="_blank"
           style="position:fixed;left:0;top:0;width:50%;height:100%;background:#353">a link</a>
        <div onclick="window.open('/popup-script')"
             style="position:fixed;right:0;top:0;width:50%;height:100%;background:#335">a script</div>""",
        head="<script>onload = () => requestAnimationFrame(() => requestAnimationFrame(() => "
             "document.title = '/opener'))</script>")
    first_start(s, s.site.url("/opener"))
    opener = showing(s, "/opener")
    s.desktop.click_in(opener, opener.width // 4, opener.height // 2)
    showing(s, "/popup-link")
    # The new window took the same place: the opener comes to the front again first.
    s.desktop.activate(opener)
    s.desktop.click_in(opener, opener.width * 3 // 4, opener.height // 2)
    showing(s, "/popup-script")
    check(len(s.program.main_windows()) == 3, f"{len(s.program.main_windows())} main windows, not 3")
    s.screenshot()


@journey("hostile-frame", "a frame of another site on a page can neither run script in the page nor show a local file: "
                          "its pop-ups and its target=_blank link through a search redirect to script or to a file are "
                          "refused, and the page stays as it was")
def _(s):
    secret = os.path.join(s.folder, "secret.txt")
    with open(secret, "w") as stored:
        stored.write("a local secret")
    script = "javascript:void(fetch('/ran-in-page'),document.title='ran-in-page')"
    redirect = lambda target: "https://www.google.com/url?url=" + urllib.parse.quote(target, safe="")
    other_site = s.site.base.replace("127.0.0.1", "localhost")
    s.site.pages["/hostile-frame"] = f"""<!DOCTYPE html><html><body style="margin:0;background:#533">
        <a id="link" target="_blank" href="{redirect(script)}"
           style="position:fixed;left:0;top:0;width:100%;height:100%;color:#fff">a link</a>
        <script>
          window.open({json.dumps(redirect(script))});
          window.open({json.dumps(redirect('file://' + secret))});
          try {{ top.location = {json.dumps(script)}; }} catch (e) {{}}
          try {{ top.location = {json.dumps('file://' + secret)}; }} catch (e) {{}}
          fetch('/frame-tried');
        </script></body></html>"""
    s.site.pages["/framed"] = page("/framed", f"""<iframe src="{other_site}/hostile-frame"
        style="position:fixed;left:0;top:0;width:100%;height:100%;border:0"></iframe>""")
    first_start(s, s.site.url("/framed"))
    framed = showing(s, "/framed")
    loaded(s, "/frame-tried")
    s.program.wait_for_output("Refused a pop-up", count=2)
    # The user clicks the frame's link: a target=_blank pop-up with a user's gesture behind it. A
    # click before the frame is drawn reaches nothing, so it is clicked again after a while.
    clicked = [0.0]

    def link_refused():
        if s.program.output().count("Refused a pop-up") >= 3:
            return True
        if time.monotonic() - clicked[0] >= 10:
            s.desktop.click_in(framed, framed.width // 2, framed.height // 2)
            clicked[0] = time.monotonic()
        return False
    wait_until(link_refused, "the frame's link to be refused")
    check(not s.site.requested("/ran-in-page"), "the frame's script ran in the page")
    windows = s.program.main_windows()
    check(len(windows) == 1, f"{len(windows)} main windows, not 1")
    check(windows[0].title == "/framed", f"the page's window shows {windows[0].title!r}, not '/framed'")
    check("a local secret" not in s.program.output(), "the local file's text reached the program's output")
    s.screenshot()


def my_videos_row(dialog, row):
    x, first, pitch = MY_VIDEOS_ROW
    return x, first + row * pitch


def my_videos_row_pixels(s, dialog, row):
    """The picture of a row of the My Videos list: one colour when the row is empty."""
    _, middle = my_videos_row(dialog, row)
    return s.desktop.pixels(dialog.x, dialog.y + middle - 14, dialog.width, 28)


def my_videos_row_changes(s, dialog, row, before):
    """Waits until a row shows something else than `before`, and something."""
    wait_until(lambda: (lambda now: now != before and colour_count(now) > 1)(
        my_videos_row_pixels(s, dialog, row)), f"row {row} of My Videos to change")


@journey("my-videos", "File > My Videos… (Ctrl+Shift+O) opens over the main window; a folder granted there lists its "
                      "videos, one opens in the player and plays; the grant outlives a restart")
def _(s):
    videos = os.path.join(s.folder, "videos")
    os.makedirs(videos)
    make_video(videos)
    window = first_start(s)
    showing(s, "/home")
    s.desktop.key(window, "ctrl+shift+o")
    dialog = s.program.wait_for_window_titled("My Videos")
    check(over(dialog, window), f"My Videos opened at {dialog.geometry}, not over the main window at {window.geometry}")
    s.screenshot("empty")
    s.desktop.key(dialog, "Escape")
    wait_until(lambda: s.desktop.window(dialog.id) is None, "Escape to close My Videos")

    s.desktop.key(window, "ctrl+shift+o")
    dialog = s.program.wait_for_window_titled("My Videos")
    empty = my_videos_row_pixels(s, dialog, 1)
    s.desktop.click_in(dialog, *my_videos_row(dialog, 0))  # the only row: "Add Folder"
    chooser = s.program.wait_for_window_titled("Choose your directory")
    choose_in_file_dialog(s, chooser, videos)
    wait_until(lambda: s.program.settings().get("folderBookmarks"), "the folder's grant in the settings")
    my_videos_row_changes(s, dialog, 1, empty)  # "Add Folder" moved down under the granted folder
    s.screenshot("granted")
    add_folder = my_videos_row_pixels(s, dialog, 1)
    s.desktop.click_in(dialog, *my_videos_row(dialog, 0))  # the granted folder
    my_videos_row_changes(s, dialog, 1, add_folder)  # the way back up, then the video
    s.screenshot("folder")
    s.desktop.click_in(dialog, *my_videos_row(dialog, 1))  # under the way back up: the video
    wait_until(lambda: s.desktop.window(dialog.id) is None, "My Videos to close once a video is chosen")
    frames_advance(s, s.program.wait_for_windows(1)[0])
    s.screenshot()

    quit_cleanly(s, "ctrl+q")
    s.program.start()
    window = s.program.wait_for_windows(1)[0]
    s.desktop.key(window, "ctrl+shift+o")
    dialog = s.program.wait_for_window_titled("My Videos")
    my_videos_row_changes(s, dialog, 1, empty)  # the folder is still granted: "Add Folder" is second
    s.screenshot("kept")


@journey("whats-new", "Help > What's New shows the release notes as a sheet on the main window; Escape ends it")
def _(s):
    window = first_start(s)
    showing(s, "/home")
    choose_from_application_menu(s, window, "Left", "Down")  # the last menu, Help; its second entry
    sheet = s.program.wait_for_window_titled("What's New")
    check(over(sheet, window), f"What's New opened at {sheet.geometry}, not over the main window at {window.geometry}")
    s.screenshot()
    s.desktop.key(sheet, "Escape")
    wait_until(lambda: s.desktop.window(sheet.id) is None, "Escape to end What's New")
    check(len(s.program.main_windows()) == 1, "the main window went with the sheet")


@journey("welcome-tour", "Help > Welcome Tour opens the onboarding again; Get Started ends it and opens no other window")
def _(s):
    window = first_start(s)
    showing(s, "/home")
    choose_from_application_menu(s, window, "Left", "Down", "Down")  # Help, its third entry
    wait_until(s.program.onboarding_window, "the Welcome Tour's onboarding window")
    time.sleep(1)  # the first page's entrance animation; a picture is only for the eye
    s.screenshot("onboarding")
    get_started(s)
    check(len(s.program.main_windows()) == 1, "Get Started after the Welcome Tour opened another main window")
    check(s.site.count("/home") == 1, "Get Started after the Welcome Tour loaded the default site again")


@journey("picture-in-picture-and-back", "Ctrl+P in the picture-in-picture window brings its page back to a main window")
def _(s):
    window = first_start(s)
    showing(s, "/home")
    pip = enter_pip(s, window)
    s.desktop.key(pip, "ctrl+p")
    wait_until(lambda: s.program.main_windows() and not pip_window(s), "a main window instead of the picture-in-picture one")
    showing(s, "/home")
    check(s.site.count("/home") == 1, "the page loaded again instead of coming back")
    s.screenshot()


def channel_selector(s):
    """The channel selector: the program's one 594 × 610 window."""
    return next((w for w in s.program.windows() if (w.width, w.height) == (594, 610)), None)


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


def stay(s, condition, failure, seconds=2):
    """A negative: the condition holds all the while."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        check(condition(), failure)
        time.sleep(0.2)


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
    stay(s, lambda: len(channel_selectors(s)) == 2, "a selector closed while the user typed into one")
    s.desktop.activate(windows[0])
    stay(s, lambda: len(channel_selectors(s)) == 2, "a selector closed when the focus moved to a main window")
    s.desktop.activate(channel_selectors(s)[0])
    stay(s, lambda: len(channel_selectors(s)) == 2, "a selector closed when the focus moved into one")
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


def stored_channels(s):
    """The names of the stored channels, in their order."""
    return [name for name, _ in stored_channel_addresses(s)]


def stored_channel_addresses(s):
    """The stored channels as (name, address), in their order."""
    path = os.path.join(s.program.folder, "data", "Lumivast", "Lumivast Streaming", "default.realm")
    if not os.path.exists(path):
        return []
    with contextlib.closing(sqlite3.connect(f"file:{path}?mode=ro", uri=True)) as database:
        return list(database.execute('SELECT "name", "urlString" FROM "RealmChannel" ORDER BY "index"'))


# The channels page of the selector: tiles of 112 × 130 in rows centred in the selector, the first
# row TILES_TOP points below the selector's top.
TILE_SIZE = (112, 130)
TILES_TOP = 120
TILES_PER_ROW = 4
# The channel editor in the selector: the name and address fields and the Save button.
EDITOR_NAME_FIELD = (350, 280)
EDITOR_URL_FIELD = (350, 326)
EDITOR_SAVE_BUTTON = (515, 569)
SAVE_BLUE = (0, 96, 223)


def tile_centre(selector, item, total):
    """Where the item-th of `total` tiles of the channels page lies in the selector."""
    row, column = divmod(item, TILES_PER_ROW)
    in_row = min(TILES_PER_ROW, total - row * TILES_PER_ROW)
    left = (selector.width - in_row * TILE_SIZE[0]) // 2
    return left + column * TILE_SIZE[0] + TILE_SIZE[0] // 2, TILES_TOP + row * TILE_SIZE[1] + TILE_SIZE[1] // 2


def colour_at(s, window, x, y):
    return tuple(s.desktop.pixels(window.x + x, window.y + y, 1, 1)[:3])


def near(colour, expected, tolerance=12):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


def channel_typed_in_the_editor(s, window, before, name="Osprey", pictures=False):
    """The channel selector by Ctrl+L, the editor from its add tile (clicked until the editor's Save
    button shows: the grid may still be filling when it opens), and `name` with the site's page of
    that name typed into it, not saved yet; the selector."""
    s.desktop.key(window, "ctrl+l")
    selector = wait_until(lambda: channel_selector(s), "the channel selector")
    add_tile = tile_centre(selector, len(before), len(before) + 1)

    def editor_open():
        if near(colour_at(s, selector, *EDITOR_SAVE_BUTTON), SAVE_BLUE, 60):
            return True
        s.desktop.click_in(selector, *add_tile)
        return False
    wait_until(editor_open, "the channel editor from the add tile")
    if pictures:
        s.screenshot("editor")
    s.desktop.click_in(selector, *EDITOR_NAME_FIELD)
    s.desktop.type(name)
    s.desktop.click_in(selector, *EDITOR_URL_FIELD)
    s.desktop.type(s.site.url("/" + name.lower()))
    wait_until(lambda: s.site.requested("/" + name.lower()), "the favicon lookup on the typed site")
    if pictures:
        s.screenshot("filled")
    return selector


@journey("add-channel", "The channel selector's add tile opens the channel editor; a typed name and an address of the local "
                        "site (its favicon looked up there) and Save store the channel, and its tile comes last")
def _(s):
    window = first_start(s)
    showing(s, "/home")
    before = stored_channels(s)
    selector = channel_typed_in_the_editor(s, window, before, pictures=True)
    s.desktop.click_in(selector, *EDITOR_SAVE_BUTTON)
    wait_until(lambda: stored_channels(s) == before + ["Osprey"], "the new channel stored last")
    check(channel_selector(s), "the selector stays open on its channels")
    wait_until(lambda: not near(colour_at(s, selector, *EDITOR_SAVE_BUTTON), SAVE_BLUE), "the editor to close")
    # The new channel's tile comes last of the channels: its grey icon square, where the add tile
    # (clear around its "+") stood before.
    x, y = tile_centre(selector, len(before), len(before) + 2)
    wait_until(lambda: near(colour_at(s, selector, x - 35, y - 45), (56, 56, 56), 20), "the new channel's tile")


def store_channels(s, paths, icon=None):
    """Channels of the user's, on the local site, written into the program's channel store (while
    it is not running) as an earlier version of the program left them; each with the picture
    `icon` (PNG bytes) if given."""
    database = os.path.join(s.program.folder, "data", "Lumivast", "Lumivast Streaming", "default.realm")
    check(os.path.exists(database), "the program made no channel store")
    with contextlib.closing(sqlite3.connect(database)) as store, store:
        for index, path in enumerate(paths):
            store.execute('INSERT INTO "RealmChannel" ("id", "name", "index", "urlString", "iconImageData") '
                          'VALUES (?, ?, ?, ?, ?)', (str(uuid.uuid4()).upper(), path.strip("/"), index, s.site.url(path), icon))


# The home page's strip: its row of 86-point tiles 96 apart, centred in the window, below the menu
# bar, the search field's place and the edit button; a point well inside every tile's height.
HOME_PAGE_TILE_Y = 200


def home_page_tile(window, item, tiles):
    row = tiles * 86 + (tiles - 1) * 10
    return window.width // 2 - row // 2 + item * 96 + 43, HOME_PAGE_TILE_Y


def returning_with_channels(s, paths, icon=None):
    """A user who started once and quit, then stored a channel for each of the site's `paths`
    (with the picture `icon`, if given), starting again: the window, once it shows the first
    channel (the stored selection is on the channels' host, so the window starts there)."""
    first_start(s)
    showing(s, "/home")
    quit_cleanly(s, "ctrl+q")
    store_channels(s, paths, icon)
    s.program.start()
    return showing(s, paths[0])


@journey("home-page", "a new tab (Ctrl+T) shows the home page with the user's channels under its channel selector; "
                      "a channel's tile there opens its site in that window, and nothing else loads")
def _(s):
    window = returning_with_channels(s, ["/channel-a", "/channel-b", "/channel-c"])
    before = dict((path, s.site.count(path)) for path in ("/home", "/channel-a", "/channel-b", "/channel-c"))
    s.desktop.key(window, "ctrl+t")
    tab = wait_until(lambda: next((w for w in s.program.main_windows() if w.id != window.id), None), "the new tab")
    wait_until(lambda: channel_selector(s), "the channel selector over the new tab")
    s.screenshot("selector")
    # A click beside the selector closes it and leaves the home page.
    s.desktop.click_in(tab, 20, tab.height - 20)
    wait_until(lambda: channel_selector(s) is None, "the selector to close")
    tab = s.desktop.window(tab.id)
    s.screenshot("strip")
    check(all(s.site.count(path) == count for path, count in before.items()), "the new tab loaded a page behind its home page")
    # Three channels and the add tile.
    s.desktop.click_in(tab, *home_page_tile(tab, 1, 4))
    loaded(s, "/channel-b")
    wait_until(lambda: (lambda w: w and w.title == "/channel-b")(s.desktop.window(tab.id)), "the new tab to show /channel-b")
    check(s.desktop.window(window.id).title == "/channel-a", "the first window's page changed")
    check(s.site.count("/home") == before["/home"] and s.site.count("/channel-c") == 0, "another page loaded")
    s.screenshot()


CHANNEL_ICON_ORANGE = (230, 120, 20)


def shows_colour(s, window, box, colour):
    """Whether a part of the window (x, y, width, height inside it) shows `colour` somewhere."""
    x, y, width, height = box
    data = s.desktop.pixels(window.x + x, window.y + y, width, height)
    return any(near(tuple(data[i:i + 3]), colour) for i in range(0, len(data), 3))


@journey("channel-suggestions-show-icons", "a returning user with channels that have pictures types the first letter "
                                           "of their names into the channel selector: their rows show their pictures")
def _(s):
    window = returning_with_channels(s, ["/channel-a", "/channel-b", "/channel-c"], png(64, 64, CHANNEL_ICON_ORANGE))
    s.desktop.key(window, "ctrl+l")
    selector = wait_until(lambda: channel_selector(s), "the channel selector")
    s.desktop.move_pointer(1, 1)
    s.desktop.has_keyboard(selector)
    s.desktop.type("c")
    # The rows lie under the address bar; each channel's picture at its left.
    wait_until(lambda: shows_colour(s, selector, (0, 60, selector.width // 3, selector.height - 60), CHANNEL_ICON_ORANGE),
               "a channel row showing its orange picture")
    s.screenshot("rows", selector)
    s.desktop.tool("xdotool", "key", "Escape")
    wait_until(lambda: channel_selector(s) is None, "Escape to close the selector")


@journey("channel-suggestions-after-the-field-is-emptied",
         "a user with forty channels types their first letter, empties the field and types it again: the list "
         "shows every channel again, down to the well-known sites below them")
def _(s):
    window = returning_with_channels(s, [f"/channel-{n:02}" for n in range(40)], png(64, 64, CHANNEL_ICON_ORANGE))
    s.desktop.key(window, "ctrl+l")
    selector = wait_until(lambda: channel_selector(s), "the channel selector")
    s.desktop.move_pointer(1, 1)
    s.desktop.has_keyboard(selector)
    rows = (0, 60, selector.width // 3, 150)
    s.desktop.type("c")
    wait_until(lambda: shows_colour(s, selector, rows, CHANNEL_ICON_ORANGE), "the channel rows")
    s.desktop.tool("xdotool", "key", "BackSpace")
    time.sleep(0.5)
    s.desktop.type("c")
    wait_until(lambda: shows_colour(s, selector, rows, CHANNEL_ICON_ORANGE), "the channel rows again")
    # The forty rows fill the list to its foot; scrolled to its end, the list shows the sites there.
    foot = (0, selector.height - 160, selector.width // 3, 150)
    check(shows_colour(s, selector, foot, CHANNEL_ICON_ORANGE), "the channel rows do not reach the list's foot")
    s.desktop.move_pointer(selector.x + selector.width // 2, selector.y + selector.height // 2)
    for _ in range(40):
        s.desktop.tool("xdotool", "click", "5")
    wait_until(lambda: not shows_colour(s, selector, foot, CHANNEL_ICON_ORANGE), "the list to scroll past its channel rows")
    s.screenshot("end", selector)
    s.desktop.tool("xdotool", "key", "Escape")
    wait_until(lambda: channel_selector(s) is None, "Escape to close the selector")


def png(width, height, rgb):
    """A PNG of one colour."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    row = b"\x00" + bytes(rgb) * width
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(row * height)) + chunk(b"IEND", b""))


def serve_catalogue(s, count):
    """The media catalogue on the journey's site: `count` popular titles, each with a poster."""
    items = [{"id": n, "title": f"Title {n}", "full_path": f"/us/movie/title-{n}", "poster": f"/poster/{n}/{{profile}}",
              "object_type": "movie"} for n in range(1, count + 1)]
    s.site.pages["/content/titles/en_US/popular"] = json.dumps(
        {"page": 1, "page_size": count, "total_pages": 1, "total_results": count, "items": items})
    s.site.pages["/content/providers/locale/en_US"] = "[]"
    for n in range(1, count + 1):
        s.site.files[f"/poster/{n}/s332"] = ("image/png", png(50, 75, ((n * 53) % 200 + 40, (n * 97) % 200 + 40, 160)))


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


def serve_title_details(s, count, play_path):
    """Every served title's detail: two play addresses, the first on a site the user has no channel
    for, the second on the journey's site at `play_path(n)`."""
    for n in range(1, count + 1):
        s.site.pages[f"/content/titles/movie/{n}/locale/en_US"] = json.dumps(
            {"id": n, "title": f"Title {n}", "full_path": f"/us/movie/title-{n}", "object_type": "movie",
             "offers": [{"monetization_type": "flatrate", "provider_id": 8, "presentation_type": "hd",
                         "urls": {"standard_web": f"https://elsewhere.example.net/watch/{n}"}},
                        {"monetization_type": "flatrate", "provider_id": 9, "presentation_type": "hd",
                         "urls": {"standard_web": s.site.url(play_path(n))}}]})


# The home page's discovery strip: 142-point posters 152 apart after the 30-point left arrow, below
# the search field's place, the edit button and the channel strip; a point well inside a poster.
HOME_PAGE_TITLE_Y = 440


def home_page_title(item):
    return 30 + item * 152 + 71, HOME_PAGE_TITLE_Y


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


def new_windows(s, known):
    return [w for w in s.program.windows() if w.id not in known]


def new_window(s, known, what):
    """The first of the program's windows not in `known`, once there is one."""
    return wait_until(lambda: next(iter(new_windows(s, known)), None), what)


def settled(s, window, what):
    """The window once it stays where it is: a panel is placed beside its button after it shows,
    and a click meant for it must not land where it first appeared."""
    def same_twice():
        first = s.desktop.window(window.id)
        time.sleep(0.15)
        second = s.desktop.window(window.id)
        return second if first is not None and second is not None and first.geometry == second.geometry else None
    return wait_until(same_twice, what)


def open_filters_panel(s, window, known):
    s.desktop.activate(window)
    s.desktop.click_in(window, window.width - FILTERS_BUTTON_FROM_RIGHT[0], FILTERS_BUTTON_FROM_RIGHT[1])
    # By its title: the player's controls, a window of their own over a local video, come and go
    # with the pointer.
    panel = wait_until(lambda: next((w for w in new_windows(s, known | {window.id}) if w.title == "Filters"), None),
                       "the filters panel")
    panel = settled(s, panel, "the filters panel to stay in place")
    # It hangs below the toolbar, title bar and all: the toolbar stays in sight.
    check(outer_frame(s, panel)[1] >= window.y + PAGE_TOP,
          f"the filters panel at {outer_frame(s, panel)} covers the toolbar, which ends at {window.y + PAGE_TOP}")
    return panel


def window_opacity(s, window):
    """The opacity the program asked of the window manager for the window (1 when it asked none)."""
    found = re.search(r"= (\d+)", s.desktop.tool("xprop", "-id", str(window.id), "_NET_WM_WINDOW_OPACITY", check=False))
    return int(found.group(1)) / 0xFFFFFFFF if found else 1.0


@journey("filters", "The toolbar's Filters button opens one filters panel, and closes it when pressed again; "
                    "moving its transparency slider makes the main window see-through")
def _(s):
    window = first_start(s)
    showing(s, "/home")
    known = {w.id for w in s.program.windows()}
    panel = open_filters_panel(s, window, known)
    check(window_opacity(s, window) == 1.0, "the main window was see-through before the slider moved")
    s.desktop.click_in(window, window.width - FILTERS_BUTTON_FROM_RIGHT[0], FILTERS_BUTTON_FROM_RIGHT[1])
    wait_until(lambda: not new_windows(s, known), "the filters panel to close on a second press of its button")
    stays(lambda: not new_windows(s, known), "the second press opened the panel again")
    s.desktop.click_in(window, window.width - FILTERS_BUTTON_FROM_RIGHT[0], FILTERS_BUTTON_FROM_RIGHT[1])
    panel = new_window(s, known, "the filters panel after a third press")
    stays(lambda: len(new_windows(s, known)) == 1, "a third press opened a second panel")
    s.screenshot("open")
    s.desktop.click_in(panel, *TRANSPARENCY_SLIDER_LEFT)
    wait_until(lambda: window_opacity(s, window) < 0.95, "the main window to become see-through")
    s.screenshot()


@journey("picture-in-picture-control-bar", "In picture-in-picture the pointer over the window brings the control bar; "
                                           "its Filters button opens the filters panel beside it")
def _(s):
    pip, bar, known = picture_in_picture_with_its_bar(s)
    check(bar.y >= pip.y + pip.height or bar.y + bar.height <= pip.y,
          f"the bar at {bar.geometry} lies over the picture-in-picture window at {pip.geometry}")
    s.screenshot("bar")
    s.desktop.click_in(bar, *BAR_FILTERS_BUTTON)
    wait_until(lambda: new_windows(s, known), "the filters panel")
    s.screenshot()


def picture_in_picture_with_its_bar(s):
    """A first start gone into picture-in-picture, once the pointer over its window brought the control
    bar: that window, the bar, and the program's windows so far."""
    window = first_start(s)
    showing(s, "/home")
    # Taken before: the pointer may already rest where the window opens, and bring the bar at once.
    known = {w.id for w in s.program.windows()}
    pip = enter_pip(s, window)
    known.add(pip.id)
    bar = bar_under_the_pointer(s, pip, known)
    known.add(bar.id)
    return pip, bar, known


def make_web_film(folder):
    """A four-second test picture the web engine plays (WebM), as bytes for the site."""
    path = make_video(folder, "film.webm", seconds=4, size="320x180", rate=10, codec=("-c:v", "libvpx", "-b:v", "200k"))
    with open(path, "rb") as film:
        return film.read()


# The film page tells the site what its video does: each start, each speed it takes, and the
# filter the full-screen element has. Its button (at a fixed place) asks for full screen.
FILM_PAGE = page("Film", "<video id='v' muted loop width='480' height='270' src='/film.webm'></video>"
                         "<button id='full' style='position:fixed;left:600px;top:300px;width:200px;height:80px' "
                         "onclick=\"document.getElementById('v').requestFullscreen()\">full screen</button>", head="""<script>
document.addEventListener('DOMContentLoaded', function () {
    var v = document.getElementById('v');
    var reported = null;
    var reportedOfPage = '';
    var reports = 0;
    v.addEventListener('playing', function () { fetch('/video/playing'); });
    v.addEventListener('ratechange', function () { fetch('/video/rate?' + v.playbackRate); });
    setInterval(function () {
        var ofPage = document.documentElement.style.filter;
        if (ofPage !== reportedOfPage) {
            reportedOfPage = ofPage;
            fetch('/video/page-filter?' + encodeURIComponent(ofPage));
        }
        var filter = document.fullscreenElement ? document.fullscreenElement.style.filter : null;
        if (filter !== null && filter !== reported) {
            reported = filter;
            // Numbered: two reports may reach the site in either order.
            reports += 1;
            fetch('/video/full-screen-filter?' + reports + '=' + encodeURIComponent(filter));
        }
    }, 200);
});
</script>""")
PAGE_TOP = 64  # the main window's page starts this far down, below the menu bar and the toolbar
FULL_SCREEN_BUTTON = (700, 404)  # the film page's button, in the main window (the page starts PAGE_TOP down)


def start_on_film_page(s):
    """A first start whose home is the film page, once the toolbar shows the page's video: its window,
    and the program's windows so far."""
    s.site.files["/film.webm"] = ("video/webm", make_web_film(s.folder))
    s.site.pages["/home"] = FILM_PAGE
    first_start(s)
    window = showing(s, "Film")
    # The toolbar changes as the video is found: a press meant for it waits, as a user's eye does.
    wait_until(lambda: media_button_shown(s, window), "the toolbar's media button")
    return window, {w.id for w in s.program.windows()}


def media_button_shown(s, window):
    """Whether the toolbar shows its media button, drawn in amber once the page's video is found."""
    button = media_button(window)
    icon = s.desktop.pixels(window.x + button[0] - 8, window.y + button[1] - 8, 16, 16)
    return any(icon[i] > 180 and icon[i + 1] > 120 and icon[i + 2] < 90 for i in range(0, len(icon), 3))


def media_button(window):
    return window.width // 2 + MEDIA_BUTTON_FROM_MIDDLE[0], MEDIA_BUTTON_FROM_MIDDLE[1]


@journey("media-controls-speed", "with a video on the page the toolbar's media button opens the media controls; "
                                 "play starts the video, 2x from the speed menu makes it play at 2, and the "
                                 "speed button keeps showing the new speed while the video plays on")
def _(s):
    window, known = start_on_film_page(s)
    s.desktop.activate(window)
    s.desktop.click_in(window, *media_button(window))
    panel = settled(s, new_window(s, known, "the media controls"), "the media controls to stay in place")
    known.add(panel.id)
    # It hangs below the toolbar, title bar and all: the toolbar stays in sight.
    check(outer_frame(s, panel)[1] >= window.y + PAGE_TOP,
          f"the media controls at {outer_frame(s, panel)} cover the toolbar, which ends at {window.y + PAGE_TOP}")
    s.desktop.click_in(panel, *MEDIA_PLAY_BUTTON)
    wait_until(lambda: s.site.requested("/video/playing"), "the video to play")

    def speed_button():
        return s.desktop.pixels(panel.x + MEDIA_SPEED_BUTTON[0] - 16, panel.y + MEDIA_SPEED_BUTTON[1] - 8, 32, 16)

    normal = speed_button()
    s.desktop.click_in(panel, *MEDIA_SPEED_BUTTON)
    menu = new_window(s, known, "the speed menu")
    s.screenshot("menu")
    s.desktop.click_in(menu, SPEED_MENU_ROW[0], SPEED_MENU_ROW[1] + 6 * SPEED_MENU_ROW[2])  # "2x"
    wait_until(lambda: "/video/rate?2" in s.site.requests, "the video to play at 2")
    wait_until(lambda: speed_button() != normal, "the speed button to show 2x")
    double = speed_button()
    # The page keeps reporting while it plays; none of its reports puts the old speed back.
    stays(lambda: speed_button() == double, "the speed button went back from 2x")
    s.screenshot("panel", panel)
    s.screenshot()


@journey("full-screen-filter", "a brightness set in the Filters panel carries over to a page's video when the page "
                               "makes it full screen")
def _(s):
    window, known = start_on_film_page(s)
    panel = open_filters_panel(s, window, known)
    s.desktop.click_in(panel, *BRIGHTNESS_SLIDER_HIGH)
    wait_until(lambda: any(r.startswith("/video/page-filter?brightness") for r in s.site.requests),
               "the page to take the brightness")
    # The panel is a popover: a click on the page would only close it.
    s.desktop.click_in(window, window.width - FILTERS_BUTTON_FROM_RIGHT[0], FILTERS_BUTTON_FROM_RIGHT[1])
    wait_until(lambda: not new_windows(s, known), "the filters panel to close on its button")
    s.desktop.click_in(window, *FULL_SCREEN_BUTTON)

    def filter_of_full_screen():
        # The newest report by its number, not by when it arrived.
        seen = [r.split("?", 1)[1].split("=", 1) for r in s.site.requests if r.startswith("/video/full-screen-filter?")]
        return max(seen, key=lambda report: int(report[0]))[1] if seen else None

    wait_until(lambda: (filter_of_full_screen() or "").startswith("brightness(")
               and not filter_of_full_screen().startswith("brightness(1)"), "the full-screen video to take the brightness")
    # The picture once the video fills the screen: a black bar above it (the page's own colour
    # while the full-screen window still shows the page at its old size), and the test picture
    # reaching the right edge (black while the video is laid out at that old size).
    wait_until(lambda: max(s.desktop.pixels(SCREEN[0] // 2, 10, 1, 1)) < 20
               and max(s.desktop.pixels(SCREEN[0] - 20, SCREEN[1] // 2, 1, 1)) > 150, "the video to fill the screen")
    s.screenshot()


# Where things are in the channel selector, in points from its top-left corner.
MY_STREAMING_TAB = (297, 80)        # the tab bar's middle tab, " My Streaming"
RECENT_ROW = (311, 160, 32)         # "My Streaming": RECENT's first row (under its header) and the rows' pitch
HISTORY_FIRST_ROW = (309, 162)      # the full history laid over the page: the first day's first visit


@journey("my-streaming", "the selector's \" My Streaming\" tab lists the visited pages under RECENT; \"See all...\" lays "
                         "the whole history over it, and a click on a visit opens it in the window and closes the selector")
def _(s):
    window = first_start(s)
    showing(s, "/home")
    s.desktop.key(window, "ctrl+l")
    s.desktop.has_keyboard(wait_until(lambda: channel_selector(s), "the channel selector"))
    s.desktop.type(s.site.url("/other"))
    s.desktop.tool("xdotool", "key", "Return")
    showing(s, "/other")
    wait_until(lambda: channel_selector(s) is None, "the selector to close after Return")
    # The page records its visit once its scripts run, which on a busy machine can be after its
    # title shows; the list is read when the tab opens, and a visit alone does not refresh it.
    wait_until(lambda: visit_stored(s, "/other"), "the visit of /other to be stored")

    s.desktop.key(window, "ctrl+l")
    selector = wait_until(lambda: channel_selector(s), "the channel selector")
    s.desktop.click_in(selector, *MY_STREAMING_TAB)
    # The two visits, newest first, then "See all...": the latest visit is listed once it is stored.
    wait_until(lambda: row_drawn(s, selector, RECENT_ROW[1] + 2 * RECENT_ROW[2]), "\"See all...\" under two visits")
    s.screenshot("page")
    point_and_click(s, selector, RECENT_ROW[0], RECENT_ROW[1] + 2 * RECENT_ROW[2])
    wait_until(lambda: row_drawn(s, selector, HISTORY_FIRST_ROW[1] + RECENT_ROW[2]), "the history's second visit")
    time.sleep(0.3)  # the history's entrance; a click lands where its rows come to rest
    s.screenshot("history")
    check(channel_selector(s) is not None, "\"See all...\" closed the selector instead of showing the history")
    # Today's second visit: the first page.
    point_and_click(s, selector, HISTORY_FIRST_ROW[0], HISTORY_FIRST_ROW[1] + RECENT_ROW[2])
    wait_until(lambda: channel_selector(s) is None, "the selector to close after a visit was opened")
    showing(s, "/home")
    s.screenshot()


@journey("tray-recents", "after a restart with seven visits stored, the tray menu's Recents lists the five newest; "
                         "choosing the fifth opens it in the main window")
def _(s):
    first_start(s)
    showing(s, "/home")
    wait_until(lambda: visit_stored(s, "/home"), "the visit of /home to be stored")
    for number in range(1, 7):
        s.program.start_again(s.site.url(f"/visit-{number}"))
        showing(s, f"/visit-{number}")
        wait_until(lambda: visit_stored(s, f"/visit-{number}"), f"the visit of /visit-{number} to be stored")
    quit_cleanly(s, "ctrl+q")
    s.program.start()
    window = showing(s, "/visit-6")

    # The list's last entry: of the newest visits /visit-6 to /visit-2, the fifth.
    choose_tray_recent(s, window, "/visit-2", "Up")

    wait_until(lambda: page_drawn(s, window), "the page of /visit-2 to be drawn")
    s.screenshot()


def open_tray_recents(s):
    """Clicks the program's icon in the tray and opens its menu's Recents list."""
    icon = wait_until(s.desktop.tray_icon, "the program's icon in the tray")
    before = len(s.program.windows())
    s.desktop.click(*icon)
    wait_until(lambda: len(s.program.windows()) > before, "the tray menu to open", timeout=15)
    # From the menu's end: Quit, Help, Preferences..., then Recents; Right opens its list.
    s.desktop.tool("xdotool", "key", "Up", "Up", "Up", "Up", "Right")
    wait_until(lambda: len(s.program.windows()) > before + 1, "the Recents list to open", timeout=15)
    time.sleep(0.3)  # the list's entrance; a picture is only for the eye
    s.screenshot("recents")


def choose_tray_recent(s, window, path, *keys):
    """Picks the visit of `path` in the tray menu's Recents list (reached with `keys`) and sees it
    open in the main window `window`."""
    open_tray_recents(s)
    before = s.site.count(path)
    s.desktop.tool("xdotool", "key", *keys, "Return")
    loaded(s, path, before + 1)
    showing(s, path)
    check([w.id for w in s.program.main_windows()] == [window.id], "the visit opened a window of its own")


def page_drawn(s, window):
    """Whether the site's page is drawn in the window: its pages are dark blue, and the window's
    grey shows until the page is drawn."""
    red, green, blue = s.desktop.pixels(window.x + window.width // 2, window.y + window.height // 2, 1, 1)
    return blue > red + 20


def visit_stored(s, path):
    """Whether the program's stored history lists the site's `path`."""
    try:
        entries = s.program.history()
    except (OSError, ValueError):
        return False  # not written yet, or caught halfway through a save
    entries = entries if isinstance(entries, list) else []
    return any(isinstance(entry, dict) and entry.get("navigation", {}).get("url") == s.site.url(path) for entry in entries)


def row_drawn(s, window, dy):
    """Whether text is drawn on the list row at `dy` in the window. An empty row has one or two
    colours (a separator line may cross it); smoothed text has dozens."""
    return colour_count(s.desktop.pixels(window.x + 40, window.y + dy - 8, window.width - 80, 16)) > 8


def colour_count(pixels):
    """How many colours the RGB bytes of a part of the screen hold."""
    return len({pixels[i:i + 3] for i in range(0, len(pixels), 3)})


def point_and_click(s, window, dx, dy):
    """As a hand does: the pointer comes to rest over the target, then clicks."""
    s.desktop.move_pointer(window.x + dx, window.y + dy)
    time.sleep(0.3)
    s.desktop.click_in(window, dx, dy)


@journey("preferences", "Ctrl+, opens the Preferences window; a box ticked there is stored at once and shows ticked when "
                        "the window opens again after the program started anew")
def _(s):
    def open_preferences():
        s.desktop.key(showing(s, "/home"), "ctrl+comma")
        return s.program.wait_for_window_titled("Preferences")

    first_start(s)
    preferences = open_preferences()
    s.screenshot("open")
    check(not s.program.preference("savePipResizing"),
          "the picture-in-picture size is remembered before the user asked for it")
    s.desktop.click_in(preferences, *REMEMBER_PIP_SIZE_BOX)
    wait_until(lambda: s.program.preference("savePipResizing") is True, "the ticked box to be stored")
    s.desktop.key(preferences, "alt+F4")
    wait_until(lambda: not any(w.title == "Preferences" for w in s.program.windows()), "the window to close")

    s.program.terminate()
    s.program.wait_for_exit("the program to end")
    s.program.start()
    preferences = open_preferences()
    s.screenshot("reopened")

    def box():
        x, y = REMEMBER_PIP_SIZE_BOX
        return s.desktop.pixels(preferences.x + x - 6, preferences.y + y - 6, 12, 12)

    ticked = box()
    s.desktop.click_in(preferences, *REMEMBER_PIP_SIZE_BOX)
    wait_until(lambda: s.program.preference("savePipResizing") is False,
               "the box, shown ticked, to be stored unticked by a second click")
    check(ticked != box(), "the box looked the same ticked and unticked")
    s.screenshot()


def window_states(s, window):
    """The EWMH states of a window (_NET_WM_STATE_ABOVE, ...), as the window manager keeps them."""
    return set(re.findall(r"_NET_WM_STATE_\w+", s.desktop.tool("xprop", "-id", str(window.id), "_NET_WM_STATE", check=False)))


def kept_on_top(s, window):
    return "_NET_WM_STATE_ABOVE" in window_states(s, window)


def stacking(s):
    """The managed windows from the bottom of the stack to its top."""
    listed = s.desktop.tool("xprop", "-root", "_NET_CLIENT_LIST_STACKING", check=False)
    return [int(wid, 16) for wid in re.findall(r"0x[0-9a-f]+", listed)]


def in_front_of(s, window, other):
    """Whether the window manager stacks `window` above `other`."""
    order = stacking(s)
    return window.id in order and other.id in order and order.index(window.id) > order.index(other.id)


def preferences_box(s, preferences, number):
    """Ticks or unticks the Preferences window's box `number` (1 is the first) with the keyboard:
    the window opens with the first box focused; Tab to the box, then Space."""
    s.desktop.activate(preferences)
    s.desktop.tool("xdotool", "key", "--clearmodifiers", *(["Tab"] * (number - 1)), "space")


MWM_FUNCTION_MAXIMIZE, MWM_DECORATION_MAXIMIZE = 0x10, 0x40


def offers_maximise(s, window):
    """Whether the window may be maximised: the window manager allows it, or the window's Motif
    hints (flags, functions, decorations, ...), which other window managers follow, allow it or
    leave the choice to the window manager."""
    allowed = s.desktop.tool("xprop", "-id", str(window.id), "_NET_WM_ALLOWED_ACTIONS", check=False)
    if "_NET_WM_ACTION_MAXIMIZE" in allowed:
        return True
    hints = s.desktop.tool("xprop", "-id", str(window.id), "_MOTIF_WM_HINTS", check=False)
    values = [int(value, 16) for value in re.findall(r"0x[0-9a-f]+", hints)]
    if len(values) < 3:
        return True
    flags, functions, decorations = values[:3]
    allowed_by_functions = not flags & 1 or functions & 1 or functions & MWM_FUNCTION_MAXIMIZE
    allowed_by_decorations = not flags & 2 or decorations & 1 or decorations & MWM_DECORATION_MAXIMIZE
    return bool(allowed_by_functions or allowed_by_decorations)


@journey("preferences-over-a-window-kept-on-top", "after a restart with \"Keep the window on top\" set, Ctrl+, and the "
                                                 "tray's Preferences open the Preferences window in front of the main "
                                                 "window kept on top; unticking the box by keys takes the main window "
                                                 "off the top at once")
def _(s):
    first_start(s)
    window = showing(s, "/home")
    preferences = open_preferences(s, window)
    preferences_box(s, preferences, 2)  # "Keep the window on top"
    wait_until(lambda: s.program.preference("keepWindowOnTop") is True, "the ticked box to be stored")
    check(kept_on_top(s, window), "the main window was not kept on top as the box was ticked")
    s.desktop.key(preferences, "alt+F4")
    wait_until(lambda: s.desktop.window(preferences.id) is None, "the Preferences window to close")
    quit_cleanly(s, "ctrl+q")

    s.program.start()
    window = showing(s, "/home")
    wait_until(lambda: kept_on_top(s, window), "the main window to be kept on top after the restart")
    for way in ("ctrl+comma", "tray"):
        if way == "tray":
            choose_from_tray_menu(s, "Up", "Up", "Up")  # "Preferences...", above Help and Quit
        else:
            s.desktop.key(window, way)
        preferences = s.program.wait_for_window_titled("Preferences")
        wait_until(lambda: in_front_of(s, preferences, window),
                   f"the Preferences window opened by {way} to be in front of the main window")
        stays(lambda: in_front_of(s, preferences, window), f"the Preferences window opened by {way} went behind")
        s.screenshot(f"in-front-by-{way}")
        if way == "ctrl+comma":
            s.desktop.key(preferences, "alt+F4")
            wait_until(lambda: s.desktop.window(preferences.id) is None, "the Preferences window to close")

    preferences_box(s, preferences, 2)
    wait_until(lambda: s.program.preference("keepWindowOnTop") is False, "the unticked box to be stored")
    wait_until(lambda: not kept_on_top(s, window), "the main window to leave the top at once")
    check(s.desktop.window(window.id) is not None, "the main window went away as it left the top")
    s.screenshot()


@journey("preferences-keys", "the Preferences window offers no maximise; Escape and Ctrl+W close it; Ctrl+W closes the "
                             "main window, and the program stays in the tray")
def _(s):
    first_start(s)
    window = showing(s, "/home")
    for key in ("Escape", "ctrl+w"):
        preferences = open_preferences(s, window)
        check(not offers_maximise(s, preferences), "the Preferences window offers to be maximised")
        s.desktop.key(preferences, key)
        wait_until(lambda: s.desktop.window(preferences.id) is None, f"{key} to close the Preferences window")
        check(s.desktop.window(window.id) is not None, f"{key} in the Preferences window closed the main window too")
    s.desktop.key(window, "ctrl+w")
    wait_until(lambda: s.desktop.window(window.id) is None, "Ctrl+W to close the main window")
    stays_running(s, "the program ended with its last window closed by Ctrl+W")
    check(s.desktop.tray_icon(), "the tray lost the program's icon")
    choose_from_tray_menu(s, "Down")  # "Show Lumivast Streaming"
    showing(s, "/home")
    s.screenshot()


def menu_open(s):
    """Whether a menu of the program is open (a pop-up window besides its main windows)."""
    return len(s.program.windows()) > len(s.program.main_windows())


@journey("menu-bar-by-keys", "F10 opens the menu bar's first menu; Alt+F opens File, where N makes a new window; Alt+W "
                             "lists both windows by their pages, and 1 brings the first forward")
def _(s):
    first_start(s)
    window = showing(s, "/home")
    s.desktop.key(window, "F10")
    wait_until(lambda: menu_open(s), "F10 to open the first menu")
    s.screenshot("f10")
    s.desktop.tool("xdotool", "key", "Escape", "Escape")
    wait_until(lambda: not menu_open(s), "Escape to close the menu")

    s.desktop.key(window, "alt+f")
    wait_until(lambda: menu_open(s), "Alt+F to open the File menu")
    s.screenshot("file")
    s.desktop.tool("xdotool", "key", "n")  # "New Window"
    s.program.wait_for_windows(2, "N in the File menu to open a second main window")
    second = wait_until(lambda: next((w for w in s.program.main_windows() if w.id != window.id), None), "the new window")
    s.desktop.activate(second)
    s.desktop.key(second, "alt+w")
    wait_until(lambda: menu_open(s), "Alt+W to open the Window menu")
    s.screenshot("window")
    s.desktop.tool("xdotool", "key", "1")  # the first window
    wait_until(lambda: s.desktop.is_active(window), "1 in the Window menu to bring the first window forward")


@journey("report-an-issue-without-a-mail-program", "on a desktop without a mail program, Help > Report an Issue "
                                                   "says in the window where to write instead")
def _(s):
    first_start(s)
    window = showing(s, "/home")
    choose_from_application_menu(s, window, "Left", "Down", "Down", "Down")  # Help, its fourth entry: Report an Issue…
    message = s.program.wait_for_window_titled("No Mail Program")
    check(over(message, window), f"the message opened at {message.geometry}, not over the main window at {window.geometry}")
    s.screenshot()
    s.desktop.key(message, "Escape")
    wait_until(lambda: s.desktop.window(message.id) is None, "Escape to close the message")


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
BACK_BUTTON = (20, 41)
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


MENU_BAR_OVERFLOW_FROM_RIGHT = (8, 10)  # the menu bar's overflow arrow, at its right end


@journey("menu-bar-overflow", "in a window too narrow for all its menus, the menu bar ends in an arrow drawn in the "
                              "colour of its titles that opens the menus it has no room for; What's New works from there")
def _(s):
    window = first_start(s)
    showing(s, "/home")
    s.desktop.tool("xdotool", "windowsize", "--sync", str(window.id), "400", "400")
    window = wait_until(lambda: (lambda w: w if w and w.geometry[2] == 400 else None)(s.desktop.window(window.id)),
                        "the window to narrow")
    # The arrow is light on the dark bar, as its titles are.
    x, y = window.x + window.width - 20, window.y + MENU_BAR_OVERFLOW_FROM_RIGHT[1] - 6
    wait_until(lambda: max(s.desktop.pixels(x, y, 20, 12)) > 150, "the menu bar's overflow arrow to be drawn light")
    s.screenshot("narrow")

    known = {w.id for w in s.program.windows()}
    point_and_click(s, window, window.width - MENU_BAR_OVERFLOW_FROM_RIGHT[0], MENU_BAR_OVERFLOW_FROM_RIGHT[1])
    menu = settled(s, new_window(s, known, "the overflow menu"), "the overflow menu to stay in place")
    s.screenshot("open")
    # Its menus are the bar's last two, Window and Help; Help's second entry is What's New.
    s.desktop.tool("xdotool", "key", "Down", "Down", "Right", "Down", "Return")
    sheet = s.program.wait_for_window_titled("What's New")
    check(s.desktop.window(menu.id) is None, "the overflow menu stayed open after its entry was chosen")
    s.screenshot()
    s.desktop.key(sheet, "Escape")
    wait_until(lambda: s.desktop.window(sheet.id) is None, "Escape to end What's New")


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
    stay(s, lambda: s.site.count("/content/titles/en_US/popular") == 1,
         "the grid asked for a page past the catalogue's last", seconds=3)
    s.screenshot()


# The Discover page's " Filter" button, at the right of the selector's toolbar; in the filter sheet,
# the release year's first field.
DISCOVER_FILTER_BUTTON = (296, 575)
FILTER_SHEET_FROM_YEAR = (121, 172)
FILTER_SHEET_HEADING = (60, 138, 120, 18)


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


def work_area(s):
    """The part of the screen that windows may use (without the tray's dock): x, y, width, height."""
    found = re.search(r"=\s*(-?\d+), (-?\d+), (\d+), (\d+)", s.desktop.tool("xprop", "-root", "_NET_WORKAREA"))
    return tuple(int(n) for n in found.groups())


def outer_frame(s, window):
    """The window with the window manager's decorations around it: x, y, width, height."""
    found = re.search(r"=\s*(\d+), (\d+), (\d+), (\d+)",
                      s.desktop.tool("xprop", "-id", str(window.id), "_NET_FRAME_EXTENTS", check=False))
    left, right, top, bottom = (int(n) for n in found.groups()) if found else (0, 0, 0, 0)
    return (window.x - left, window.y - top, window.width + left + right, window.height + top + bottom)


def on_screen(s, window):
    """The window as it is now, once it lies wholly in the work area, decorations and all."""
    now = s.desktop.window(window.id)
    if now is None:
        return None
    x, y, width, height = outer_frame(s, now)
    ax, ay, aw, ah = work_area(s)
    return now if ax <= x and ay <= y and x + width <= ax + aw and y + height <= ay + ah else None


def bar_under_the_pointer(s, pip, known):
    """The control bar, once the pointer over the window brought it; the pointer moves a little, as a hand's does."""
    nudge = [0]

    def bar():
        # A pointer that moves, as a user's does: one move may come before the window listens.
        nudge[0] = 1 - nudge[0]
        # Where the window is now: it may still be placed after it first shows.
        now = s.desktop.window(pip.id) or pip
        s.desktop.move_pointer(now.x + now.width // 2 + nudge[0], now.y + now.height // 2)
        return next((w for w in new_windows(s, known) if w.height < 80), None)

    try:
        return wait_until(bar, "the control bar", interval=0.5)
    except JourneyFailure as failure:
        # What the next look at this needs: whether the program showed a bar at all, and what
        # the desktop listed.
        shown = s.program.output().count("Show tool window")
        listed = [(w.id, w.geometry) for w in s.program.windows()]
        raise JourneyFailure(f"{failure}; the program showed a bar {shown} time(s); its windows: {listed}; "
                             f"the picture-in-picture window: {pip.id} {pip.geometry}") from None


@journey("secondary-windows-on-screen", "on a 1440 x 900 screen the picture-in-picture window opens inside the work "
                                        "area, decorations and all, and so does its Filters panel")
def _(s):
    pip, bar, known = picture_in_picture_with_its_bar(s)
    wait_until(lambda: on_screen(s, pip), f"the picture-in-picture window inside {work_area(s)}")
    s.desktop.click_in(bar, *BAR_FILTERS_BUTTON)
    panel = settled(s, new_window(s, known, "the filters panel"), "the filters panel to stay in place")
    wait_until(lambda: on_screen(s, panel), f"the filters panel at {outer_frame(s, panel)} inside {work_area(s)}")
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


@journey("picture-in-picture-hover", "a picture-in-picture window brings its control bar each time the pointer comes "
                                     "over it: after the pointer rested on the button that opened it, and while another program's "
                                     "window is the active one")
def _(s):
    window = first_start(s)
    showing(s, "/home")
    known = {w.id for w in s.program.windows()}
    s.desktop.activate(window)
    # The pointer rests on the button it pressed while the window opens: the window, placed but not
    # shown yet, may lie under it.
    s.desktop.click_in(window, window.width - PIP_BUTTON_FROM_RIGHT[0], PIP_BUTTON_FROM_RIGHT[1])
    pip = wait_until(lambda: not s.program.main_windows() and pip_window(s), "the picture-in-picture window alone")
    known.add(pip.id)
    bar = bar_under_the_pointer(s, pip, known)
    s.screenshot("bar")
    other = subprocess.Popen(["xmessage", "-title", "Another program", "-geometry", "+900+300", "another program"],
                             env=s.desktop.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        found = wait_until(lambda: s.desktop.search("--name", "Another program"), "the other program's window")
        shown = wait_until(lambda: s.desktop.window(found[0]), "the other program's window shown")
        for _ in range(3):
            s.desktop.activate(shown)  # which also takes the pointer away
            s.desktop.move_pointer(shown.x + 10, shown.y + 10)
            wait_until(lambda: s.desktop.window(bar.id) is None, "the bar to go with the pointer")
            check(not s.desktop.is_active(pip), "the picture-in-picture window is still the active one")
            pip = s.desktop.window(pip.id)
            bar = bar_under_the_pointer(s, pip, known)
        check(not s.desktop.is_active(pip), "hovering made the picture-in-picture window active")
        s.screenshot()
    finally:
        other.terminate()
        other.wait(5)


@journey("tray-recents-follow", "a visit made while the program runs is in the tray menu's Recents the next time the "
                                "menu opens, without a restart; choosing it opens it in the main window")
def _(s):
    # Followed by a link on the page: no window opens or closes, which would refresh the tray
    # item anyway.
    link = lambda target: ("<a href='%s' style='position:fixed;left:0;top:0;width:100%%;height:100%%'>on</a>" % target)
    s.site.pages["/home"] = page("/home", link("/late-visit"))
    s.site.pages["/late-visit"] = page("/late-visit", link("/elsewhere"))
    window = first_start(s)
    showing(s, "/home")
    wait_until(lambda: visit_stored(s, "/home"), "the visit of /home to be stored")
    for path in ("/late-visit", "/elsewhere"):
        s.desktop.click_in(window, window.width // 2, window.height // 2)
        showing(s, path)
        wait_until(lambda: visit_stored(s, path), f"the visit of {path} to be stored")

    # Newest first: /elsewhere, then the visit made after the start, /late-visit.
    choose_tray_recent(s, window, "/late-visit", "Down")
    s.screenshot()


@journey("tray-recents-long-history", "a returning user with ten thousand visits opens the tray menu's Recents as the "
                                      "program starts: this start's visit, then the newest stored; the one chosen opens "
                                      "and is kept in front after quitting at once")
def _(s):
    first_start(s)
    showing(s, "/home")
    quit_cleanly(s, "ctrl+q")
    stored = {"historyEntries": earlier_visits(
        10000, lambda n: s.site.url(f"/earlier-{n}") if n < 4 else f"https://site{n % 97}.example/{n}", lambda n: f"/earlier-{n}")}
    with open(os.path.join(s.program.folder, "config", "Lumivast", "com.lumivast.streaming.history.plist"), "wb") as file:
        plistlib.dump(stored, file)

    s.program.start()
    window = showing(s, "/home")
    # The page tells of its visit once its script runs, which may be after its title shows; the
    # list holds it once it is stored.
    wait_until(lambda: visit_stored(s, "/home"), "this start's visit stored")
    # Newest first: /home, /earlier-0, /earlier-1, ...; the list opens on its first entry.
    choose_tray_recent(s, window, "/earlier-1", "Down", "Down")
    wait_until(lambda: page_drawn(s, window), "the page of /earlier-1 to be drawn")
    s.screenshot()
    quit_cleanly(s, "ctrl+q")
    history = s.program.history()
    check([entry["navigation"]["url"] for entry in history[:3]]
          == [s.site.url("/earlier-1"), s.site.url("/home"), s.site.url("/earlier-0")],
          f"the history after quitting starts {[entry['navigation']['url'] for entry in history[:3]]}")
    check(len(history) == 10001, f"the history holds {len(history)} visits, not 10001")


DRM_PAGE = page("/drm (asking)", """<p id="result">Asking for a protected player…</p>""", head="""<script>
    function report(outcome) {
        document.title = '/drm ' + outcome;
        document.getElementById('result').textContent = 'This film cannot play here: ' + outcome;
        fetch('/drm-report?' + encodeURIComponent(outcome));
    }
    onload = () => {
        if (!navigator.requestMediaKeySystemAccess)
            return report('no key systems at all');
        navigator.requestMediaKeySystemAccess('com.widevine.alpha', [{
            initDataTypes: ['cenc'],
            videoCapabilities: [{contentType: 'video/mp4; codecs="avc1.42E01E"'}],
        }]).then(() => report('granted'), error => report('refused: ' + error.name));
    };
</script>""")


@journey("drm-refused", "a site that asks for a DRM key system the web engine lacks is refused, shows its own "
                        "playback error, and the program runs on")
def _(s):
    s.site.pages["/drm"] = DRM_PAGE
    first_start(s, s.site.url("/drm"))
    wait_until(lambda: any(r.startswith("/drm-report?") for r in s.site.requests), "the page's report of its key system")
    outcome = next(r.split("?", 1)[1] for r in s.site.requests if r.startswith("/drm-report?"))
    check(outcome.startswith("refused: "), f"the page was told {outcome!r}, not refused")
    window = showing(s, "/drm " + outcome)

    wait_until(lambda: page_drawn(s, window), "the page's own error to be drawn")
    stays_running(s, "the program ended after the page was refused its key system")
    check(len(s.program.main_windows()) == 1, "the refused page closed or multiplied the window")
    s.screenshot()


def player_overlay(s, window):
    """The native player's overlay over a video in `window`: a window of its own, 480 x 78, kept
    up by the pointer moving over the video."""
    spots = [(window.x + window.width // 2, window.y + window.height // 3),
             (window.x + window.width // 2 + 7, window.y + window.height // 3 + 5)]

    def shown():
        s.desktop.move_pointer(*spots[0])
        spots.reverse()
        return next((w for w in s.program.windows() if (w.width, w.height) == (480, 78)
                     and window.x <= w.x < window.x + window.width and window.y <= w.y < window.y + window.height), None)

    return wait_until(shown, "the player's overlay over the video")


def between_overlay_controls(s, window):
    """The pixels of the overlay's upper row between its volume slider and its rewind button,
    where the video shows through; the overlay is brought up for them."""
    bar = player_overlay(s, window)
    return s.desktop.pixels(bar.x + 136, bar.y + 8, 30, 30)


def no_x_errors(s):
    output = s.program.output()
    for error in ("BadWindow", "BadDrawable", "BadMatch", "X Error"):
        check(error not in output, f"the display server reported {error}")


@journey("video-under-overlay", "a local video plays in a window of the display server under the player's overlay: "
                                "the picture moves between the overlay's controls, Space pauses it there, the "
                                "overlay's button plays it again and keys still reach the player")
def _(s):
    window = start_with_video(s)
    frames_advance(s, window)

    first = between_overlay_controls(s, window)
    wait_until(lambda: between_overlay_controls(s, window) != first, "the picture under the overlay to move")
    s.screenshot("playing")
    s.desktop.key(window, "space")
    frames_stand_still(s, window)
    wait_until(lambda: between_overlay_controls(s, window) == between_overlay_controls(s, window),
               "the picture under the overlay to stand still")
    s.screenshot("paused")

    # The overlay's own button, clicked: the overlay takes the click but not the keyboard.
    bar = player_overlay(s, window)
    s.desktop.click(bar.x + bar.width // 2, bar.y + 4 + 20)
    frames_advance(s, window)
    check(s.desktop.is_active(window), "the overlay took the keyboard from the main window")
    s.desktop.key(window, "space")
    frames_stand_still(s, window)
    no_x_errors(s)


@journey("video-window-changes", "a local video keeps playing under its overlay as its window is resized and made full "
                                 "screen; closing the window while it plays takes the overlay with it, without an "
                                 "error of the display server, and the program quits cleanly")
def _(s):
    window = start_with_video(s)
    frames_advance(s, window)

    s.desktop.tool("xdotool", "windowsize", str(window.id), "800", "600")
    window = wait_until(lambda: (lambda w: w if w and (w.width, w.height) == (800, 600) else None)(
        s.desktop.window(window.id)), "the window at 800 x 600")
    frames_advance(s, window)
    bar = player_overlay(s, window)
    check(bar.y + bar.height == window.y + window.height - 20, f"the overlay is not 20 px above the window's bottom: {bar}")
    s.screenshot("resized")

    s.desktop.key(window, "F11")
    window = wait_until(lambda: (lambda w: w if w and (w.width, w.height) == SCREEN else None)(s.desktop.window(window.id)),
                        "the window to fill the screen")
    frames_advance(s, window)
    player_overlay(s, window)
    s.screenshot("full-screen")
    s.desktop.key(window, "F11")
    window = wait_until(lambda: (lambda w: w if w and w.width < SCREEN[0] else None)(s.desktop.window(window.id)),
                        "the window back from full screen")
    frames_advance(s, window)
    no_x_errors(s)

    processes = s.program.processes()
    close(s, window)
    wait_until(lambda: not s.program.windows() or all((w.width, w.height) != (480, 78) for w in s.program.windows()),
               "the overlay to go with its window")
    no_x_errors(s)
    check(s.program.running, "the program ended when its window closed while a video played")
    s.program.terminate()
    check(s.program.wait_for_exit("the program to quit", processes=processes) == 0, "the program ended with an error")
    no_x_errors(s)


@journey("video-brightness", "the Filters panel's brightness reaches a local video drawn in a window of the display "
                             "server: the picture gets brighter")
def _(s):
    window = start_with_video(s)
    frames_advance(s, window)

    def lightness():
        """Of the black strip at the left of the test picture, which fills the window's width."""
        picture = s.desktop.pixels(window.x + 10, window.y + window.height // 2, 40, 40)
        return sum(picture) / len(picture)

    before = lightness()
    check(before < 20, f"the picture's black strip is not black: {before:.0f}")
    known = {w.id for w in s.program.windows()}
    panel = open_filters_panel(s, window, known)
    s.desktop.click_in(panel, *BRIGHTNESS_SLIDER_HIGH)
    wait_until(lambda: lightness() > before + 20, f"the picture to get brighter than {before:.0f}")
    s.screenshot()
    no_x_errors(s)


CHANNELS_MENU = (307, 10)  # the menu bar's "Channels" title
CHANNELS_MENU_ROW = (9, 11, 12, 22)  # in that menu: a square inside the first entry's icon (left, middle, side), the rows' pitch


@journey("channels-menu-lettermarks", "the menu bar's Channels menu shows each stored channel without a picture of its "
                                      "own by the lettermark of its name, and an entry opens its channel")
def _(s):
    window = returning_with_channels(s, ["/channel-a", "/channel-b", "/channel-c"])
    known = {w.id for w in s.program.windows()}
    s.desktop.activate(window)
    s.desktop.click_in(window, *CHANNELS_MENU)
    menu = settled(s, new_window(s, known, "the Channels menu"), "the Channels menu to stay in place")
    left, top, size, pitch = CHANNELS_MENU_ROW
    for row in range(3):
        icon = s.desktop.pixels(menu.x + left, menu.y + top + row * pitch - size // 2, size, size)
        values = [sum(icon[i:i + 3]) // 3 for i in range(0, len(icon), 3)]
        # Inside the grey tile: white letters, not a bare grey square.
        check(any(v > 200 for v in values) and any(60 < v < 120 for v in values),
              f"entry {row + 1} of the Channels menu shows no lettermark")
    s.screenshot("menu", menu)
    s.desktop.click_in(menu, menu.width // 2, top + pitch)
    loaded(s, "/channel-b")
    wait_until(lambda: (lambda w: w and w.title == "/channel-b")(s.desktop.window(window.id)), "the window to show /channel-b")
    s.screenshot()


def remove_history_database(folder):
    for suffix in ("", "-wal", "-shm"):
        with contextlib.suppress(FileNotFoundError):
            os.remove(os.path.join(folder, "com.lumivast.streaming.history.sqlite" + suffix))


def earlier_visits(count, address, title):
    """`count` visits of earlier starts as the history stores them, newest first: the newest an
    hour ago, then one a minute, the n-th of `address(n)` titled `title(n)`."""
    newest = time.time() - 978307200.0 - 3600  # seconds since 2001
    return [{"date": newest - 60.0 * n, "title": title(n), "navigation": {"type": "site", "url": address(n)}}
            for n in range(count)]


@journey("history-from-an-earlier-version", "a returning user whose settings hold a long history from an earlier "
                                            "version finds it in My Streaming; it moved to a database of its own")
def _(s):
    first_start(s)
    showing(s, "/home")
    # The page tells of its visit once its script runs, which may be after its title shows.
    wait_until(lambda: visit_stored(s, "/home"), "the first start's visit stored")
    quit_cleanly(s, "ctrl+q")
    # What an earlier version left: three thousand visits in the settings, the newest one a page
    # of the site.
    folder = os.path.join(s.program.folder, "config", "Lumivast")
    remove_history_database(folder)  # which no earlier version made
    path = os.path.join(folder, "com.lumivast.streaming.plist")
    with open(path, "rb") as stored:
        settings = plistlib.load(stored)
    settings["historyEntries"] = earlier_visits(
        3000, lambda n: s.site.url("/earlier") if n == 0 else f"https://site{n % 97}.example/{n}", lambda n: f"Episode {n}")
    with open(path, "wb") as stored:
        plistlib.dump(settings, stored)

    s.program.start()
    window = showing(s, "/home")
    wait_until(lambda: visit_stored(s, "/home") and s.program.history()[1].get("navigation", {}).get("url")
               == s.site.url("/earlier"), "this start's visit stored in front of the earlier history")
    s.desktop.key(window, "ctrl+l")
    selector = wait_until(lambda: channel_selector(s), "the channel selector")
    s.desktop.click_in(selector, *MY_STREAMING_TAB)
    wait_until(lambda: row_drawn(s, selector, RECENT_ROW[1] + RECENT_ROW[2]), "the earlier visit under this start's")
    s.screenshot("recents", selector)
    point_and_click(s, selector, RECENT_ROW[0], RECENT_ROW[1] + RECENT_ROW[2])
    showing(s, "/earlier")
    s.screenshot()
    quit_cleanly(s, "ctrl+q")
    check("historyEntries" not in s.program.settings(), "the settings still hold the history")
    check(len(s.program.history()) == 3001, f"the history holds {len(s.program.history())} visits, not 3001")


def channel_store_path(s):
    return os.path.join(s.program.folder, "data", "Lumivast", "Lumivast Streaming", "default.realm")


def storage_alerts(s):
    """The program's shown windows that tell of a store that cannot keep the user's work."""
    return [w for w in (s.desktop.window(wid) for wid in s.desktop.search("--name", "Channels and saved titles")) if w]


# Where the channel editor says why a Save is not stored yet: the orange text under its fields.
EDITOR_STORE_FAILURE = (230, 350, 360, 60)
STORE_FAILURE_ORANGE = (255, 159, 10)


@journey("save-channel-while-locked",
         "while another program holds the channel database locked, Save in the channel editor keeps the editor open "
         "with what was typed and says the channel is not saved yet, and the window says why; once the lock goes the "
         "channel is stored, the editor closes, and the channel is there after a new start")
def _(s):
    window = first_start(s)
    showing(s, "/home")
    before = stored_channels(s)
    holder = sqlite3.connect(channel_store_path(s), isolation_level=None)
    try:
        holder.execute("BEGIN EXCLUSIVE")
        selector = channel_typed_in_the_editor(s, window, before)
        s.desktop.click_in(selector, *EDITOR_SAVE_BUTTON)

        def says_not_saved():
            x, y, w, h = EDITOR_STORE_FAILURE
            pixels = s.desktop.pixels(selector.x + x, selector.y + y, w, h)
            return any(near(pixels[i:i + 3], STORE_FAILURE_ORANGE, 40) for i in range(0, len(pixels) - 2, 3))
        wait_until(says_not_saved, "the editor to say the channel is not saved yet")
        alert = wait_until(lambda: storage_alerts(s), "the window to say why the channel database cannot be written")[0]
        s.program.wait_for_output("Error storing channels and saved media: database is locked")
        check(channel_selector(s) is not None, "the selector closed while the channel was not stored")
        check(near(colour_at(s, selector, *EDITOR_SAVE_BUTTON), SAVE_BLUE, 60), "the editor closed while the channel was not stored")
        s.screenshot("locked")
        s.desktop.activate(alert)
        s.screenshot("alert")
        holder.execute("COMMIT")
    finally:
        holder.close()

    wait_until(lambda: stored_channels(s) == before + ["Osprey"], "the channel stored once the lock went")
    wait_until(lambda: not storage_alerts(s), "the window's message to go once the problem is over")
    selector = channel_selector(s)
    if selector:
        wait_until(lambda: not near(colour_at(s, selector, *EDITOR_SAVE_BUTTON), SAVE_BLUE), "the editor to close")
    s.screenshot("stored")
    quit_cleanly(s, "ctrl+q")
    s.program.start()
    # The stored selection is on the channel's host: the window starts on the channel.
    showing(s, "/osprey")
    check(stored_channels(s) == before + ["Osprey"], f"after a new start the channels are {stored_channels(s)}")


def unstored_changes_question(s):
    """The question a quit meets while changes to the channels are not stored."""
    return next((w for w in (s.desktop.window(wid) for wid in s.desktop.search("--name", "Changes Not Stored")) if w), None)


@contextlib.contextmanager
def read_only(*folders):
    """The folders made read-only (555), as a user's chmod would, until given back."""
    modes = [os.stat(folder).st_mode for folder in folders]
    for folder in folders:
        os.chmod(folder, 0o555)
    try:
        yield
    finally:
        for folder, mode in zip(folders, modes):
            os.chmod(folder, mode)


def read_only_profile(s):
    """The program started as an ordinary user with a visit stored; its main window, the channels
    stored so far, its data folders and its settings folder."""
    s.program.run_as_ordinary_user()
    window = first_start(s)
    showing(s, "/home")
    wait_until(lambda: visit_stored(s, "/home"), "the visit stored")
    data = [os.path.join(s.program.folder, "data", "Lumivast"), os.path.dirname(channel_store_path(s))]
    settings = [os.path.join(s.program.folder, "config", "Lumivast")]
    return window, stored_channels(s), data, settings


def add_channel_the_database_refuses(s, window, before, name):
    """Adds the channel `name` from the selector's add tile while the database cannot take it, and
    takes note of the window's message that says so."""
    selector = channel_typed_in_the_editor(s, window, before, name)
    s.desktop.click_in(selector, *EDITOR_SAVE_BUTTON)
    alert = wait_until(lambda: storage_alerts(s), "the window to say the channel database cannot be written")[0]
    s.screenshot("not-stored")
    s.desktop.key(alert, "Return")
    wait_until(lambda: not storage_alerts(s), "the message to go with its OK")


def side_files_in(folder):
    """The files of changes kept for a later start in `folder`."""
    return [name for name in os.listdir(folder) if ".unsaved" in name] if os.path.isdir(folder) else []


def state_folder(s):
    """Where the program keeps what its data folder cannot take."""
    return os.path.join(s.program.folder, "home", ".local", "state", "Lumivast", "Lumivast Streaming")


def has_the_channel_after_a_new_start(s, expected):
    s.program.start()
    only_main_window(s)
    # Changes kept for this start are stored as it reads the database.
    wait_until(lambda: stored_channels(s) == expected, f"the channels {expected} after a new start")
    wait_until(lambda: not side_files_in(os.path.dirname(channel_store_path(s))) and not side_files_in(state_folder(s)),
               "the side files to go once their changes are stored")
    s.screenshot()


@journey("channel-added-on-read-only-folders",
         "a channel added while the settings and data folders are read-only is kept in memory; Ctrl+Q says the change "
         "is not stored and offers to keep running, which Return chooses; once the folders can be written again the "
         "channel is stored, Ctrl+Q quits without asking, and the next start has the channel")
def _(s):
    window, before, data, settings = read_only_profile(s)
    with read_only(*data):
        add_channel_the_database_refuses(s, window, before, "Osprey")
        # The settings folder turns read-only only now: the settings' own message, which comes up
        # whenever they are written, would take the keys meant for the editor.
        with read_only(*settings):
            s.desktop.key(window, "ctrl+q")
            question = wait_until(lambda: unstored_changes_question(s), "Ctrl+Q to say the change is not stored")
            s.screenshot("question")
            check(s.program.running, "the program ended while it asked")
            s.desktop.key(question, "Return")
            wait_until(lambda: unstored_changes_question(s) is None, "Return to close the question")
            stays_running(s, "the program ended although the user chose to keep it running")
            check(stored_channels(s) == before, f"the read-only database holds {stored_channels(s)}")

    wait_until(lambda: stored_channels(s) == before + ["Osprey"], "the channel stored once the folders can be written")
    s.screenshot("stored")
    quit_cleanly(s, "ctrl+q")
    has_the_channel_after_a_new_start(s, before + ["Osprey"])


@journey("read-only-folders-sigterm",
         "a channel added while the data folders are read-only, then SIGTERM, which cannot ask: the program ends at "
         "once, keeping the change elsewhere, and once the folders can be written again the next start stores it")
def _(s):
    window, before, data, _ = read_only_profile(s)
    with read_only(*data):
        add_channel_the_database_refuses(s, window, before, "Osprey")
        processes = s.program.processes()
        s.program.terminate()
        check(s.program.wait_for_exit("SIGTERM to end the program", processes=processes) == 0,
              "the program ended badly at SIGTERM")
        check(unstored_changes_question(s) is None, "a question was left behind")
        check(stored_channels(s) == before, f"the read-only database holds {stored_channels(s)}")
        check(side_files_in(state_folder(s)), "nothing kept in the state folder")
    has_the_channel_after_a_new_start(s, before + ["Osprey"])


@journey("storage-message-gives-the-keyboard-back",
         "while another program holds the channel database locked, Return in the channel editor saves, and the window "
         "says in its dark look why the channel is not stored yet; the message's OK (Return) gives the keyboard back to "
         "the editor's address field, where typing goes on, and the channel is stored once the lock goes")
def _(s):
    window = first_start(s)
    showing(s, "/home")
    before = stored_channels(s)
    holder = sqlite3.connect(channel_store_path(s), isolation_level=None)
    try:
        holder.execute("BEGIN EXCLUSIVE")
        selector = channel_typed_in_the_editor(s, window, before)
        # Keys as the user presses them, to whichever window has the keyboard: none is activated for them.
        s.desktop.tool("xdotool", "key", "Return")
        alert = wait_until(lambda: storage_alerts(s), "the window to say why the channel database cannot be written")[0]
        # As a user's click on it, should the desktop not have given it the keyboard.
        s.desktop.activate(alert)
        alert = s.desktop.window(alert.id)
        pixels = s.desktop.pixels(alert.x, alert.y, alert.width, alert.height)
        brightness = sum(pixels) / max(1, len(pixels))
        s.screenshot("message", alert)
        check(brightness < 80, f"the message is light (mean brightness {brightness:.0f}) in the dark program")
        s.desktop.tool("xdotool", "key", "Return")
        wait_until(lambda: not storage_alerts(s), "OK to close the message")
        s.desktop.has_keyboard(selector)
        s.desktop.type("tv")
        wait_until(lambda: s.site.requested("/ospreytv"), "the keys typed after OK to reach the editor's address field")
        check(near(colour_at(s, selector, *EDITOR_SAVE_BUTTON), SAVE_BLUE, 60), "the editor closed while the channel was not stored")
        s.screenshot("typed-on")
        holder.execute("COMMIT")
    finally:
        holder.close()
    wait_until(lambda: stored_channels(s) == before + ["Osprey"], "the channel stored once the lock went")
    s.screenshot()


def narrowed_at_left_edge(s, window):
    """The main window made 500 wide at the screen's left edge, where a panel centred on it would
    reach past the screen; as the desktop shows it now."""
    s.desktop.tool("xdotool", "windowsize", "--sync", str(window.id), "500", "600")
    s.desktop.tool("xdotool", "windowmove", "--sync", str(window.id), "0", "80")
    return wait_until(lambda: (lambda w: w if w and w.width == 500 and w.x < 20 else None)(s.desktop.window(window.id)),
                      "the window to narrow at the screen's left edge")


def can_maximise(s, window):
    """Whether the window manager offers to maximise the window (a button in its title bar)."""
    return "MAXIMIZE" in s.desktop.tool("xprop", "-id", str(window.id), "_NET_WM_ALLOWED_ACTIONS", check=False)


@journey("whats-new-narrow", "What's New asked for from a narrow main window at the screen's edge opens on that window, "
                             "as a window of its own inside the screen, and leaves the program's other window behind")
def _(s):
    first = first_start(s)
    showing(s, "/home")
    known = {w.id for w in s.program.windows()}
    s.desktop.key(first, "ctrl+n")
    second = new_window(s, known, "the second main window")
    loaded(s, "/home", times=2)
    narrow = narrowed_at_left_edge(s, second)
    choose_from_application_menu(s, narrow, "Left", "Down")  # the last menu, Help; its second entry
    sheet = s.program.wait_for_window_titled("What's New")
    sheet = wait_until(lambda: on_screen(s, sheet), f"What's New at {outer_frame(s, sheet)} inside the work area {work_area(s)}")
    narrow = s.desktop.window(narrow.id)
    check(over(sheet, narrow), f"What's New opened at {sheet.geometry}, not over the narrow window at {narrow.geometry}")
    check(not can_maximise(s, sheet), "What's New can be maximised")
    order = stacking(s)
    check(first.id not in order or narrow.id not in order or order.index(first.id) < order.index(narrow.id),
          "the other main window came in front of the one What's New was asked from")
    s.screenshot()
    s.desktop.key(sheet, "Escape")
    wait_until(lambda: s.desktop.window(sheet.id) is None, "Escape to end What's New")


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


@journey("media-controls-popover", "the media controls open as a popover without a title bar or window buttons; a click "
                                   "outside closes them, so does their toolbar button (without opening them again), and "
                                   "Ctrl+P still puts the window in picture-in-picture while they have the keyboard")
def _(s):
    window, known = start_on_film_page(s)

    def open_controls():
        s.desktop.activate(window)
        s.desktop.click_in(window, *media_button(window))
        return settled(s, new_window(s, known, "the media controls"), "the media controls to stay in place")

    panel = open_controls()
    check(outer_frame(s, panel) == panel.geometry, f"the media controls have a frame: {outer_frame(s, panel)}")
    s.screenshot("open")
    s.desktop.click_in(window, window.width // 2, window.height - 30)
    wait_until(lambda: s.desktop.window(panel.id) is None, "a click outside to close the media controls")

    panel = open_controls()
    s.desktop.click_in(window, *media_button(window))
    wait_until(lambda: s.desktop.window(panel.id) is None, "the media button to close the media controls")
    stay(s, lambda: not new_windows(s, known), "the media button opened the media controls again")

    controls = open_controls()
    s.desktop.tool("xdotool", "key", "ctrl+p")
    # With a video, and both modes allowed, Ctrl+P offers the two, as the toolbar's button does.
    wait_until(lambda: [w for w in new_windows(s, known) if w.id != controls.id],
               "Ctrl+P in the media controls to offer the picture-in-picture modes")
    s.desktop.tool("xdotool", "key", "Down", "Down", "Return")  # "Browser Mode"
    wait_until(lambda: not s.program.main_windows() and pip_window(s),
               "Ctrl+P in the media controls to put the window in picture-in-picture")
    s.screenshot()


@journey("new-window-offset", "a new window (Ctrl+N) opens right of and below the one it was opened from, not on it; "
                              "a new tab (Ctrl+T) is titled New Tab before any page loads in it")
def _(s):
    first = first_start(s)
    showing(s, "/home")
    known = {w.id for w in s.program.windows()}
    s.desktop.key(first, "ctrl+n")
    second = new_window(s, known, "the new window")
    loaded(s, "/home", times=2)
    first, second = s.desktop.window(first.id), s.desktop.window(second.id)
    # A step or two (24 points each): the window manager may have moved the first by its title
    # bar from the frame the new one starts from.
    check(all(16 <= d <= 72 for d in (second.x - first.x, second.y - first.y)),
          f"the new window at {second.geometry} is not offset from the first at {first.geometry}")
    s.screenshot("windows")
    s.desktop.key(second, "ctrl+t")
    tab = s.program.wait_for_window_titled("New Tab")
    s.screenshot("new-tab")
    check(s.site.count("/home") == 2, "the new tab loaded a page")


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


def open_filter_sheet(s, selector):
    """The Discover page's filter sheet by its button, once it has settled over the grid."""
    def probe():
        # The sheet's "Release Year" heading: the grid behind can be as plain as the sheet's ground.
        x, y, width, height = FILTER_SHEET_HEADING
        return s.desktop.pixels(selector.x + x, selector.y + y, width, height)
    grid = probe()
    s.desktop.click_in(selector, *DISCOVER_FILTER_BUTTON)
    wait_until(lambda: probe() != grid, "the filter sheet")
    wait_until(lambda: (lambda first: first if probe() == first else None)(probe()), "the sheet to settle")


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


def enter_pip_with_video(s, window, known):
    """The toolbar's picture-in-picture button on a page with a video offers two modes: Browser Mode,
    the menu's last entry, shows the whole page."""
    s.desktop.activate(window)
    s.desktop.click_in(window, window.width - PIP_BUTTON_FROM_RIGHT[0], PIP_BUTTON_FROM_RIGHT[1])
    new_window(s, known, "the picture-in-picture modes")
    s.desktop.tool("xdotool", "key", "Up", "Return")
    wait_until(lambda: not s.program.main_windows() and pip_window(s), "the picture-in-picture window alone")
    return pip_window(s)


@journey("picture-in-picture-keeps-the-media-buttons", "with a video on the page, the toolbar's media button is there "
                                                      "again each time the window comes back from picture-in-picture")
def _(s):
    window, known = start_on_film_page(s)
    for trip in range(1, 5):
        pip = enter_pip_with_video(s, window, {w.id for w in s.program.windows()})
        s.desktop.key(pip, "ctrl+p")
        wait_until(lambda: s.program.main_windows() and not pip_window(s), f"the main window back after trip {trip}")
        window = showing(s, "Film")
        wait_until(lambda: media_button_shown(s, window), f"the toolbar's media button after trip {trip}")
    s.screenshot()


# A page that takes a double click as its cue for full screen, and says so.
DOUBLE_CLICK_PAGE = page("Film", "<video id='v' muted loop width='480' height='270' src='/film.webm'></video>", head="""<script>
document.addEventListener('dblclick', function () {
    fetch('/double-click');
    document.getElementById('v').requestFullscreen();
});
</script>""")


@journey("picture-in-picture-double-click", "a double click in the picture-in-picture window brings the page back to its "
                                            "main window; the page never sees it, so its video does not go full screen")
def _(s):
    s.site.files["/film.webm"] = ("video/webm", make_web_film(s.folder))
    s.site.pages["/home"] = DOUBLE_CLICK_PAGE
    window = first_start(s)
    showing(s, "Film")
    wait_until(lambda: media_button_shown(s, window), "the toolbar's media button")
    pip = enter_pip_with_video(s, window, {w.id for w in s.program.windows()})
    # Where the window settled, and once the page in it takes the pointer.
    time.sleep(1)
    pip = s.desktop.window(pip.id) or pip
    s.desktop.move_pointer(pip.x + pip.width // 2, pip.y + pip.height // 2)
    s.desktop.tool("xdotool", "click", "--repeat", "2", "--delay", "80", "1")
    wait_until(lambda: s.program.main_windows() and not pip_window(s), "the main window instead of the picture-in-picture one")
    window = showing(s, "Film")
    stays(lambda: not s.site.requested("/double-click"), "the page saw the double click")
    check(not [w for w in s.program.windows() if (w.width, w.height) == SCREEN],
          "a window went full screen")
    s.screenshot()


@journey("picture-in-picture-escape", "Escape in the picture-in-picture window brings the page back to its main window")
def _(s):
    window = first_start(s)
    showing(s, "/home")
    pip = enter_pip(s, window)
    s.desktop.key(pip, "Escape")
    wait_until(lambda: s.program.main_windows() and not pip_window(s), "the main window instead of the picture-in-picture one")
    showing(s, "/home")
    check(s.site.count("/home") == 1, "the page loaded again instead of coming back")
    s.screenshot()


@journey("picture-in-picture-huge-stored-frame", "a stored picture-in-picture frame of 10^12 x 10^12 opens the window "
                                                 "inside the work area, and its control bar on the screen")
def _(s):
    first_start(s)
    showing(s, "/home")
    quit_cleanly(s, "ctrl+q")
    path = os.path.join(s.program.folder, "config", "Lumivast", "com.lumivast.streaming.plist")
    with open(path, "rb") as stored:
        settings = plistlib.load(stored)
    settings.setdefault("preferences", {})["pipWindowFrame"] = "{{0, 0}, {1000000000000, 1000000000000}}"
    # The stored size counts only when the user asked for it to be remembered.
    settings["preferences"]["savePipResizing"] = True
    with open(path, "wb") as stored:
        plistlib.dump(settings, stored)

    s.program.start()
    window = showing(s, "/home")
    known = {w.id for w in s.program.windows()}
    s.desktop.activate(window)
    s.desktop.click_in(window, window.width - PIP_BUTTON_FROM_RIGHT[0], PIP_BUTTON_FROM_RIGHT[1])
    # As large as the screen: the steps that tell windows by their size would take it for a main window.
    pip = wait_until(lambda: s.desktop.window(window.id) is None and next(iter(new_windows(s, known)), None),
                     "the picture-in-picture window alone")
    known.add(pip.id)
    pip = wait_until(lambda: on_screen(s, pip), f"the picture-in-picture window inside {work_area(s)}")
    bar = bar_under_the_pointer(s, pip, known)
    wait_until(lambda: on_screen(s, bar), f"the control bar at {outer_frame(s, bar)} inside {work_area(s)}")
    s.screenshot()


@journey("channels-menu-first-session", "in the first session, a channel added in the channel selector is in the menu "
                                        "bar's Channels menu at once, and its entry opens it, though the user "
                                        "clicked that menu while it had no entries; a new window's menu has it too")
def _(s):
    window = first_start(s)
    showing(s, "/home")
    before = stored_channels(s)
    check(not before, f"a fresh profile has the channels {before}")
    # A new user looks in the menu before they have a channel: nothing opens.
    known = {w.id for w in s.program.windows()}
    s.desktop.activate(window)
    s.desktop.click_in(window, *CHANNELS_MENU)
    stays(lambda: not new_windows(s, known), "a Channels menu without entries opened")
    s.desktop.key(window, "Escape")
    selector = channel_typed_in_the_editor(s, window, before)
    s.desktop.click_in(selector, *EDITOR_SAVE_BUTTON)
    wait_until(lambda: stored_channels(s) == before + ["Osprey"], "the new channel stored last")
    s.desktop.key(selector, "Escape")
    wait_until(lambda: channel_selector(s) is None, "the selector to close")

    known = {w.id for w in s.program.windows()}
    s.desktop.activate(window)
    s.desktop.click_in(window, *CHANNELS_MENU)
    menu = settled(s, new_window(s, known, "the Channels menu"), "the Channels menu to stay in place")
    rows = round(menu.height / CHANNELS_MENU_ROW[3])
    check(rows >= len(before) + 1, f"the Channels menu has room for {rows} entries, not the {len(before) + 1} stored")
    s.screenshot("menu", menu)
    # The last entry: the channel just added.
    s.desktop.tool("xdotool", "key", "Up", "Return")
    loaded(s, "/osprey")
    wait_until(lambda: (lambda w: w and w.title == "/osprey")(s.desktop.window(window.id)), "the window to show /osprey")
    s.screenshot()

    s.desktop.key(window, "ctrl+n")
    second = wait_until(lambda: next((w for w in s.program.main_windows() if w.id != window.id), None),
                        "a second main window")
    known = {w.id for w in s.program.windows()}
    s.desktop.activate(second)
    s.desktop.click_in(second, *CHANNELS_MENU)
    menu = settled(s, new_window(s, known, "the second window's Channels menu"), "the Channels menu to stay in place")
    check(round(menu.height / CHANNELS_MENU_ROW[3]) >= 1, "the second window's Channels menu has no entry")
    s.screenshot("second-window-menu")
    s.desktop.key(second, "Escape")


@journey("restart-reopens-the-channel-left", "of two channels on one site, the one the user left (on a page reached "
                                             "from it) is the one the next start opens")
def _(s):
    link = "<a href='/channel-b-deep' style='position:fixed;left:0;top:0;width:100%;height:100%'>on</a>"
    s.site.pages["/channel-b"] = page("/channel-b", link)
    window = returning_with_channels(s, ["/channel-a", "/channel-b"])
    known = {w.id for w in s.program.windows()}
    s.desktop.activate(window)
    s.desktop.click_in(window, *CHANNELS_MENU)
    menu = settled(s, new_window(s, known, "the Channels menu"), "the Channels menu to stay in place")
    s.desktop.click_in(menu, menu.width // 2, CHANNELS_MENU_ROW[1] + CHANNELS_MENU_ROW[3])
    showing(s, "/channel-b")
    window = s.desktop.window(window.id) or window
    s.desktop.click_in(window, window.width // 2, window.height // 2)
    showing(s, "/channel-b-deep")
    quit_cleanly(s, "ctrl+q")
    check(s.program.selected_url() == s.site.url("/channel-b-deep"), f"the stored selection is {s.program.selected_url()}")

    before = s.site.count("/channel-a")
    s.program.start()
    showing(s, "/channel-b")
    stays(lambda: s.site.count("/channel-a") == before, "the other channel of the site opened")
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


def start_with_file(s, path):
    """A returning user's start with a local file on the command line; its main window."""
    first_start(s)
    showing(s, "/home")
    quit_cleanly(s, "ctrl+q")
    s.program.start(path)
    return s.program.wait_for_windows(1)[0]


@journey("video-plays-again-after-its-end", "a local video that ran to its end stands on its last picture; the "
                                            "overlay's Play starts it again from the beginning")
def _(s):
    path = make_video(s.folder, "short.mp4", seconds=4)
    window = start_with_file(s, path)
    frames_advance(s, window)
    frames_stand_still(s, window)
    s.screenshot("ended")
    bar = player_overlay(s, window)
    s.desktop.click(bar.x + bar.width // 2, bar.y + 4 + 20)
    frames_advance(s, window)
    s.screenshot()
    no_x_errors(s)


@journey("video-damaged-file-says-why", "a local video file that is cut short plays nothing: the player says so over "
                                        "its video, and the file is not what the window reopens")
def _(s):
    path = make_video(s.folder, "damaged.mp4", seconds=4)
    with open(path, "r+b") as damaged:
        damaged.truncate(os.path.getsize(path) // 2)
    window = start_with_file(s, path)

    def message_shown():
        """White text in the middle of the black player."""
        picture = s.desktop.pixels(window.x + window.width // 4, window.y + window.height // 4, window.width // 2,
                                   window.height // 3)
        return any(picture[i] > 200 and picture[i + 1] > 200 and picture[i + 2] > 200 for i in range(0, len(picture), 3))

    wait_until(message_shown, "the player's message")
    s.screenshot()
    quit_cleanly(s, "ctrl+q")
    check("damaged.mp4" not in str(s.program.settings().get("selectedNavigation", "")),
          "the file that did not play is what the window reopens")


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


def press(s, *names):
    """Keys pressed one after another where the keyboard is, as a user types them."""
    for name in names:
        s.desktop.tool("xdotool", "key", "--clearmodifiers", name)
        time.sleep(0.15)


def selector_tile_on_keys(s, selector, item):
    """From Ctrl+L's address bar to the item-th tile of the channels page by keys alone: Down into the
    tab bar, Down into the page, then Right along the tiles."""
    press(s, "Down", "Down", *(["Right"] * item))


@journey("keyboard-add-channel", "with the keyboard alone (Ctrl+L, arrows to the add tile, Return, the name, Tab, the "
                                 "address, Return) a channel is stored; after a restart the same keys open it")
def _(s):
    window = first_start(s)
    showing(s, "/home")
    before = stored_channels(s)
    s.desktop.key(window, "ctrl+l")
    selector = wait_until(lambda: channel_selector(s), "the channel selector")
    s.desktop.has_keyboard(selector)
    # The grid may still be filling when the selector opens.
    time.sleep(1)
    selector_tile_on_keys(s, selector, len(before))
    s.screenshot("add-tile", selector)
    press(s, "Return")
    wait_until(lambda: near(colour_at(s, selector, *EDITOR_SAVE_BUTTON), SAVE_BLUE, 60), "the channel editor from the add tile")
    # The name field has the keyboard: no click.
    s.desktop.type("Heron")
    press(s, "Tab")
    s.desktop.type(s.site.url("/heron"))
    wait_until(lambda: s.site.requested("/heron"), "the favicon lookup on the typed site")
    s.screenshot("editor", selector)
    press(s, "Return")
    wait_until(lambda: stored_channels(s) == before + ["Heron"], "the new channel stored last by Return")

    quit_cleanly(s, "ctrl+q")
    s.program.start()
    window = s.program.wait_for_windows(1)[0]
    s.desktop.key(window, "ctrl+l")
    selector = wait_until(lambda: channel_selector(s), "the channel selector after the restart")
    s.desktop.has_keyboard(selector)
    time.sleep(1)
    opened = s.site.count("/heron")
    selector_tile_on_keys(s, selector, len(before))
    s.screenshot("heron-tile", selector)
    press(s, "Return")
    wait_until(lambda: s.site.count("/heron") > opened, "Return on the new channel's tile to open its site")
    showing(s, "/heron")
    wait_until(lambda: channel_selector(s) is None, "the selector to close once the channel opens")


def add_channel_sheet(s):
    """The home page's add-channel sheet: the program's one 594 × 539 window."""
    return next((w for w in s.program.windows() if (w.width, w.height) == (594, 539)), None)


@journey("add-channel-sheet-escape", "on a new tab's home page the add tile's sheet closes with Escape, storing nothing, "
                                     "and the home page stays")
def _(s):
    window = returning_with_channels(s, ["/channel-a", "/channel-b"])
    s.desktop.key(window, "ctrl+t")
    tab = wait_until(lambda: next((w for w in s.program.main_windows() if w.id != window.id), None), "the new tab")
    wait_until(lambda: channel_selector(s), "the channel selector over the new tab")
    s.desktop.click_in(tab, 20, tab.height - 20)
    wait_until(lambda: channel_selector(s) is None, "the selector to close")
    tab = s.desktop.window(tab.id)
    before = stored_channels(s)
    # Two channels and the add tile.
    sheet = None

    def sheet_open():
        nonlocal sheet
        sheet = add_channel_sheet(s)
        if not sheet:
            s.desktop.click_in(tab, *home_page_tile(tab, 2, 3))
        return sheet
    wait_until(sheet_open, "the add-channel sheet from the home page's add tile")
    s.desktop.has_keyboard(sheet)
    s.screenshot("sheet")
    press(s, "Escape")
    wait_until(lambda: add_channel_sheet(s) is None, "Escape to close the add-channel sheet")
    check(stored_channels(s) == before, "closing the sheet stored a channel")
    wait_until(lambda: s.desktop.is_active(s.desktop.window(tab.id)), "the home page's window to have the keyboard again")
    check(s.desktop.window(tab.id) is not None, "the home page's window went with the sheet")
    s.screenshot()


# ---- a Wayland desktop and a small screen -------------------------------------------------------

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


@journey("picture-in-picture-drag", "a drag anywhere in the picture-in-picture window moves it (the window manager's "
                                    "move), its control bar comes back beside it, and its new frame is stored")
def _(s):
    window = first_start(s)
    showing(s, "/home")
    pip = enter_pip(s, window)
    pip = settled(s, pip, "the picture-in-picture window to stay in place")
    start = (pip.x + pip.width // 2, pip.y + pip.height // 2)
    s.desktop.move_pointer(*start)
    s.desktop.tool("xdotool", "mousedown", "1")
    for step in range(1, 11):
        s.desktop.tool("xdotool", "mousemove", str(start[0] + 20 * step), str(start[1] - 12 * step))
        time.sleep(0.05)  # a hand's pace
    s.desktop.tool("xdotool", "mouseup", "1")
    moved = wait_until(lambda: (lambda now: now if now and now.x > pip.x + 60 and now.y < pip.y - 30 else None)(
        s.desktop.window(pip.id)), "the picture-in-picture window to move with the drag")
    s.screenshot("dragged")
    # The bar may be back before this look (a loaded machine): it is no window to leave out.
    known = {w.id for w in s.program.windows() if w.height >= 80}
    bar = bar_under_the_pointer(s, moved, known | {pip.id})
    beside = lambda b: b if b and (b.y >= moved.y + moved.height or b.y + b.height <= moved.y) else None
    bar = wait_until(lambda: beside(s.desktop.window(bar.id)),
                     f"the bar at {bar.geometry} to lie beside the moved window at {moved.geometry}, not over it")
    # Stored a second after the move, in y-up coordinates: the window's left edge as it is now.
    def stored_x():
        found = re.match(r"\{\{(-?[\d.]+),", s.program.preference("pipWindowFrame") or "")
        return found and abs(float(found.group(1)) - moved.x) <= 2

    wait_until(stored_x, "the moved frame to be stored")
    s.screenshot()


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


# ---- the program's look ------------------------------------------------------------------------

def relative_luminance(rgb):
    def linear(channel):
        value = channel / 255
        return value / 12.92 if value <= 0.04045 else ((value + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(one, other):
    """The contrast of two colours as the accessibility guidelines (WCAG 2) define it: 1 to 21."""
    a, b = relative_luminance(one), relative_luminance(other)
    return (max(a, b) + 0.05) / (min(a, b) + 0.05)


def strongest_contrast(pixels, ground):
    return max(contrast(tuple(pixels[i:i + 3]), ground) for i in range(0, len(pixels) - 2, 3))


def mean_brightness(pixels):
    return sum(pixels) / max(1, len(pixels))


# A desktop theme with a light palette and another style, as KDE's settings give one to every
# program of the session that asks the desktop (what a light qt6ct scheme does too).
LIGHT_KDE_GLOBALS = """[Colors:Window]
BackgroundNormal=239,240,241
ForegroundNormal=35,38,41
[Colors:View]
BackgroundNormal=252,252,252
ForegroundNormal=35,38,41
[Colors:Button]
BackgroundNormal=239,240,241
ForegroundNormal=35,38,41
[Colors:Selection]
BackgroundNormal=61,174,233
ForegroundNormal=252,252,252
[KDE]
widgetStyle=Windows
"""


def light_desktop(s):
    s.program.env.update(XDG_CURRENT_DESKTOP="KDE", KDE_SESSION_VERSION="5", KDE_FULL_SESSION="true")
    with open(os.path.join(s.program.folder, "config", "kdeglobals"), "w") as settings:
        settings.write(LIGHT_KDE_GLOBALS)


def open_preferences(s, window=None):
    """Ctrl+, in `window` (else the main window showing /home): the Preferences window, its boxes drawn."""
    s.desktop.key(window or showing(s, "/home"), "ctrl+comma")
    preferences = s.program.wait_for_window_titled("Preferences")
    # Its boxes are drawn once its window is mapped; a picture only after that.
    wait_until(lambda: colour_count(s.desktop.pixels(preferences.x, preferences.y + 60, preferences.width, 200)) > 8,
               "the Preferences window's boxes")
    return preferences


@journey("preferences-boxes-stand-out", "in the Preferences window an unticked box's edge stands out from the window "
                                        "at 3:1 or more, so the user sees that there is a box to tick")
def _(s):
    first_start(s)
    preferences = open_preferences(s)
    s.screenshot("preferences", preferences)
    x, y = REMEMBER_PIP_SIZE_BOX
    check(not s.program.preference("savePipResizing"), "the box is ticked on a fresh profile")
    ground = colour_at(s, preferences, preferences.width - 8, y)
    box = s.desktop.pixels(preferences.x + x - 10, preferences.y + y - 10, 20, 20)
    edge = strongest_contrast(box, ground)
    check(edge >= 3, f"the unticked box stands out at only {edge:.2f}:1 from the window's {ground}")


@journey("light-desktop-stays-dark", "under a desktop theme with a light palette and style the program's menus, "
                                     "Preferences and boxes are as dark as its window: no light menu under the dark menu bar")
def _(s):
    light_desktop(s)
    window = first_start(s)
    showing(s, "/home")
    s.desktop.activate(window)
    main_ids = {w.id for w in s.program.main_windows()}
    s.desktop.click_in(window, *APPLICATION_MENU)
    menu = wait_until(lambda: next((w for w in s.program.windows() if w.id not in main_ids and w.width > 50), None),
                      "the application menu to open", timeout=15)
    wait_until(lambda: colour_count(s.desktop.pixels(menu.x, menu.y, menu.width, menu.height)) > 8, "the menu's entries")
    s.screenshot("menu")
    brightness = mean_brightness(s.desktop.pixels(menu.x, menu.y, menu.width, menu.height))
    check(brightness < 90, f"the menu under the dark menu bar is light (mean brightness {brightness:.0f})")
    s.desktop.tool("xdotool", "key", "Escape")
    wait_until(lambda: all(w.id in main_ids for w in s.program.windows()), "the menu to close")

    preferences = open_preferences(s)
    s.screenshot("preferences", preferences)
    brightness = mean_brightness(s.desktop.pixels(preferences.x, preferences.y, preferences.width, preferences.height))
    check(brightness < 90, f"the Preferences window is light (mean brightness {brightness:.0f})")
    x, y = REMEMBER_PIP_SIZE_BOX
    ground = colour_at(s, preferences, preferences.width - 8, y)
    edge = strongest_contrast(s.desktop.pixels(preferences.x + x - 10, preferences.y + y - 10, 20, 20), ground)
    check(edge >= 3, f"an unticked box stands out at only {edge:.2f}:1")


def blends(pixels, one, other, slack=24):
    """How many of the pixels lie between two colours, near neither: the width of a soft edge."""
    count = 0
    for i in range(0, len(pixels) - 2, 3):
        pixel = tuple(pixels[i:i + 3])
        if not near(pixel, one, slack) and not near(pixel, other, slack):
            count += 1
    return count


LOGO_BLUE = (31, 111, 235)


@journey("onboarding-logo-sharp", "at a screen scale of 2 the onboarding's first page draws the program's picture "
                                  "with a pixel of its own for each pixel of the screen: the play mark's edge is sharp")
def _(s):
    s.program.env["QT_SCALE_FACTOR"] = "2"
    s.program.start()
    # The onboarding window, 560 × 400 points: twice as many pixels of the screen.
    onboarding = wait_until(lambda: next((w for w in s.program.windows() if (w.width, w.height) == (1120, 800)), None),
                            "the onboarding window at a scale of 2")

    def logo():
        """The rows of the page's upper half that cross the picture's blue square, or nothing."""
        width, height = onboarding.width, onboarding.height // 2
        half = s.desktop.pixels(onboarding.x, onboarding.y, width, height)
        rows = [half[r * width * 3:(r + 1) * width * 3] for r in range(height)]
        crossing = [row for row in rows
                    if sum(1 for i in range(0, len(row) - 2, 3) if near(tuple(row[i:i + 3]), LOGO_BLUE, 30)) > 60]
        return crossing if len(crossing) > 100 else None
    rows = wait_until(logo, "the program's picture on the first page")
    s.screenshot("title-page", onboarding)
    # The play mark's widest row, the middle of the picture.
    white = lambda row: sum(1 for i in range(0, len(row) - 2, 3) if near(tuple(row[i:i + 3]), (255, 255, 255), 10))
    row = max(rows, key=white)
    blue = [i for i in range(0, len(row) - 2, 3) if near(tuple(row[i:i + 3]), LOGO_BLUE, 30)]
    soft = blends(row[blue[0]:blue[-1] + 3], LOGO_BLUE, (255, 255, 255))
    # Two edges of the mark on the row: a sharp one shades a pixel or two each, one stretched
    # from half as many pixels four or more.
    check(soft <= 4, f"the play mark's edges are blurred across {soft} pixels")


HISTORY_HEADER = (0, 100, 594, 48)  # the full history's first day header, across the selector


@journey("history-headers-in-english", "the full history's day headers are in the program's language whatever the "
                                        "desktop's: a German desktop shows the very header a British one does")
def _(s):
    s.program.env.pop("LC_ALL", None)
    s.program.env.pop("LC_TIME", None)

    def history_header(language):
        s.program.env["LANG"] = language
        s.program.start()
        window = showing(s, "/other")
        s.desktop.key(window, "ctrl+l")
        selector = wait_until(lambda: channel_selector(s), "the channel selector")
        s.desktop.click_in(selector, *MY_STREAMING_TAB)
        wait_until(lambda: row_drawn(s, selector, RECENT_ROW[1] + 2 * RECENT_ROW[2]), "\"See all...\" under the visits")
        point_and_click(s, selector, RECENT_ROW[0], RECENT_ROW[1] + 2 * RECENT_ROW[2])
        wait_until(lambda: row_drawn(s, selector, HISTORY_FIRST_ROW[1]), "the history's first visit")
        time.sleep(0.5)  # the history's entrance
        s.screenshot(f"history-{language.split('.')[0]}", selector)
        x, y, width, height = HISTORY_HEADER
        header = s.desktop.pixels(selector.x + x, selector.y + y, width, height)
        quit_cleanly(s, "ctrl+q")
        return header

    s.program.env["LANG"] = "en_GB.UTF-8"
    window = first_start(s)
    showing(s, "/home")
    s.desktop.key(window, "ctrl+l")
    s.desktop.has_keyboard(wait_until(lambda: channel_selector(s), "the channel selector"))
    s.desktop.type(s.site.url("/other"))
    s.desktop.tool("xdotool", "key", "Return")
    showing(s, "/other")
    wait_until(lambda: visit_stored(s, "/other"), "the visit of /other to be stored")
    quit_cleanly(s, "ctrl+q")

    british = history_header("en_GB.UTF-8")
    check(colour_count(british) > 8, "no header drawn")
    german = history_header("de_DE.UTF-8")
    check(german == british, "the day header under a German desktop differs from the British one's")


@journey("channel-tile-keys", "on a stored channel's tile in the channel selector F2 opens its editor; Delete deletes "
                              "the channel only in edit mode (Tab to Edit, Space), as the tile's badge does")
def _(s):
    window = returning_with_channels(s, ["/channel-a", "/channel-b", "/channel-c"])
    before = stored_channels(s)
    check(len(before) == 3, f"three channels stored: {before}")

    def open_selector():
        s.desktop.key(window, "ctrl+l")
        selector = wait_until(lambda: channel_selector(s), "the channel selector")
        s.desktop.has_keyboard(selector)
        time.sleep(1)  # the grid may still be filling
        return selector

    selector = open_selector()
    selector_tile_on_keys(s, selector, 0)
    press(s, "Delete")
    time.sleep(0.5)
    check(stored_channels(s) == before, "Delete outside edit mode deleted a channel")
    press(s, "Right", "F2")
    wait_until(lambda: near(colour_at(s, selector, *EDITOR_SAVE_BUTTON), SAVE_BLUE, 60), "F2 to open the channel's editor")
    s.screenshot("editor", selector)
    press(s, "Escape")
    wait_until(lambda: not near(colour_at(s, selector, *EDITOR_SAVE_BUTTON), SAVE_BLUE, 60), "Escape to leave the editor")
    press(s, "Escape")
    wait_until(lambda: channel_selector(s) is None, "Escape to close the selector")

    selector = open_selector()
    selector_tile_on_keys(s, selector, 0)
    # From the tiles, Tab goes to the tab bar and then to the Edit button under the page.
    press(s, "Tab", "Tab", "space", "shift+Tab", "shift+Tab")
    s.screenshot("edit-mode", selector)
    press(s, "Delete")
    wait_until(lambda: stored_channels(s) == before[1:], "Delete in edit mode to delete the first channel")
    s.screenshot("deleted", selector)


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


# ---- picture-in-picture on the desktop, the player's way back and its keys ----------------------

ALL_DESKTOPS = 0xFFFFFFFF


def store_preferences(s, values):
    """Writes preferences into the stored settings of a program that is not running."""
    check(not s.program.running, "the program still runs")
    path = os.path.join(s.program.folder, "config", "Lumivast", "com.lumivast.streaming.plist")
    with open(path, "rb") as stored:
        settings = plistlib.load(stored)
    settings.setdefault("preferences", {}).update(values)
    with open(path, "wb") as stored:
        plistlib.dump(settings, stored)


def desktop_of(s, window):
    """The desktop the window manager keeps the window on (ALL_DESKTOPS for every one); None when it says none."""
    found = re.search(r"=\s*(\d+)", s.desktop.tool("xprop", "-id", str(window.id), "_NET_WM_DESKTOP", check=False))
    return int(found.group(1)) if found else None


def switch_desktop(s, number):
    s.desktop.tool("xdotool", "set_desktop", str(number))
    wait_until(lambda: s.desktop.tool("xdotool", "get_desktop").strip() == str(number), f"desktop {number + 1} in front")


def back_from_pip_and_quit(s, pip):
    s.desktop.key(pip, "ctrl+p")
    wait_until(lambda: s.program.main_windows() and not pip_window(s), "a main window instead of the picture-in-picture one")
    quit_cleanly(s, "ctrl+q")


@journey("picture-in-picture-across-desktops", "the picture-in-picture window follows the user to another desktop; "
                                               "with \"windowSpaceSwitchingLocation\" off it stays on its own desktop")
def _(s):
    window = first_start(s)
    showing(s, "/home")
    pip = enter_pip(s, window)
    wait_until(lambda: desktop_of(s, pip) == ALL_DESKTOPS, "the picture-in-picture window on every desktop")
    switch_desktop(s, 1)
    stays(lambda: s.desktop.window(pip.id) is not None, "the picture-in-picture window stayed behind on desktop 1")
    s.screenshot("on-desktop-2")
    switch_desktop(s, 0)
    back_from_pip_and_quit(s, pip)

    store_preferences(s, {"windowSpaceSwitchingLocation": False})
    s.program.start()
    window = showing(s, "/home")
    pip = enter_pip(s, window)
    wait_until(lambda: desktop_of(s, pip) == 0, "the picture-in-picture window on desktop 1 only")
    switch_desktop(s, 1)
    wait_until(lambda: s.desktop.window(pip.id) is None, "the picture-in-picture window to stay on desktop 1")
    s.screenshot("desktop-2-without-it")
    switch_desktop(s, 0)
    wait_until(lambda: s.desktop.window(pip.id), "the picture-in-picture window on desktop 1 again")


@journey("picture-in-picture-size-remembered-only-when-asked", "a picture-in-picture window opens where the last one "
                                                               "was left; at its size only with \"Remember the "
                                                               "picture-in-picture size\" on, else at the default size")
def _(s):
    first_start(s)
    showing(s, "/home")
    quit_cleanly(s, "ctrl+q")
    # Stored y-up, as the window's frame is: 200 from the left, its bottom 300 above the screen's.
    left, bottom, width, height = 200, 300, 560, 315
    for remember in (False, True):
        store_preferences(s, {"pipWindowFrame": f"{{{{{left}, {bottom}}}, {{{width}, {height}}}}}",
                              "savePipResizing": remember})
        s.program.start()
        window = showing(s, "/home")
        pip = enter_pip(s, window)
        # Once the window is placed: it shows, then takes its frame.
        pip = wait_until(lambda: (lambda w: w if w and w.x == left and w.y + w.height == SCREEN[1] - bottom else None)(
            s.desktop.window(pip.id)), f"the picture-in-picture window where the last one was left ({'' if remember else 'not '}remembering its size)")
        s.screenshot("remembered" if remember else "default-size")
        if remember:
            check((pip.width, pip.height) == (width, height), f"the size {pip.width} x {pip.height} is not the one stored")
        else:
            x, y, area_width, area_height = work_area(s)
            check(pip.width <= area_width // 4 + 1 and pip.height <= area_height // 4 + 1,
                  f"the size {pip.width} x {pip.height} is not the default (a quarter of the screen at most)")
        back_from_pip_and_quit(s, pip)


def player_message_shown(s, window):
    """White text in the middle of the black player."""
    picture = s.desktop.pixels(window.x + window.width // 4, window.y + window.height // 4, window.width // 2,
                               window.height // 3)
    return any(picture[i] > 200 and picture[i + 1] > 200 and picture[i + 2] > 200 for i in range(0, len(picture), 3))


@journey("player-back-after-a-file-that-does-not-play", "after a file that cannot be played the player says so and is "
                                                        "titled by the file; Alt+Left brings back the page shown before, "
                                                        "without loading it again")
def _(s):
    window = first_start(s)
    showing(s, "/home")
    empty = os.path.join(s.folder, "empty.mp4")
    open(empty, "wb").close()
    open_file(s, window, empty)
    window = wait_until(lambda: next((w for w in s.program.main_windows() if w.title == "empty.mp4"), None),
                        "the window titled by the file")
    wait_until(lambda: player_message_shown(s, window), "the player's message")
    s.screenshot("does-not-play")
    s.desktop.key(window, "alt+Left")
    window = showing(s, "/home")
    wait_until(lambda: not player_message_shown(s, window), "the page instead of the player")
    check(s.site.count("/home") == 1, "the page loaded again instead of coming back")
    s.screenshot()


def ring_around(s, box):
    """Whether the focus ring (a blue) is drawn in the box of the screen: a line of pixels, not a speck."""
    pixels = s.desktop.pixels(*box)
    blue = sum(1 for i in range(0, len(pixels), 3)
               if pixels[i + 2] >= 150 and pixels[i + 2] - pixels[i] >= 90 and pixels[i + 2] >= pixels[i + 1] + 20)
    return blue >= 20


def make_video_without_blue(folder, name="life.mp4", seconds=30):
    """A moving picture in reds and greens: no part of it passes for the focus ring's blue."""
    path = os.path.join(folder, name)
    done = subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                           "life=s=640x360:r=25:mold=10:ratio=0.3:death_color=#602020:life_color=#30c030",
                           "-t", str(seconds), "-c:v", "mpeg4", "-q:v", "5", path],
                          capture_output=True, text=True, timeout=120)
    check(done.returncode == 0, f"ffmpeg made no video: {done.stderr}")
    return path


@journey("player-controls-by-keyboard", "Tab reaches the native player's play/pause button with the focus ring around it, "
                                        "and Space on it pauses the video and plays it again")
def _(s):
    clip = make_video_without_blue(s.folder)
    window = first_start(s)
    showing(s, "/home")
    open_file(s, window, clip)
    window = s.program.wait_for_windows(1)[0]
    frames_advance(s, window)
    x, y = player_play_pause(window)
    # The 40 x 40 button and the overlay's dark edge around it.
    button = (window.x + x - 22, window.y + y - 22, 44, 44)
    check(not ring_around(s, button), "a ring before any key")
    # The overlay's controls come one Tab after another; where the ring is, is what is seen.
    for _ in range(8):
        s.desktop.key(window, "Tab")
        with contextlib.suppress(JourneyFailure):
            wait_until(lambda: ring_around(s, button), "the ring around play/pause", timeout=5)
            break
    check(ring_around(s, button), "Tab never brought the ring to the play/pause button")
    s.screenshot("ring-on-play")
    s.desktop.key(window, "space")
    frames_stand_still(s, window)
    check(ring_around(s, button), "the ring left the button")
    s.desktop.key(window, "space")
    frames_advance(s, window)
    no_x_errors(s)


# In the Clear Data prompt (380 × 150 for a short site name): the button of the site shown, right of
# "All Sites".
CLEAR_CURRENT_SITE = (297, 106)


def clear_data_prompt(s, window):
    """Clear Data… from the application menu: its prompt, over the window (150 points high, at least
    380 wide)."""
    choose_from_application_menu(s, window, "Up", "Up", "Up")  # above "Hide" and "Quit": "Clear Data…"
    sheet = wait_until(lambda: next((w for w in s.program.windows() if w.height == 150 and w.width >= 380), None),
                       "the Clear Data sheet")
    check(over(sheet, window), f"the Clear Data sheet opened at {sheet.geometry}, not over the main window")
    return sheet


def data_cleared_sheet(s):
    return next((w for w in s.program.windows() if (w.width, w.height) == (400, 192)), None)


@journey("clear-data-one-site-on-an-address", "Clear Data… > the button of the site shown, on a site at 127.0.0.1, "
                                              "removes the cookie and the local storage it kept: the page comes back "
                                              "without them, while the same server under another name keeps its own")
def _(s):
    # The page's title says where it is and what it found stored; then it stores its sign-in.
    s.site.pages["/account"] = page("account", head=(
        "<script>document.title = location.hostname + (localStorage.getItem('member') ? ' member' : ' stranger');"
        "localStorage.setItem('member', 'yes');"
        "document.cookie = 'session=kept; max-age=31536000; path=/';</script>"))
    elsewhere = lambda path: s.site.url(path).replace("//127.0.0.1:", "//localhost:")
    first_start(s)
    showing(s, "/home")
    for title, address in (("localhost stranger", elsewhere), ("127.0.0.1 stranger", s.site.url),
                           ("127.0.0.1 member", s.site.url)):
        s.program.start_again(address("/account"))
        window = showing(s, title)
    check("session=kept" in s.site.cookies_of("/account")[-1], f"the cookie was not kept: {s.site.cookies_of('/account')}")

    sheet = clear_data_prompt(s, window)
    s.screenshot("prompt")
    s.desktop.click_in(sheet, *CLEAR_CURRENT_SITE)
    done = wait_until(lambda: data_cleared_sheet(s), "the sheet to say the data is cleared")
    s.screenshot("cleared")
    asked = s.site.count("/account")
    s.desktop.click_in(done, *CLEAR_DONE)
    wait_until(lambda: s.desktop.window(done.id) is None, "Done to end the sheet")
    # Done loads the page again: the site finds nothing of the user, and no cookie comes.
    showing(s, "127.0.0.1 stranger")
    check(s.site.count("/account") == asked + 1 and "session=kept" not in s.site.cookies_of("/account")[-1],
          f"the page came back with {s.site.cookies_of('/account')[asked:]}")
    s.screenshot("page-again")

    # The other name is another site: its data stayed.
    s.program.start_again(elsewhere("/account"))
    showing(s, "localhost member")
    check("session=kept" in s.site.cookies_of("/account")[-1], "the other site's cookie went too")
    s.screenshot()


@journey("clear-data-keys", "the Clear Data sheet takes the keys of a sheet: Escape is Cancel and clears nothing; "
                            "Return presses the site's own button, and on \"Data Cleared\" Return or Escape is Done, "
                            "which loads the page again")
def _(s):
    window = first_start(s)
    showing(s, "/home")
    asked = s.site.count("/home")
    sheet = clear_data_prompt(s, window)
    s.desktop.has_keyboard(sheet)
    press(s, "Escape")
    wait_until(lambda: s.desktop.window(sheet.id) is None, "Escape to close the Clear Data sheet")
    stays(lambda: data_cleared_sheet(s) is None and s.site.count("/home") == asked, "Escape cleared the data")

    for ending in ("Return", "Escape"):
        sheet = clear_data_prompt(s, showing(s, "/home"))
        s.desktop.has_keyboard(sheet)
        press(s, "Return")
        done = wait_until(lambda: data_cleared_sheet(s), "Return to clear the site's data")
        s.desktop.has_keyboard(done)
        s.screenshot(f"cleared-{ending.lower()}")
        press(s, ending)
        wait_until(lambda: s.desktop.window(done.id) is None, f"{ending} to end the sheet as Done")
        asked += 1
        loaded(s, "/home", times=asked)
    s.screenshot()


@journey("clear-data-long-site-name", "the Clear Data prompt shows the whole name of a site with a long host: the "
                                      "sheet grows to hold it on the site's button")
def _(s):
    host = "watch.a-rather-long-streaming-service-name.localhost"
    window = first_start(s)
    showing(s, "/home")
    s.program.start_again(s.site.url("/watch").replace("127.0.0.1", host))
    window = showing(s, "/watch")
    sheet = clear_data_prompt(s, window)
    s.screenshot("prompt", sheet)
    # The name alone takes some 330 points, with "All Sites" and Cancel beside it.
    check(sheet.width >= 500, f"the prompt is {sheet.width} points wide: the site's name is cut")
    press(s, "Escape")
    wait_until(lambda: s.desktop.window(sheet.id) is None, "Escape to close the Clear Data sheet")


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


def stored_title(s, path):
    """The title the program's stored history gives the site's `path`; None while it lists no visit of it."""
    try:
        entries = s.program.history()
    except (OSError, ValueError):
        return None  # not written yet, or caught halfway through a save
    for entry in entries if isinstance(entries, list) else []:
        if isinstance(entry, dict) and entry.get("navigation", {}).get("url") == s.site.url(path):
            return entry.get("title")
    return None


@journey("history-keeps-page-titles", "pages a site titles alike, and a page that names itself once it knows what it "
                                      "shows, are kept in the history by their titles, which My Streaming lists")
def _(s):
    s.site.pages["/first"] = page("The Channel")
    s.site.pages["/second"] = page("The Channel")
    s.site.pages["/late"] = page("Loading", head="<script>setTimeout(function () { document.title = 'The Film'; }, 500);</script>")
    window = first_start(s)
    showing(s, "/home")
    for path, title in (("/first", "The Channel"), ("/second", "The Channel"), ("/late", "The Film")):
        s.program.start_again(s.site.url(path))
        loaded(s, path)
        wait_until(lambda: stored_title(s, path) == title,
                   f"{path} to be kept titled {title!r} (it is {stored_title(s, path)!r})")
    window = showing(s, "The Film")
    s.desktop.key(window, "ctrl+l")
    selector = wait_until(lambda: channel_selector(s), "the channel selector")
    s.desktop.click_in(selector, *MY_STREAMING_TAB)
    wait_until(lambda: row_drawn(s, selector, RECENT_ROW[1] + 3 * RECENT_ROW[2]), "the visits under RECENT")
    s.screenshot("my-streaming", selector)


# ---- the roads into the channel editor ----------------------------------------------------------

# The selector's address bar: the add button at the right end of the bar.
ADDRESS_BAR_ADD_BUTTON = (560, 30)


def editor_shows(s, selector):
    return near(colour_at(s, selector, *EDITOR_SAVE_BUTTON), SAVE_BLUE, 60)


@journey("add-channel-from-the-address-bar", "over a page of a site the user has no channel for, the address bar's + "
                                             "opens the channel editor with that page's address; a name and Return store it")
def _(s):
    window = first_start(s)
    showing(s, "/home")
    before = stored_channel_addresses(s)
    selector = channel_selector_by_keys(s, window)
    s.screenshot("bar", selector)
    s.desktop.click_in(selector, *ADDRESS_BAR_ADD_BUTTON)
    wait_until(lambda: editor_shows(s, selector), "the channel editor from the address bar's +")
    s.screenshot("editor", selector)
    s.desktop.type("Home Site")
    press(s, "Return")
    wait_until(lambda: stored_channel_addresses(s) == before + [("Home Site", s.site.url("/home"))],
               f"the page's site stored as a channel (stored: {stored_channel_addresses(s)})")
    wait_until(lambda: not editor_shows(s, selector), "the editor to close")
    check(channel_selector(s) is not None, "the selector closed with the editor")


@journey("add-channel-from-a-suggestion", "a well-known site suggested under the typed text has a + that opens the channel "
                                          "editor filled with its name and address; Save stores it without opening it")
def _(s):
    window = first_start(s)
    showing(s, "/home")
    before = stored_channel_addresses(s)
    selector = channel_selector_by_keys(s, window)
    s.desktop.type("twi")
    time.sleep(1)
    s.screenshot("suggestions", selector)
    s.desktop.click_in(selector, *SUGGESTION_ADD_BUTTON)
    wait_until(lambda: editor_shows(s, selector), "the channel editor from the suggestion's +")
    s.screenshot("editor", selector)
    s.desktop.click_in(selector, *EDITOR_SAVE_BUTTON)
    wait_until(lambda: stored_channels(s) == [name for name, _ in before] + ["Twitch"],
               f"the suggested site stored as a channel (stored: {stored_channel_addresses(s)})")
    check(channel_selector(s) is not None, "the selector closed: the site was opened rather than added")


@journey("home-page-edit-channel", "on a new tab's home page, a channel tile's edit badge opens that channel's editor as a "
                                   "sheet; a new name and Save rename it there and in the store")
def _(s):
    window = returning_with_channels(s, ["/channel-a", "/channel-b", "/channel-c"])
    s.desktop.key(window, "ctrl+t")
    tab = wait_until(lambda: next((w for w in s.program.main_windows() if w.id != window.id), None), "the new tab")
    wait_until(lambda: channel_selector(s), "the channel selector over the new tab")
    s.desktop.click_in(tab, 20, tab.height - 20)
    wait_until(lambda: channel_selector(s) is None, "the selector to close")
    tab = s.desktop.window(tab.id)
    x, y = home_page_tile(tab, 1, 4)
    s.desktop.move_pointer(tab.x + x, tab.y + y)
    time.sleep(1)
    s.screenshot("badge", tab)
    s.desktop.click_in(tab, x + HOME_PAGE_EDIT_BADGE[0], y + HOME_PAGE_EDIT_BADGE[1])
    sheet = wait_until(lambda: add_channel_sheet(s), "the channel's editor sheet")
    wait_until(lambda: near(colour_at(s, sheet, *SHEET_SAVE_BUTTON), SAVE_BLUE, 60), "the editor's Save in the sheet")
    s.screenshot("editor", sheet)
    press(s, "ctrl+a")
    s.desktop.type("Zed")
    s.desktop.click_in(sheet, *SHEET_SAVE_BUTTON)
    wait_until(lambda: stored_channels(s) == ["channel-a", "Zed", "channel-c"], f"the channel renamed (stored: {stored_channels(s)})")
    wait_until(lambda: add_channel_sheet(s) is None, "the sheet to close")
    s.screenshot("renamed", s.desktop.window(tab.id))


# A home page tile's edit badge from the tile's middle; the editor sheet's Save.
HOME_PAGE_EDIT_BADGE = (19, -30)
SHEET_SAVE_BUTTON = (515, 498)


# The first suggestion row's add button, at the row's right end under the address bar.
SUGGESTION_ADD_BUTTON = (572, 77)


# Save's darker blue under the pointer; a point of the button's fill, left of its title.
SAVE_HOVERED_BLUE = (0, 71, 165)
EDITOR_SAVE_FILL = (EDITOR_SAVE_BUTTON[0] - 38, EDITOR_SAVE_BUTTON[1])


@journey("channel-editor-save-colours", "the channel editor's Save button is drawn in its own blue, and in a darker "
                                        "blue while the pointer is over it")
def _(s):
    window = first_start(s)
    showing(s, "/home")
    selector = channel_typed_in_the_editor(s, window, stored_channels(s))
    s.desktop.move_pointer(selector.x + 20, selector.y + selector.height - 20)
    wait_until(lambda: near(colour_at(s, selector, *EDITOR_SAVE_FILL), SAVE_BLUE, 6),
               f"Save in its blue {SAVE_BLUE} (it is {colour_at(s, selector, *EDITOR_SAVE_FILL)})")
    s.screenshot("save", selector)
    s.desktop.move_pointer(selector.x + EDITOR_SAVE_BUTTON[0], selector.y + EDITOR_SAVE_BUTTON[1])
    wait_until(lambda: near(colour_at(s, selector, *EDITOR_SAVE_FILL), SAVE_HOVERED_BLUE, 6),
               f"Save in its darker blue {SAVE_HOVERED_BLUE} under the pointer "
               f"(it is {colour_at(s, selector, *EDITOR_SAVE_FILL)})")
    s.screenshot("save-hovered", selector)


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
    stay(s, lambda: channel_selector(s) is not None, "the selector closed while the pointer rested on the list")
    s.screenshot("films-under-the-pointer", selector)
    s.desktop.type("rel")
    wait_until(lambda: catalogue_searches(s) >= 2, "the catalogue to be searched for the longer text")
    wait_until(lambda: row_drawn(s, selector, THIRD_FILM_ROW[1]), "the films under the pointer again")
    stay(s, lambda: channel_selector(s) is not None, "the selector closed while the pointer rested on the list", seconds=1)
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


def tile_letters(s, selector, item, total):
    """The bright points (the letters) of the picture of the item-th of `total` tiles of the channels
    page: a set of (x, y) in its 60-point icon square."""
    x, y = tile_centre(selector, item, total)
    side = 60
    data = s.desktop.pixels(selector.x + x - side // 2, selector.y + y - 45, side, side)
    return {((i // 3) % side, (i // 3) // side) for i in range(0, len(data), 3) if min(data[i:i + 3]) > 180}


def name_width(s, selector, item, total):
    """How wide the bright letters of the item-th of `total` tiles' name are, in points."""
    x, y = tile_centre(selector, item, total)
    width, height = TILE_SIZE[0], 30
    data = s.desktop.pixels(selector.x + x - width // 2, selector.y + y + 33, width, height)
    columns = [(i // 3) % width for i in range(0, len(data), 3) if min(data[i:i + 3]) > 150]
    return max(columns) - min(columns) + 1 if columns else 0


def channel_selector_by_keys(s, window):
    """Ctrl+L's channel selector with the keyboard in it, its grid given a moment to fill."""
    s.desktop.move_pointer(1, 1)
    s.desktop.key(window, "ctrl+l")
    selector = wait_until(lambda: channel_selector(s), "the channel selector")
    s.desktop.has_keyboard(selector)
    time.sleep(1)
    return selector


def store_named_channels(s, names):
    """Channels named `names`, each on a page of the local site, written into the program's channel
    store while it is not running."""
    database = os.path.join(s.program.folder, "data", "Lumivast", "Lumivast Streaming", "default.realm")
    check(os.path.exists(database), "the program made no channel store")
    with contextlib.closing(sqlite3.connect(database)) as store, store:
        for index, name in enumerate(names):
            store.execute('INSERT INTO "RealmChannel" ("id", "name", "index", "urlString", "iconImageData") '
                          'VALUES (?, ?, ?, ?, NULL)', (str(uuid.uuid4()).upper(), name, index, s.site.url(f"/named-{index}")))


@journey("renamed-channel-letter", "a channel added with its letter and renamed by keys (Ctrl+L, arrows to its tile, "
                                   "F2, Ctrl+A, the new name, Return) shows the letter of its new name on its tile, "
                                   "also after a restart")
def _(s):
    window = first_start(s)
    showing(s, "/home")
    before = stored_channels(s)
    item, total = len(before), len(before) + 2
    selector = channel_typed_in_the_editor(s, window, before, name="Kestrel")
    s.desktop.click_in(selector, *EDITOR_SAVE_BUTTON)
    wait_until(lambda: stored_channels(s) == before + ["Kestrel"], "Kestrel stored")
    wait_until(lambda: not near(colour_at(s, selector, *EDITOR_SAVE_BUTTON), SAVE_BLUE, 60), "the editor to close")
    s.desktop.move_pointer(1, 1)
    kestrel = wait_until(lambda: (lambda letters: letters if len(letters) > 40 else None)(tile_letters(s, selector, item, total)),
                         "a letter on Kestrel's tile")
    s.screenshot("kestrel", selector)
    press(s, "Escape")
    wait_until(lambda: channel_selector(s) is None, "Escape to close the selector")

    selector = channel_selector_by_keys(s, window)
    selector_tile_on_keys(s, selector, item)
    press(s, "F2")
    wait_until(lambda: near(colour_at(s, selector, *EDITOR_SAVE_BUTTON), SAVE_BLUE, 60), "F2 to open Kestrel's editor")
    press(s, "ctrl+a")
    s.desktop.type("Zed")
    press(s, "Return")
    wait_until(lambda: stored_channels(s) == before + ["Zed"], "the channel renamed Zed")
    wait_until(lambda: not near(colour_at(s, selector, *EDITOR_SAVE_BUTTON), SAVE_BLUE, 60), "the editor to close")
    s.desktop.move_pointer(1, 1)
    zed = wait_until(lambda: (lambda letters: letters if len(letters) > 40 and len(letters ^ kestrel) > 40 else None)(
        tile_letters(s, selector, item, total)), "another letter on the renamed tile (it still shows Kestrel's)")
    s.screenshot("zed", selector)

    quit_cleanly(s, "ctrl+q")
    s.program.start()
    window = s.program.wait_for_windows(1)[0]
    selector = channel_selector_by_keys(s, window)
    wait_until(lambda: len(tile_letters(s, selector, item, total) ^ zed) < 20,
               "the renamed tile's letter after the restart (it shows another)")
    s.screenshot("after-restart", selector)


@journey("channel-name-as-written", "a channel named like markup (\"<b>Bold</b> & x\") shows its name with the tags "
                                    "in the channel selector's grid, wider than a channel named \"Bold & x\"")
def _(s):
    first_start(s)
    showing(s, "/home")
    quit_cleanly(s, "ctrl+q")
    names = ["<b>Bold</b> & x", "Bold & x"]
    store_named_channels(s, names)
    s.program.start()
    window = s.program.wait_for_windows(1)[0]
    selector = channel_selector_by_keys(s, window)
    total = len(names) + 1
    plain = wait_until(lambda: name_width(s, selector, 1, total) or None, "the plain name under its tile")
    s.screenshot("grid", selector)
    markup = name_width(s, selector, 0, total)
    check(markup >= plain + 25, f"the markup name is {markup} points wide, the plain one {plain}: its tags are not shown")


@journey("channel-migration-at-a-locked-start",
         "a returning user's built-in Hulu channel, with the channel database held locked by another program while the "
         "program starts, points at the service's home page once the lock goes, the other channels kept, and still "
         "does after a new start")
def _(s):
    first_start(s)
    showing(s, "/home")
    quit_cleanly(s, "ctrl+q")
    path = channel_store_path(s)
    with contextlib.closing(sqlite3.connect(path, isolation_level=None)) as database:
        count = database.execute('SELECT count(*) FROM "RealmChannel"').fetchone()[0]
        for name, address in (("Osprey", s.site.url("/osprey")), ("Hulu", "lumivastStreaming://HULU_URL")):
            database.execute('INSERT INTO "RealmChannel" ("id", "name", "index", "urlString") VALUES (?, ?, ?, ?)',
                             (str(uuid.uuid4()).upper(), name, count, address))
            count += 1
    before = stored_channels(s)
    holder = sqlite3.connect(path, isolation_level=None)
    try:
        holder.execute("BEGIN EXCLUSIVE")
        s.program.start()
        window = showing(s, "/home")
        wait_until(lambda: storage_alerts(s), "the window to say the channel database cannot be read yet")
        s.screenshot("locked")
        holder.execute("COMMIT")
    finally:
        holder.close()
    home = f"https://{s.site.host}/"
    wait_until(lambda: ("Hulu", home) in stored_channel_addresses(s),
               f"the Hulu channel on {home} once the lock went (the channels are {stored_channel_addresses(s)})")
    check(stored_channels(s) == before, f"the channels {stored_channels(s)} are not {before}")
    check(("Osprey", s.site.url("/osprey")) in stored_channel_addresses(s), "the other channel changed")
    wait_until(lambda: not storage_alerts(s), "the window's message to go once the database is read")
    s.desktop.key(window, "ctrl+l")
    selector = wait_until(lambda: channel_selector(s), "the channel selector")
    s.screenshot("channels", selector)
    quit_cleanly(s, "ctrl+q")
    s.program.start()
    # It may start on the channel chosen last, whose home page the test site does not serve.
    only_main_window(s)
    check(("Hulu", home) in stored_channel_addresses(s), f"after a new start the channels are {stored_channel_addresses(s)}")
    check(stored_channels(s) == before, f"after a new start the channels are {stored_channels(s)}")
    s.screenshot()


def welcome_tour_from_the_menu(s, window):
    """Help > Welcome Tour from the menu bar: the tour's window, 560 x 400, in front of the main window."""
    choose_from_application_menu(s, window, "Left", "Down", "Down")  # Help, its third entry: Welcome Tour
    return wait_until(s.program.onboarding_window, "the welcome tour")


def status_item_off_from_the_menu(s, window):
    """The application menu's "Show Status Item" (after "Preferences…"), unticked: the icon leaves the tray."""
    choose_from_application_menu(s, window, "Down", "Down")
    wait_until(lambda: s.desktop.tray_icon() is None, "the tray to lose the program's icon")
    wait_until(lambda: s.program.preference("statusItemHidden") is True, "the hidden status item to be stored")


def shown_window(s, wid):
    """The window `wid` while it is on the screen (mapped), else None."""
    return next((w for w in s.program.windows() if w.id == wid), None)


@journey("tray-after-the-tour-and-the-last-window", "with the welcome tour closed by its title bar and the last main "
                                                   "window by Ctrl+W, the tray's Show brings a main window (the tour "
                                                   "may come with it), and so does a later start")
def _(s):
    first_start(s)
    window = showing(s, "/home")
    tour = welcome_tour_from_the_menu(s, window)
    close(s, tour)
    s.desktop.key(window, "ctrl+w")
    wait_until(lambda: not s.program.main_windows() and not s.program.onboarding_window(), "no window left")
    stays_running(s, "the program ended with its last window, its icon in the tray")
    choose_from_tray_menu(s, "Down")  # "Show Lumivast Streaming"
    window = showing(s, "/home")
    s.screenshot("shown-by-the-tray")
    # Back to no window at all, the tour included, and a later start.
    if s.program.onboarding_window():
        close(s, s.program.onboarding_window())
    s.desktop.key(window, "ctrl+w")
    wait_until(lambda: not s.program.windows(), "no window left")
    s.program.start_again()
    showing(s, "/home")
    s.screenshot()
    quit_cleanly(s, "tray")


@journey("last-window-with-the-status-item-off", "with the status item turned off during a session, the taskbar icon "
                                                 "hidden too, closing the last main window by Ctrl+W ends the program; "
                                                 "so does closing it by its title bar after a start with both off")
def _(s):
    first_start(s)
    window = showing(s, "/home")
    status_item_off_from_the_menu(s, window)
    preferences = open_preferences(s, window)
    preferences_box(s, preferences, 1)  # "Hide the taskbar icon"
    wait_until(lambda: s.program.preference("hideDockIcon") is True, "the hidden taskbar icon to be stored")
    s.desktop.key(preferences, "Escape")
    wait_until(lambda: s.desktop.window(preferences.id) is None, "the Preferences window to close")
    processes = s.program.processes()
    s.desktop.key(window, "ctrl+w")
    check(s.program.wait_for_exit("the program to end with its last window, no status item and no taskbar icon",
                                  processes=processes) == 0, "the program ended with an error")
    # A start with both already off, and the title bar's close this time.
    s.program.start()
    window = showing(s, "/home")
    check(s.desktop.tray_icon() is None, "the status item came back with a new start")
    s.screenshot()
    processes = s.program.processes()
    close(s, window)
    check(s.program.wait_for_exit("the program to end with its last window closed by its title bar",
                                  processes=processes) == 0, "the program ended with an error")


@journey("hide-with-preferences-open", "the tray's Hide with the Preferences window open hides it with the main "
                                       "window, and the tray then offers Show, which brings both back")
def _(s):
    first_start(s)
    window = showing(s, "/home")
    preferences = open_preferences(s, window)
    s.screenshot("before-hide")
    choose_from_tray_menu(s, "Down")  # " Hide Lumivast Streaming"
    wait_until(lambda: shown_window(s, preferences.id) is None and shown_window(s, window.id) is None,
               "the Preferences window and the main window to be hidden")
    stays(lambda: not s.program.windows(), "a window of the program is still on the screen after Hide")
    s.screenshot("hidden")
    choose_from_tray_menu(s, "Down")  # "Show Lumivast Streaming"
    wait_until(lambda: shown_window(s, window.id) and shown_window(s, preferences.id),
               "the main window and the Preferences window to come back")
    s.screenshot()


@journey("my-videos-once", "Ctrl+Shift+O pressed again while My Videos is open brings that one forward: no second "
                           "My Videos stacks on it")
def _(s):
    window = first_start(s)
    showing(s, "/home")
    s.desktop.key(window, "ctrl+shift+o")
    dialog = s.program.wait_for_window_titled("My Videos")
    s.desktop.has_keyboard(dialog)
    for _ in range(3):
        s.desktop.tool("xdotool", "key", "--clearmodifiers", "ctrl+shift+o")
        time.sleep(0.3)  # a user's pace; each press is a separate ask
    stays(lambda: [w.title for w in s.program.windows()].count("My Videos") == 1,
          "another My Videos opened over the first")
    s.screenshot()


@journey("hide-without-the-status-item", "with the status item turned off, the menu bar's Hide puts the window in "
                                         "the taskbar (minimised), where the user brings it back, and a later start "
                                         "brings it back too: the program never runs out of reach")
def _(s):
    first_start(s)
    window = showing(s, "/home")
    status_item_off_from_the_menu(s, window)
    choose_from_application_menu(s, window, "Up", "Up")  # "Hide Lumivast Streaming", above Quit
    wait_until(lambda: "Iconic" in s.desktop.tool("xprop", "-id", str(window.id), "WM_STATE", check=False),
               "the window to go to the taskbar, minimised")
    stays_running(s, "the program ended on Hide")
    s.screenshot("minimised")
    s.desktop.tool("xdotool", "windowactivate", str(window.id))  # the taskbar's entry
    wait_until(lambda: shown_window(s, window.id), "the window to come back from the taskbar")
    s.desktop.has_keyboard(window)
    s.desktop.key(window, "F10")  # the keyboard's road to the same entry this time
    wait_until(lambda: len(s.program.windows()) > len(s.program.main_windows()), "the menu to open")
    s.desktop.tool("xdotool", "key", "Up", "Up", "Return")
    wait_until(lambda: "Iconic" in s.desktop.tool("xprop", "-id", str(window.id), "WM_STATE", check=False),
               "the window to go to the taskbar again")
    s.program.start_again()
    wait_until(lambda: shown_window(s, window.id), "a later start to bring the window back")
    s.screenshot()


# The last row of a grid of 15 channels scrolled to its end: Ch 12, Ch 13, Ch 14 and the add tile.
LAST_ROW_Y = 395
ADD_TILE_AT_THE_END = (460, LAST_ROW_Y)


def channels_up_to(s, total):
    """Channels of the user's on pages of the local site, written after those stored (while the program is
    not running) until there are `total`."""
    database = channel_store_path(s)
    with contextlib.closing(sqlite3.connect(database)) as store, store:
        count = store.execute('SELECT count(*) FROM "RealmChannel"').fetchone()[0]
        for index in range(count, total):
            store.execute('INSERT INTO "RealmChannel" ("id", "name", "index", "urlString", "iconImageData") '
                          'VALUES (?, ?, ?, ?, NULL)', (str(uuid.uuid4()).upper(), f"Ch {index}", index, s.site.url(f"/ch-{index}")))


def grid_picture(s, selector):
    """The channels page's tiles as they show, between the tab bar and the toolbar."""
    return s.desktop.pixels(selector.x + 40, selector.y + TILES_TOP - 10, selector.width - 80, 380)


def wheel_down_the_grid(s, selector, notches=12):
    """The wheel turned over the grid; up for notches below 0."""
    for _ in range(abs(notches)):
        s.desktop.click_in(selector, selector.width // 2, TILES_TOP + 150, button=5 if notches > 0 else 4)
    time.sleep(0.5)


@journey("long-grid-scrolls-after-an-edit", "in a channel selector of 15 channels the wheel scrolls the grid to its add "
                                            "tile after the channel editor was left by Save, by Cancel (Escape), and "
                                            "after a tile was dragged to another place")
def _(s):
    first_start(s)
    showing(s, "/home")
    quit_cleanly(s, "ctrl+q")
    channels_up_to(s, 15)
    s.program.start()
    window = s.program.wait_for_windows(1)[0]
    selector = channel_selector_by_keys(s, window)
    s.screenshot("open", selector)

    def scrolls(after):
        s.desktop.move_pointer(selector.x + selector.width // 2, selector.y + TILES_TOP + 150)
        time.sleep(0.6)  # the tile under the pointer lit, and its action button shown
        before = grid_picture(s, selector)
        wheel_down_the_grid(s, selector)
        s.screenshot(after, selector)
        check(grid_picture(s, selector) != before, f"the wheel did not scroll the grid {after}")
        # Scrolled to its end: the add tile, last, stands where the user can click it.
        s.desktop.click_in(selector, *ADD_TILE_AT_THE_END)
        wait_until(lambda: near(colour_at(s, selector, *EDITOR_SAVE_BUTTON), SAVE_BLUE, 60),
                   f"the add tile, scrolled to, to open the editor {after}")
        press(s, "Escape")
        wait_until(lambda: not near(colour_at(s, selector, *EDITOR_SAVE_BUTTON), SAVE_BLUE, 60), "Escape to leave the editor")

    # The first channel's editor by keys, left by Save.
    selector_tile_on_keys(s, selector, 0)
    press(s, "F2")
    wait_until(lambda: near(colour_at(s, selector, *EDITOR_SAVE_BUTTON), SAVE_BLUE, 60), "F2 to open the first channel's editor")
    s.desktop.click_in(selector, *EDITOR_SAVE_BUTTON)
    wait_until(lambda: not near(colour_at(s, selector, *EDITOR_SAVE_BUTTON), SAVE_BLUE, 60), "Save to close the editor")
    time.sleep(0.5)
    scrolls("after-save")
    # That add tile's editor was left by Escape, its Cancel.
    scrolls("after-cancel")

    # Ch 1 dragged before Ch 0, in the first row.
    wheel_down_the_grid(s, selector, notches=-12)
    x, y = tile_centre(selector, 1, 16)
    s.desktop.move_pointer(selector.x + x, selector.y + y)
    s.desktop.tool("xdotool", "mousedown", "1")
    for step in range(1, 11):
        s.desktop.tool("xdotool", "mousemove", str(selector.x + x - 15 * step), str(selector.y + y))
        time.sleep(0.05)
    s.desktop.tool("xdotool", "mouseup", "1")
    wait_until(lambda: stored_channels(s)[:2] == ["Ch 1", "Ch 0"], "the drag to move Ch 1 before Ch 0")
    time.sleep(0.5)
    s.screenshot("dragged", selector)
    scrolls("after-drag")


def keep_window_on_top(s, window):
    """Ticks "Keep the window on top" in Preferences by keys and closes Preferences."""
    preferences = open_preferences(s, window)
    preferences_box(s, preferences, 2)  # "Keep the window on top"
    wait_until(lambda: s.program.preference("keepWindowOnTop") is True, "the ticked box to be stored")
    wait_until(lambda: kept_on_top(s, window), "the main window to be kept on top")
    s.desktop.key(preferences, "alt+F4")
    wait_until(lambda: s.desktop.window(preferences.id) is None, "the Preferences window to close")


# Where the one button of an alert is, from its bottom right corner.
ALERT_OK_FROM_BOTTOM_RIGHT = (50, 25)


@journey("alert-over-window-on-top",
         "with \"Keep the window on top\" set, a later start given a missing file, or an address the program does not "
         "open, shows \"Unable to open the selected URL\" in front of the main window with the keyboard; once Return or "
         "a click on OK closes it, the main window takes Ctrl+L")
def _(s):
    window = first_start(s)
    showing(s, "/home")
    keep_window_on_top(s, window)
    for number, (argument, dismissal) in enumerate((("/nonexistent.mp4", "Return"), ("ftp://files.example/film.mp4", "click")), 1):
        s.program.start_again(argument)
        alert = s.program.wait_for_window_titled("Error")
        wait_until(lambda: in_front_of(s, alert, window), f"the alert for {argument} in front of the window kept on top")
        stays(lambda: in_front_of(s, alert, window), f"the alert for {argument} went behind the window kept on top")
        wait_until(lambda: s.desktop.is_active(alert), f"the alert for {argument} to have the keyboard")
        s.screenshot(f"alert-{number}")
        # As the user does it, to whichever window has the keyboard: nothing is activated for them.
        if dismissal == "Return":
            s.desktop.tool("xdotool", "key", "Return")
        else:
            alert = s.desktop.window(alert.id)
            s.desktop.click(alert.x + alert.width - ALERT_OK_FROM_BOTTOM_RIGHT[0],
                            alert.y + alert.height - ALERT_OK_FROM_BOTTOM_RIGHT[1])
        wait_until(lambda: s.desktop.window(alert.id) is None, f"{dismissal} to close the alert for {argument}")
        s.desktop.tool("xdotool", "key", "--clearmodifiers", "ctrl+l")
        selector = wait_until(lambda: channel_selector(s), f"Ctrl+L after the alert for {argument} to open the channel selector")
        s.screenshot(f"after-alert-{number}", selector)
        s.desktop.tool("xdotool", "key", "Escape")
        wait_until(lambda: channel_selector(s) is None, "Escape to close the channel selector")
    check(len(s.program.main_windows()) == 1, "a later start opened another window")


@journey("locked-database-ending-signals",
         "a channel added while another program holds the channel database locked, then a signal that ends the program: "
         "SIGHUP (a closed terminal), SIGINT, or SIGTERM twice, the second while the quit still waits for the database; "
         "each ends the program with 0 and keeps the change aside, and the next start, the lock gone, stores it")
def _(s):
    window = first_start(s)
    showing(s, "/home")
    before = stored_channels(s)
    ways = (("hup", "Heron", (signal.SIGHUP,)), ("int", "Egret", (signal.SIGINT,)),
            ("term-twice", "Osprey", (signal.SIGTERM, signal.SIGTERM)))
    for way, name, signals in ways:
        holder = sqlite3.connect(channel_store_path(s), isolation_level=None)
        try:
            holder.execute("BEGIN EXCLUSIVE")
            channel_typed_in_the_editor(s, window, before, name)
            s.desktop.tool("xdotool", "key", "Return")
            alert = wait_until(lambda: storage_alerts(s), "the window to say the channel database cannot be written")[0]
            s.screenshot(f"not-stored-{way}")
            s.desktop.key(alert, "Return")
            wait_until(lambda: not storage_alerts(s), "the message to go with its OK")
            processes = s.program.processes()
            for number in signals:
                s.program.process.send_signal(number)
                time.sleep(0.5)
            check(s.program.wait_for_exit(f"{way} to end the program", processes=processes) == 0,
                  f"the program ended badly at {way}: {s.program.process.returncode}")
            kept = side_files_in(os.path.dirname(channel_store_path(s))) + side_files_in(state_folder(s))
            check(kept, f"nothing kept aside at {way}")
        finally:
            holder.close()
        check(stored_channels(s) == before, f"the database holds {stored_channels(s)} after {way}")
        before = before + [name]
        has_the_channel_after_a_new_start(s, before)
        # The new start shows the page chosen last, whichever it was.
        window = wait_until(lambda: next((w for w in s.program.main_windows() if w.title.startswith("/")), None),
                            "a page in the new start's window")


BAR_SPEED_BUTTON = (143, 22)  # in the control bar with a video: panic, play, skip back, then the speed button ("1x")


def film_in_picture_in_picture(s):
    """A first start on the film page gone into picture-in-picture in browser mode by the toolbar's button (with a
    video the button offers both modes), once the pointer over the window brought the control bar with the video's
    controls: that window, the bar, and the program's windows so far."""
    window, known = start_on_film_page(s)
    s.desktop.click_in(window, window.width - PIP_BUTTON_FROM_RIGHT[0], PIP_BUTTON_FROM_RIGHT[1])
    new_window(s, known, "the menu of the two picture-in-picture modes")
    # The open menu has the keyboard.
    s.desktop.tool("xdotool", "key", "Down", "Down", "Return")  # "Browser Mode", the second entry
    wait_until(lambda: not s.program.main_windows() and pip_window(s), "the picture-in-picture window alone")
    pip = pip_window(s)
    known = {w.id for w in s.program.windows()}
    bar = bar_under_the_pointer(s, pip, known)
    known.add(bar.id)
    return pip, bar, known


def speed_label(s, bar):
    return s.desktop.pixels(bar.x + BAR_SPEED_BUTTON[0] - 14, bar.y + BAR_SPEED_BUTTON[1] - 7, 28, 14)


@journey("picture-in-picture-speed-menu-by-mouse", "in picture-in-picture the control bar's speed button opens the speed "
                                                   "menu; a click on 1.5x makes the page's video play at 1.5, and the "
                                                   "button says 1.5x")
def _(s):
    pip, bar, known = film_in_picture_in_picture(s)
    s.screenshot("bar")
    normal = speed_label(s, bar)
    s.desktop.click_in(bar, *BAR_SPEED_BUTTON)
    menu = settled(s, new_window(s, known, "the speed menu"), "the speed menu to stay in place")
    s.screenshot("menu")
    # Down the menu to its fifth row, as a hand goes, then the click.
    s.desktop.move_pointer(menu.x + SPEED_MENU_ROW[0], menu.y + SPEED_MENU_ROW[1])
    s.desktop.move_pointer(menu.x + SPEED_MENU_ROW[0], menu.y + SPEED_MENU_ROW[1] + 2 * SPEED_MENU_ROW[2])
    s.desktop.click_in(menu, SPEED_MENU_ROW[0], SPEED_MENU_ROW[1] + 4 * SPEED_MENU_ROW[2])  # "1.5x"
    wait_until(lambda: "/video/rate?1.5" in s.site.requests, "the video to play at 1.5")
    # The bar, still there or brought back by the pointer over the window, says so.
    now = s.desktop.window(bar.id) or bar_under_the_pointer(s, pip, known)
    wait_until(lambda: speed_label(s, now) != normal, "the speed button to show 1.5x")
    s.screenshot("after", now)
    s.screenshot()


# The film page also tells the site when the page shows its video alone (the picture-in-picture
# theatre layout).
FILM_PAGE_TELLING_ITS_LAYOUT = FILM_PAGE.replace("</head>", """<script>
setInterval(function () {
    var alone = document.documentElement.classList.contains('lmv_PIP');
    if (alone !== window.toldAlone) {
        window.toldAlone = alone;
        fetch('/page/video-alone?' + alone);
    }
}, 200);
</script></head>""")


@journey("ctrl-p-without-the-mini-browser", "with \"Show the mini browser\" turned off in Preferences, Ctrl+P takes the "
                                            "page's video into picture-in-picture alone, as the toolbar's button does, "
                                            "not the whole page")
def _(s):
    s.site.files["/film.webm"] = ("video/webm", make_web_film(s.folder))
    s.site.pages["/home"] = FILM_PAGE_TELLING_ITS_LAYOUT
    first_start(s)
    window = showing(s, "Film")
    wait_until(lambda: media_button_shown(s, window), "the toolbar's media button")
    preferences = open_preferences(s, window)
    preferences_box(s, preferences, 7)  # "Show the mini browser"
    wait_until(lambda: s.program.preference("showMiniBrowser") is False, "the unticked box to be stored")
    s.desktop.key(preferences, "alt+F4")
    wait_until(lambda: s.desktop.window(preferences.id) is None, "the Preferences window to close")

    s.desktop.key(window, "ctrl+p")
    pip = wait_until(lambda: not s.program.main_windows() and pip_window(s), "the picture-in-picture window alone")
    wait_until(lambda: "/page/video-alone?true" in s.site.requests, "the page to show its video alone")
    check("pipState: on(browser)" not in s.program.output(), "Ctrl+P went into picture-in-picture with the whole page")
    s.screenshot("pip", pip)
    s.screenshot()


@journey("picture-in-picture-filters-panel", "in picture-in-picture the control bar's Filters panel is a tool panel "
                                             "with no title bar of the window manager's, so no maximise button; "
                                             "Escape in it closes the panel and leaves picture-in-picture on")
def _(s):
    pip, bar, known = picture_in_picture_with_its_bar(s)
    s.desktop.click_in(bar, *BAR_FILTERS_BUTTON)
    panel = settled(s, new_window(s, known, "the filters panel"), "the filters panel to stay in place")
    s.screenshot("panel")
    kinds = s.desktop.tool("xprop", "-id", str(panel.id), "_NET_WM_WINDOW_TYPE", check=False)
    check("_NET_WM_WINDOW_TYPE_UTILITY" in kinds, f"the filters panel is no tool panel: {kinds}")
    check(outer_frame(s, panel) == (panel.x, panel.y, panel.width, panel.height),
          f"the window manager puts a title bar, with its maximise button, around the filters panel: "
          f"{outer_frame(s, panel)} around {panel.geometry}")
    s.desktop.key(panel, "Escape")
    wait_until(lambda: s.desktop.window(panel.id) is None, "Escape to close the filters panel")
    stays(lambda: pip_window(s) is not None and not s.program.main_windows(),
          "Escape in the filters panel ended picture-in-picture")
    s.screenshot()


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


@journey("history-moved-before-a-quick-quit",
         "a returning user whose settings hold 100,000 visits from an earlier version quits as soon as the "
         "window shows: the history is in its own database and gone from the settings, so the next start moves nothing again")
def _(s):
    first_start(s)
    showing(s, "/home")
    quit_cleanly(s, "ctrl+q")
    folder = os.path.join(s.program.folder, "config", "Lumivast")
    remove_history_database(folder)  # which no earlier version made
    path = os.path.join(folder, "com.lumivast.streaming.plist")
    with open(path, "rb") as stored:
        settings = plistlib.load(stored)
    settings["historyEntries"] = earlier_visits(
        100000, lambda n: f"https://site{n % 97}.example/{n}", lambda n: f"Episode {n}")
    with open(path, "wb") as stored:
        plistlib.dump(settings, stored)

    s.program.start()
    wait_until(lambda: next(iter(s.program.main_windows()), None), "the main window")
    quit_cleanly(s, "sigterm")
    check("historyEntries" not in s.program.settings(), "the settings still hold the history after the quit")
    check(len(s.program.history()) >= 100000, f"the history's database holds {len(s.program.history())} visits")
def video_decoders_mapped(s):
    """The video decoder's files the program's process has loaded, by name: libVLC's plug-in and
    the codec library it brings (libVLC keeps a few plug-ins of other kinds loaded for good)."""
    with open(f"/proc/{s.program.pid}/maps") as maps:
        return sorted({os.path.basename(line.split()[-1]) for line in maps if "libavcodec" in line})


@journey("player-libraries-go-with-the-last-window", "a local video played in the only window: once the window is "
                                                     "closed, the program no longer holds the video decoder; a later "
                                                     "start with the video plays it again")
def _(s):
    window = start_with_video(s)
    clip = os.path.join(s.folder, "clip.mp4")
    frames_advance(s, window)
    check(video_decoders_mapped(s), "no video decoder loaded while the video played")
    close(s, window)
    wait_until(lambda: not s.program.main_windows(), "no main window")
    try:
        wait_until(lambda: not video_decoders_mapped(s), "the video decoder to be unloaded", timeout=20)
    except JourneyFailure:
        raise JourneyFailure(f"the video decoder stayed loaded once its window closed: {video_decoders_mapped(s)}")
    s.program.start_again(clip)
    window = s.program.wait_for_windows(1, "the later start to open a window with the video")[0]
    frames_advance(s, window)
    s.screenshot()
# ---- a hundred thousand stored favourite sites, imported at the first start ---------------------

# Known sites over and over (each one's address is looked up in the program's tables), forty pages
# of the local site between them, and scripts and files, which make no channel.
KNOWN_FAVOURITES = ["netflix", "youtube", "hbo", "hbomax", "hulu", "twitchtv", "amazonPrime", "disneyPlus", "showtime",
                    "peacock", "espn", "starz"]


def hundred_thousand_favourites(s):
    """The stored list, and the local site's addresses among it in their order."""
    pages = [s.site.url(f"/favourite-{n}") for n in range(40)]
    stored = []
    for n in range(100000):
        if n % 4 == 3:
            stored.append(f"javascript:alert({n})" if n % 8 == 3 else f"file:///tmp/{n}")
        elif n % 4 == 2:
            stored.append(pages[n // 4 % 40])
        else:
            stored.append(KNOWN_FAVOURITES[n % len(KNOWN_FAVOURITES)])
    return stored, pages


def the_flags_path():
    """Where the program asks for its published flags: the package's identifier and version."""
    info = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "LumivastStreamingAppKit", "resources",
                        "Info.plist")
    with open(info, "rb") as stored:
        bundle = plistlib.load(stored)
    return f"/appmessages/environment-{bundle['CFBundleIdentifier']}-{bundle['CFBundleShortVersionString']}.json"


def favourites_stored_before_the_first_start(s, favourites):
    folder = os.path.join(s.program.folder, "config", "Lumivast")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "com.lumivast.streaming.plist"), "wb") as stored:
        plistlib.dump({"favoriteSites": favourites}, stored, fmt=plistlib.FMT_XML)


def longest_stall_after(output, line):
    """The longest main-thread stall (ms) the start trace reported after the first `line` of the output."""
    after = output[output.index(line):] if line in output else ""
    stalls = re.findall(r"start-trace [0-9.]+ main thread stall \| ([0-9.]+)", after)
    return max((float(stall) for stall in stalls), default=0.0)


@journey("hundred-thousand-favourites", "a first start with 100,000 favourite sites stored: when the published flags "
                                         "come, the onboarding takes the favourites as channels while its window "
                                         "answers (no main-thread stall of half a second) and its keys leaf through "
                                         "its pages; the channels come in the user's order, and a SIGTERM ends the "
                                         "program with 0")
def _(s):
    favourites, pages = hundred_thousand_favourites(s)
    favourites_stored_before_the_first_start(s, favourites)
    flags = the_flags_path()
    # Production mode published: the onboarding takes the stored favourites as the channels.
    s.site.files[flags] = ("application/json", b'{"inProductionMode": true}')
    s.site.hold(flags)
    s.program.env["LUMIVAST_START_TRACE"] = "1"
    s.program.start()
    onboarding = wait_until(s.program.onboarding_window, "the onboarding window")
    s.site.release(flags)
    s.program.wait_for_output("[FeatureFlagsService] json")
    s.screenshot("importing", onboarding)
    local = lambda: [address for _, address in stored_channel_addresses(s) if address in pages]
    wait_until(lambda: local() == pages, "the local favourites stored as channels, in their order")
    # A timeout of the program's 5 ms probe still due when the import ended comes now.
    time.sleep(0.5)
    stall = longest_stall_after(s.program.output(), "[FeatureFlagsService] json")
    check(stall < 500, f"the main thread stalled {stall:.0f} ms while the favourites were imported")
    names = stored_channels(s)
    check("Netflix" in names and len(names) <= 100, f"the channels are not the favourites': {names}")
    window = get_started(s)
    s.desktop.key(window, "ctrl+l")
    selector = wait_until(lambda: channel_selector(s), "the channel selector with the imported channels")
    s.screenshot("channels", selector)
    quit_cleanly(s, "sigterm")
    check(s.program.settings().get("favoriteSites") != favourites, "the onboarding's favourites were never stored")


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


# ---- running ---------------------------------------------------------------------------------

def run(name, executable, artifacts, keep):
    checks, steps, desktop = JOURNEYS[name]
    print(f"journey {name}: {checks}", flush=True)
    started = time.monotonic()
    try:
        session = Session(executable, artifacts, name, **desktop)
    except JourneySkipped as reason:
        print(f"journey {name}: skipped: {reason}", flush=True)
        return None
    failed = True
    try:
        steps(session)
        failed = False
    except JourneySkipped as reason:
        print(f"journey {name}: skipped: {reason}", flush=True)
        failed = None
    except Exception:
        traceback.print_exc()
        with contextlib.suppress(Exception):
            session.screenshot("failed")
        if session.program.runs:
            print(f"---- the program's last output ({session.program.output_path}):")
            print(session.program.output()[-6000:])
    finally:
        session.close(keep=keep or bool(failed))
    if failed is None:
        return None
    print(f"journey {name}: {'FAILED' if failed else 'passed'} in {time.monotonic() - started:.1f} s", flush=True)
    return not failed


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", help="the built lumivast-streaming")
    parser.add_argument("--artifacts", default=os.path.join(tempfile.gettempdir(), "journey-artifacts"),
                        help="where the screenshots go")
    parser.add_argument("--list", action="store_true", help="print the journeys' names, one a line")
    parser.add_argument("--keep", action="store_true", help="keep each journey's folders (logs, settings)")
    parser.add_argument("names", nargs="*")
    arguments = parser.parse_args()
    if arguments.list:
        print("\n".join(JOURNEYS))
        return 0
    if not arguments.program:
        parser.error("--program is needed")
    unknown = [name for name in arguments.names if name not in JOURNEYS]
    if unknown:
        parser.error(f"no journey named {', '.join(unknown)}")
    names = arguments.names or list(JOURNEYS)
    results = [run(name, os.path.abspath(arguments.program), arguments.artifacts, arguments.keep) for name in names]
    passed = results.count(True)
    skipped = results.count(None)
    print(f"{passed} passed, {results.count(False)} failed, {skipped} skipped")
    if False in results:
        return 1
    # What ctest counts as skipped.
    return 77 if skipped == len(results) else 0


if __name__ == "__main__":
    sys.exit(main())
