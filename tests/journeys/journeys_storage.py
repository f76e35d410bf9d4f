"""Journeys of what the program keeps: sites' cookies and storage and Clear Data, the history (My
Streaming, the tray's Recents, its database and an earlier version's), the channel database locked
by another program or on read-only folders, and favourite sites imported at a first start."""

import contextlib
import os
import plistlib
import re
import signal
import sqlite3
import time
import uuid

from harness import check, page, wait_until
from journeys_steps import (journey, get_started, first_start, showing, loaded, choose_from_application_menu, stays,
                            stays_running, quit_cleanly, over, channel_selector, stored_channels,
                            stored_channel_addresses, EDITOR_SAVE_BUTTON, SAVE_BLUE, colour_at, near,
                            channel_typed_in_the_editor, page_drawn, row_drawn, colour_count, point_and_click,
                            channel_store_path, press)


def only_main_window(s):
    windows = s.program.wait_for_windows(1)
    return windows[0]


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


def visit_stored(s, path):
    """Whether the program's stored history lists the site's `path`."""
    try:
        entries = s.program.history()
    except (OSError, ValueError):
        return False  # not written yet, or caught halfway through a save
    entries = entries if isinstance(entries, list) else []
    return any(isinstance(entry, dict) and entry.get("navigation", {}).get("url") == s.site.url(path) for entry in entries)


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
