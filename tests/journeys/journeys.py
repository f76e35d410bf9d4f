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
import os
import subprocess
import sys
import tempfile
import time
import traceback

# Nothing is written into the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import JourneyFailure, Session, check, page, process_tree, wait_until  # noqa: E402

JOURNEYS = {}


def journey(name, checks):
    def register(steps):
        JOURNEYS[name] = (checks, steps)
        return steps
    return register


# ---- steps a user takes ----------------------------------------------------------------------

# Where things are in the windows the program draws, in points from the window's top-left corner.
GET_STARTED = (280, 286)       # the onboarding window's button (560 × 340, button centred at the bottom)
MY_VIDEOS_ROW = (200, 64, 33)  # "My Videos": the list's first row (under its 46-point bar) and the rows' pitch
APPLICATION_MENU = (60, 10)    # the menu bar's first title, "Lumivast Streaming"
PIP_BUTTON_FROM_RIGHT = (27, 41)  # the toolbar's last button


def get_started(s):
    """The onboarding window is shown alone; its button opens the main window."""
    onboarding = wait_until(s.program.onboarding_window, "the onboarding window")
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
    wait_until(lambda: len(s.program.windows()) > len(s.program.main_windows()) + tray_icons(s), "the menu to open",
               timeout=15)
    s.desktop.tool("xdotool", "key", *keys, "Return")


def tray_icons(s):
    # The tray's icon is a window of the program too.
    return sum(1 for w in s.program.windows() if w.height <= 32 and w.y < 32)


def choose_from_tray_menu(s, *keys):
    """Clicks the program's icon in the tray and picks an entry of its menu with the keyboard."""
    icon = wait_until(s.desktop.tray_icon, "the program's icon in the tray")
    before = len(s.program.windows())
    s.desktop.click(*icon)
    wait_until(lambda: len(s.program.windows()) > before, "the tray menu to open", timeout=15)
    s.desktop.tool("xdotool", "key", *keys, "Return")


def close(s, window):
    """The window manager's close (Alt+F4)."""
    s.desktop.key(window, "alt+F4")
    wait_until(lambda: s.desktop.window(window.id) is None, f"{window} to close")


def close_the_only_window(s):
    """From a first start, the main window on the default site closed again: no window left."""
    window = first_start(s)
    showing(s, "/home")
    close(s, window)
    wait_until(lambda: not s.program.main_windows(), "no main window")


def stays_running(s, failure, seconds=3):
    """A negative: the program is still there a while later."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        check(s.program.running, failure)
        time.sleep(0.2)


def enter_pip(s, window):
    s.desktop.activate(window)
    s.desktop.click_in(window, window.width - PIP_BUTTON_FROM_RIGHT[0], PIP_BUTTON_FROM_RIGHT[1])
    wait_until(lambda: not s.program.main_windows() and pip_window(s), "the picture-in-picture window alone")
    return pip_window(s)


def pip_window(s):
    return next((w for w in s.program.windows() if w.width < 600 and w.height > 100 and w.y > 32
                 and (w.width, w.height) != (560, 340)), None)


def quit_cleanly(s, way):
    """Quits the running program one of the ways a user can and checks it ends well."""
    window = s.program.main_windows()[0] if s.program.main_windows() else None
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


def frames_advance(s, window):
    """The middle of the window shows a picture that is not black and changes."""
    x, y = window.x + window.width // 4, window.y + window.height // 4
    width, height = window.width // 2, window.height // 2

    def picture():
        return s.desktop.pixels(x, y, width, height)

    first = wait_until(lambda: (lambda p: p if max(p) > 64 else None)(picture()), "a picture in the player")
    wait_until(lambda: picture() != first, "the picture to change")


def over(window, host):
    """Whether `window`'s middle lies on `host`."""
    middle = (window.x + window.width // 2, window.y + window.height // 2)
    return host.x <= middle[0] < host.x + host.width and host.y <= middle[1] < host.y + host.height


def make_video(folder, name="clip.mp4", seconds=30):
    path = os.path.join(folder, name)
    done = subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                           f"testsrc=duration={seconds}:size=640x360:rate=25", "-c:v", "mpeg4", "-q:v", "5", path],
                          capture_output=True, text=True, timeout=120)
    check(done.returncode == 0, f"ffmpeg made no video: {done.stderr}")
    return path


# ---- the table -------------------------------------------------------------------------------

@journey("first-start", "a fresh profile shows the onboarding alone; Get Started opens the main window on the default site")
def _(s):
    s.program.start()
    wait_until(s.program.onboarding_window, "the onboarding window")
    s.screenshot("onboarding")
    check(not s.program.main_windows(), "a main window opened with the onboarding")
    check(not s.site.requested("/home"), "the default site loaded before Get Started")
    get_started(s)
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


@journey("returning-starts", "every way of quitting keeps the last selection and the window frame, to the pixel, over 5 restarts")
def _(s):
    window = first_start(s)
    showing(s, "/home")
    # Somewhere the default would not put it.
    s.desktop.tool("xdotool", "windowsize", "--sync", str(window.id), "900", "560")
    s.desktop.tool("xdotool", "windowmove", "--sync", str(window.id), "200", "150")
    frame = wait_until(lambda: (lambda w: w.geometry if w and w.geometry[2:] == (900, 560) else None)(
        s.desktop.window(window.id)), "the window to take its new frame")
    ways = ["ctrl+q", "menu", "tray", "sigterm", "last window, tray hidden"]
    for number, way in enumerate(ways, 1):
        chosen = f"/chosen-{number}"
        s.program.start_again(s.site.url(chosen))
        showing(s, chosen)
        quit_cleanly(s, way)
        check(s.program.selected_url() == s.site.url(chosen), f"after quitting by {way}, the selection stored is "
              f"{s.program.selected_url()}")
        before = s.site.count(chosen)
        s.program.start()
        window = showing(s, chosen)
        check(s.site.count(chosen) == before + 1, f"the start after quitting by {way} did not load {chosen}")
        check(window.geometry == frame, f"after quitting by {way} the window came back at {window.geometry}, not {frame}")
    s.screenshot()


