"""Journeys of the player: local videos in the native player (Open File, the command line, My Videos),
its overlay and keys, damaged files, the media controls of a page's video, the Filters panel, and a
page's protected player."""

import contextlib
import os
import re
import subprocess
import time

from harness import SCREEN, JourneyFailure, check, page, wait_until
from journeys_steps import (journey, SPEED_MENU_ROW, first_start, showing, close, stays, stays_running, pip_window,
                            quit_cleanly, open_file, choose_in_file_dialog, frames_advance, frames_stand_still, over,
                            make_video, start_with_video, new_windows, new_window, settled, start_on_film_page,
                            media_button, page_drawn, colour_count, outer_frame)


# Where things are in the windows the program draws, in points from the window's top-left corner.
MY_VIDEOS_ROW = (200, 64, 33)  # "My Videos": the list's first row (under its 46-point bar) and the rows' pitch
FILTERS_BUTTON_FROM_RIGHT = (65, 41)  # the toolbar's Filters button, left of it
TRANSPARENCY_SLIDER_LEFT = (130, 24)  # in the filters panel: the slider's low end
BRIGHTNESS_SLIDER_HIGH = (270, 50)  # and the brightness slider's high end
MEDIA_PLAY_BUTTON = (77, 99)  # in the media controls (320 × 132): the green play button
MEDIA_SPEED_BUTTON = (238, 99)  # and the speed button ("1x")


def player_play_pause(window):
    """Where the native player's play/pause button lies in a window it fills below the toolbar:
    in the middle of the upper row of its overlay, which keeps 20 px from the bottom edge and is
    78 px high."""
    return window.width // 2, window.height - 20 - 78 + 4 + 20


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


@journey("command-line-video", "a local video given on the command line plays in the native player, and the window "
                              "is titled by the file, not by the page behind it")
def _(s):
    window = start_with_video(s)
    frames_advance(s, window)
    wait_until(lambda: s.program.wait_for_windows(1)[0].title == "clip.mp4", "the window titled by the file")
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


# The film page tells the site what its video does: each start, each speed it takes, and the
# filter the full-screen element has. Its button (at a fixed place) asks for full screen.
PAGE_TOP = 64  # the main window's page starts this far down, below the menu bar and the toolbar
FULL_SCREEN_BUTTON = (700, 404)  # the film page's button, in the main window (the page starts PAGE_TOP down)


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
    stays(lambda: not new_windows(s, known), "the media button opened the media controls again")

    controls = open_controls()
    s.desktop.tool("xdotool", "key", "ctrl+p")
    # With a video, and both modes allowed, Ctrl+P offers the two, as the toolbar's button does.
    wait_until(lambda: [w for w in new_windows(s, known) if w.id != controls.id],
               "Ctrl+P in the media controls to offer the picture-in-picture modes")
    s.desktop.tool("xdotool", "key", "Down", "Down", "Return")  # "Browser Mode"
    wait_until(lambda: not s.program.main_windows() and pip_window(s),
               "Ctrl+P in the media controls to put the window in picture-in-picture")
    s.screenshot()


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
