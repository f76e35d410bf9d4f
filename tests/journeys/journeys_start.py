"""Journeys of the start and the windows: first and returning starts, the onboarding, the tray and the
status item, later starts, new windows and pop-ups, the menu bar, Preferences, What's New, alerts,
and the program's look."""

import json
import os
import re
import time
import urllib.parse

from harness import check, page, process_tree, wait_until
from journeys_steps import (journey, APPLICATION_MENU, get_started, first_start, showing, loaded,
                            choose_from_application_menu, choose_from_tray_menu, close, close_the_only_window, stays,
                            stays_running, quit_cleanly, over, channel_selector, colour_at, near, new_window, settled,
                            page_drawn, colour_count, point_and_click, window_states, preferences_box, menu_open,
                            work_area, outer_frame, on_screen, narrowed_at_left_edge, open_preferences)


# Where things are in the windows the program draws, in points from the window's top-left corner.
REMEMBER_PIP_SIZE_BOX = (34, 188)  # in the Preferences window: the box "Remember the picture-in-picture size"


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
    # Show also opens a main window behind the onboarding. The window manager gives the keyboard
    # to a window as it maps, so a key sent to the onboarding then would go to the new window.
    settled(s, s.program.wait_for_windows(1)[0], "the main window Show opens")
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
