"""Journeys of the channels: the channel selector's grid and its tiles, the channel editor and its
roads (the add tile, the address bar's +, a suggestion's +, the home page's badge), the home page's
channel strip, the channels suggested by a typed letter, and the menu bar's Channels menu."""

import contextlib
import os
import sqlite3
import time
import uuid

from harness import check, page, wait_until
from journeys_steps import (journey, first_start, showing, loaded, stays, quit_cleanly, channel_selector,
                            stored_channels, stored_channel_addresses, TILE_SIZE, TILES_TOP, EDITOR_SAVE_BUTTON,
                            SAVE_BLUE, tile_centre, colour_at, near, channel_typed_in_the_editor,
                            returning_with_channels, png, new_windows, new_window, settled, channel_store_path, press,
                            selector_tile_on_keys, channel_selector_by_keys)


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


# The home page's strip: its row of 86-point tiles 96 apart, centred in the window, below the menu
# bar, the search field's place and the edit button; a point well inside every tile's height.
HOME_PAGE_TILE_Y = 200


def home_page_tile(window, item, tiles):
    row = tiles * 86 + (tiles - 1) * 10
    return window.width // 2 - row // 2 + item * 96 + 43, HOME_PAGE_TILE_Y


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
