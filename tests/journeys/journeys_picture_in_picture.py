"""Journeys of picture-in-picture: going in and back by the toolbar, keys and clicks, the control
bar and its Filters panel and speed menu, and the window on the desktop (its place, its size, a
drag, another desktop)."""

import os
import plistlib
import re
import subprocess
import time

from harness import SCREEN, check, page, wait_until
from journeys_steps import (journey, PIP_BUTTON_FROM_RIGHT, SPEED_MENU_ROW, first_start, showing, close, stays,
                            enter_pip, pip_window, quit_cleanly, new_windows, new_window, settled, make_web_film,
                            FILM_PAGE, start_on_film_page, media_button_shown, preferences_box, work_area, outer_frame,
                            on_screen, bar_under_the_pointer, open_preferences, BAR_SPEED_BUTTON)


# Where things are in the windows the program draws, in points from the window's top-left corner.
BAR_FILTERS_BUTTON = (99, 22)  # in the control bar without a video: panic, play, Filters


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


@journey("secondary-windows-on-screen", "on a 1440 x 900 screen the picture-in-picture window opens inside the work "
                                        "area, decorations and all, and so does its Filters panel")
def _(s):
    pip, bar, known = picture_in_picture_with_its_bar(s)
    wait_until(lambda: on_screen(s, pip), f"the picture-in-picture window inside {work_area(s)}")
    s.desktop.click_in(bar, *BAR_FILTERS_BUTTON)
    panel = settled(s, new_window(s, known, "the filters panel"), "the filters panel to stay in place")
    wait_until(lambda: on_screen(s, panel), f"the filters panel at {outer_frame(s, panel)} inside {work_area(s)}")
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
