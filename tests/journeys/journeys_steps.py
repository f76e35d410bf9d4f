"""Steps a user takes that journeys of several areas share, and @journey, which makes a function a row
of the table (journeys.py lists the rows by name; each area's module holds its rows and the steps
only they take)."""

import contextlib
import json
import os
import re
import sqlite3
import struct
import subprocess
import time
import uuid
import zlib

from harness import SCREEN, JourneyFailure, check, page, wait_until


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


# Where things are in the windows the program draws, in points from the window's top-left corner.
ONBOARDING_FORWARD = (532, 200)  # the onboarding window's forward arrow (560 × 400, at the right edge's middle)
GET_STARTED = (280, 361)       # its button on the last page (centred at the bottom)
APPLICATION_MENU = (60, 10)    # the menu bar's first title, "Lumivast Streaming"
PIP_BUTTON_FROM_RIGHT = (27, 41)  # the toolbar's last button
MEDIA_BUTTON_FROM_MIDDLE = (156, 41)  # the toolbar's media button, right of the address field, once a page has a video
SPEED_MENU_ROW = (40, 11, 22)  # the speed menu: its first row ("0.5x") and the rows' pitch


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


def start_with_video(s):
    """A returning user's start with a local video on the command line; its main window."""
    clip = make_video(s.folder)
    first_start(s)
    showing(s, "/home")
    quit_cleanly(s, "ctrl+q")
    s.program.start(clip)
    return s.program.wait_for_windows(1)[0]


def channel_selector(s):
    """The channel selector: the program's one 594 × 610 window."""
    return next((w for w in s.program.windows() if (w.width, w.height) == (594, 610)), None)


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


def page_drawn(s, window):
    """Whether the site's page is drawn in the window: its pages are dark blue, and the window's
    grey shows until the page is drawn."""
    red, green, blue = s.desktop.pixels(window.x + window.width // 2, window.y + window.height // 2, 1, 1)
    return blue > red + 20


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


def window_states(s, window):
    """The EWMH states of a window (_NET_WM_STATE_ABOVE, ...), as the window manager keeps them."""
    return set(re.findall(r"_NET_WM_STATE_\w+", s.desktop.tool("xprop", "-id", str(window.id), "_NET_WM_STATE", check=False)))


def preferences_box(s, preferences, number):
    """Ticks or unticks the Preferences window's box `number` (1 is the first) with the keyboard:
    the window opens with the first box focused; Tab to the box, then Space."""
    s.desktop.activate(preferences)
    s.desktop.tool("xdotool", "key", "--clearmodifiers", *(["Tab"] * (number - 1)), "space")


def menu_open(s):
    """Whether a menu of the program is open (a pop-up window besides its main windows)."""
    return len(s.program.windows()) > len(s.program.main_windows())


# The main window's toolbar while it shows a page: Back at its left end, the address field in the
# middle and the more-actions button (three dots) right of it, in points from the window's corner
# (the last two from its middle).
BACK_BUTTON = (20, 41)


# The Discover page's " Filter" button, at the right of the selector's toolbar; in the filter sheet,
# the release year's first field.
DISCOVER_FILTER_BUTTON = (296, 575)
FILTER_SHEET_HEADING = (60, 138, 120, 18)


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


def channel_store_path(s):
    return os.path.join(s.program.folder, "data", "Lumivast", "Lumivast Streaming", "default.realm")


def narrowed_at_left_edge(s, window):
    """The main window made 500 wide at the screen's left edge, where a panel centred on it would
    reach past the screen; as the desktop shows it now."""
    s.desktop.tool("xdotool", "windowsize", "--sync", str(window.id), "500", "600")
    s.desktop.tool("xdotool", "windowmove", "--sync", str(window.id), "0", "80")
    return wait_until(lambda: (lambda w: w if w and w.width == 500 and w.x < 20 else None)(s.desktop.window(window.id)),
                      "the window to narrow at the screen's left edge")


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


def press(s, *names):
    """Keys pressed one after another where the keyboard is, as a user types them."""
    for name in names:
        s.desktop.tool("xdotool", "key", "--clearmodifiers", name)
        time.sleep(0.15)


def selector_tile_on_keys(s, selector, item):
    """From Ctrl+L's address bar to the item-th tile of the channels page by keys alone: Down from the
    field goes into the page, on its first tile; the second Down stays there while the page has one row
    (the section bar above the page is Tab's stop after the page, not Down's); then Right along the tiles."""
    press(s, "Down", "Down", *(["Right"] * item))


def open_preferences(s, window=None):
    """Ctrl+, in `window` (else the main window showing /home): the Preferences window, its boxes drawn."""
    s.desktop.key(window or showing(s, "/home"), "ctrl+comma")
    preferences = s.program.wait_for_window_titled("Preferences")
    # Its boxes are drawn once its window is mapped; a picture only after that.
    wait_until(lambda: colour_count(s.desktop.pixels(preferences.x, preferences.y + 60, preferences.width, 200)) > 8,
               "the Preferences window's boxes")
    return preferences


def channel_selector_by_keys(s, window):
    """Ctrl+L's channel selector with the keyboard in it, its grid given a moment to fill."""
    s.desktop.move_pointer(1, 1)
    s.desktop.key(window, "ctrl+l")
    selector = wait_until(lambda: channel_selector(s), "the channel selector")
    s.desktop.has_keyboard(selector)
    time.sleep(1)
    return selector


BAR_SPEED_BUTTON = (143, 22)  # in the control bar with a video: panic, play, skip back, then the speed button ("1x")