@journey("tray-keeps-the-program", "closing the last window leaves the program in the tray; its Show brings a main window back")
def _(s):
    close_the_only_window(s)
    stays_running(s, "the program ended with its last window")
    check(s.desktop.tray_icon(), "the tray lost the program's icon")
    choose_from_tray_menu(s, "Down")  # the menu's first entry: "Show Lumivast Streaming"
    showing(s, "/home")
    s.screenshot()
    quit_cleanly(s, "tray")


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


@journey("open-file-plays", "File > Open File… (Ctrl+O) plays a local video in the native player: its frames advance")
def _(s):
    clip = make_video(s.folder)
    window = first_start(s)
    showing(s, "/home")
    open_file(s, window, clip)
    frames_advance(s, s.program.main_windows()[0])
    s.screenshot()


@journey("command-line-video", "a local video given on the command line plays in the native player")
def _(s):
    clip = make_video(s.folder)
    first_start(s)
    showing(s, "/home")
    quit_cleanly(s, "ctrl+q")
    s.program.start(clip)
    window = s.program.wait_for_windows(1)[0]
    frames_advance(s, window)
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
    s.site.pages["/opener"] = page("/opener", """
        <a href="/popup-link" target="_blank"
           style="position:fixed;left:0;top:0;width:50%;height:100%;background:#353">a link</a>
        <div onclick="window.open('/popup-script')"
             style="position:fixed;right:0;top:0;width:50%;height:100%;background:#335">a script</div>""")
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


def my_videos_row(dialog, row):
    x, first, pitch = MY_VIDEOS_ROW
    return x, first + row * pitch


def my_videos_row_pixels(s, dialog, row):
    """The picture of a row of the My Videos list: one colour when the row is empty."""
    _, middle = my_videos_row(dialog, row)
    return s.desktop.pixels(dialog.x, dialog.y + middle - 14, dialog.width, 28)


def my_videos_row_changes(s, dialog, row, before):
    """Waits until a row shows something else than `before`, and something."""
    wait_until(lambda: (lambda now: now != before and len(set(now[i:i + 3] for i in range(0, len(now), 3))) > 1)(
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
    frames_advance(s, s.program.main_windows()[0])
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
                        "a typed address and Return load it and close the selector; a click on the dimmed window closes it")
def _(s):
    window = first_start(s)
    showing(s, "/home")
    s.desktop.key(window, "ctrl+l")
    selector = wait_until(lambda: channel_selector(s), "the channel selector")
    check(over(selector, window), f"the selector opened at {selector.geometry}, not over the main window at {window.geometry}")
    s.screenshot("open")
    # The pointer rests off the list, whose rows it would highlight.
    s.desktop.tool("xdotool", "mousemove", "--sync", "1", "1")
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
    wait_until(lambda: channel_selector(s), "the channel selector")
    s.desktop.type(s.site.url("/other"))
    s.desktop.tool("xdotool", "key", "Return")
    showing(s, "/other")
    wait_until(lambda: channel_selector(s) is None, "the selector to close after Return")

    s.desktop.key(window, "ctrl+l")
    selector = wait_until(lambda: channel_selector(s), "the channel selector")
    s.desktop.click_in(selector, *MY_STREAMING_TAB)
    time.sleep(0.6)
    s.screenshot("page")
    # The two visits, newest first, then "See all...".
    point_and_click(s, selector, RECENT_ROW[0], RECENT_ROW[1] + 2 * RECENT_ROW[2])
    time.sleep(0.6)
    s.screenshot("history")
    check(channel_selector(s) is not None, "\"See all...\" closed the selector instead of showing the history")
    # Today's second visit: the first page.
    point_and_click(s, selector, HISTORY_FIRST_ROW[0], HISTORY_FIRST_ROW[1] + RECENT_ROW[2])
    wait_until(lambda: channel_selector(s) is None, "the selector to close after a visit was opened")
    showing(s, "/home")
    s.screenshot()


def point_and_click(s, window, dx, dy):
    """As a hand does: the pointer comes to rest over the target, then clicks."""
    s.desktop.tool("xdotool", "mousemove", "--sync", str(window.x + dx), str(window.y + dy))
    time.sleep(0.3)
    s.desktop.click_in(window, dx, dy)


# ---- running ---------------------------------------------------------------------------------

def run(name, executable, artifacts, keep):
    checks, steps = JOURNEYS[name]
    print(f"journey {name}: {checks}", flush=True)
    started = time.monotonic()
    session = Session(executable, artifacts, name)
    failed = True
    try:
        steps(session)
        failed = False
    except Exception:
        traceback.print_exc()
        with contextlib.suppress(Exception):
            session.screenshot("failed")
        if session.program.runs:
            print(f"---- the program's last output ({session.program.output_path}):")
            print(session.program.output()[-6000:])
    finally:
        session.close(keep=keep or failed)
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
    passed = sum(results)
    print(f"{passed} passed, {len(results) - passed} failed")
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
