#!/usr/bin/env python3
"""The journeys: what a user does with the real program, and what they would notice.

Each row of the table is a function decorated with @journey(name, what it checks) in the module of
its area (journeys_start.py, journeys_channels.py, ... ; see README.md), and its name has a place in
TABLE below, the order in which they are listed and run. It gets a fresh Session (see harness.py)
and drives the program with the steps of journeys_steps.py and its own module's; a failed check
raises. Run one or more by name, or all:

    tests/journeys/journeys.py --program build/Lumivast_Streaming/lumivast-streaming [name ...]
    tests/journeys/journeys.py --list
"""

import argparse
import contextlib
import importlib
import os
import sys
import tempfile
import time
import traceback

# Nothing is written into the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import journeys_steps  # noqa: E402
from harness import JourneySkipped, Session  # noqa: E402

# Each area's module puts its rows into the table as it is read.
AREAS = ["journeys_start", "journeys_channels", "journeys_address_bar", "journeys_picture_in_picture",
         "journeys_player", "journeys_discovery", "journeys_storage", "journeys_desktops"]
for area in AREAS:
    importlib.import_module(area)

# Every row by name, in the order they are listed (and so made tests) and run.
TABLE = [
    "first-start",
    "first-start-with-url",
    "returning-starts",
    "returning-start-at-a-larger-scale",
    "sites-keep-what-they-stored",
    "clear-data-signs-out",
    "tray-keeps-the-program",
    "tray-keeps-the-program-before-its-page",
    "onboarding-closed",
    "later-starts-during-onboarding",
    "later-starts-with-a-main-window",
    "later-starts-with-no-window",
    "picture-in-picture-only",
    "open-file-plays",
    "command-line-video",
    "three-windows-go-away",
    "pop-ups",
    "hostile-frame",
    "my-videos",
    "whats-new",
    "welcome-tour",
    "picture-in-picture-and-back",
    "address-bar",
    "selectors-close-when-another-program-is-active",
    "add-channel",
    "home-page",
    "channel-suggestions-show-icons",
    "channel-suggestions-after-the-field-is-emptied",
    "discover",
    "hostile-posters",
    "home-page-discovery",
    "search-field",
    "filters",
    "picture-in-picture-control-bar",
    "media-controls-speed",
    "full-screen-filter",
    "my-streaming",
    "tray-recents",
    "preferences",
    "preferences-over-a-window-kept-on-top",
    "preferences-keys",
    "menu-bar-by-keys",
    "report-an-issue-without-a-mail-program",
    "keyboard-back-without-a-taskbar-icon",
    "a-returning-start-goes-back",
    "menu-bar-overflow",
    "selector-closing-click-acts",
    "escape-closes-a-selector-opened-from-a-menu",
    "typed-text-holds-the-selector",
    "discover-asks-no-page-past-the-last",
    "filter-sheet-closed-while-typing",
    "secondary-windows-on-screen",
    "search-results-on-screen",
    "picture-in-picture-hover",
    "tray-recents-follow",
    "tray-recents-long-history",
    "drm-refused",
    "video-under-overlay",
    "video-window-changes",
    "video-brightness",
    "channels-menu-lettermarks",
    "history-from-an-earlier-version",
    "save-channel-while-locked",
    "channel-added-on-read-only-folders",
    "read-only-folders-sigterm",
    "storage-message-gives-the-keyboard-back",
    "whats-new-narrow",
    "selector-narrow-window",
    "media-controls-popover",
    "new-window-offset",
    "filter-sheet-last-genre-row",
    "discover-pages-after-show-new",
    "discover-new-filter-starts-at-the-top",
    "discover-escape-walks-back",
    "title-page-save-button-shows-saved",
    "picture-in-picture-keeps-the-media-buttons",
    "picture-in-picture-double-click",
    "picture-in-picture-escape",
    "picture-in-picture-huge-stored-frame",
    "channels-menu-first-session",
    "restart-reopens-the-channel-left",
    "title-page",
    "video-plays-again-after-its-end",
    "video-damaged-file-says-why",
    "typing-over-a-page-that-moved-on",
    "web-suggestion-by-keyboard",
    "home-page-film-search-keys",
    "back-to-where-the-user-came-from",
    "history-menu-back-and-forward-by-keys",
    "keyboard-add-channel",
    "add-channel-sheet-escape",
    "picture-in-picture-drag",
    "wayland",
    "small-screen-selector",
    "preferences-boxes-stand-out",
    "light-desktop-stays-dark",
    "onboarding-logo-sharp",
    "history-headers-in-english",
    "channel-tile-keys",
    "hover-follows-the-wheel",
    "picture-in-picture-across-desktops",
    "picture-in-picture-size-remembered-only-when-asked",
    "player-back-after-a-file-that-does-not-play",
    "player-controls-by-keyboard",
    "clear-data-one-site-on-an-address",
    "clear-data-keys",
    "clear-data-long-site-name",
    "typed-address-beyond-ascii",
    "home-page-title-after-back",
    "web-suggestion-by-mouse-goes-back",
    "history-keeps-page-titles",
    "add-channel-from-the-address-bar",
    "add-channel-from-a-suggestion",
    "home-page-edit-channel",
    "channel-editor-save-colours",
    "typing-with-the-pointer-on-the-list",
    "local-address-typed-without-scheme",
    "renamed-channel-letter",
    "channel-name-as-written",
    "channel-migration-at-a-locked-start",
    "tray-after-the-tour-and-the-last-window",
    "last-window-with-the-status-item-off",
    "hide-with-preferences-open",
    "my-videos-once",
    "hide-without-the-status-item",
    "long-grid-scrolls-after-an-edit",
    "alert-over-window-on-top",
    "locked-database-ending-signals",
    "picture-in-picture-speed-menu-by-mouse",
    "ctrl-p-without-the-mini-browser",
    "picture-in-picture-filters-panel",
    "picture-in-picture-speed-menu-by-mouse-on-wayland",
    "history-moved-before-a-quick-quit",
    "player-libraries-go-with-the-last-window",
    "hundred-thousand-favourites",
    "gnome-xwayland",
    "kde-xwayland",
    "gnome-wayland",
    "default-mode-under-weston",
    "selector-drag-on-wayland",
    "screen-reader-address",
    "screen-reader-channel-tile",
    "screen-reader-play-pause",
    "weston-wayland",
    "weston-default",
    "gnome-wayland-roads",
    "kde-wayland-roads",
]


def rows_in_table_order(rows):
    """The rows the areas registered, in TABLE's order. A row missing from TABLE, or a name in it
    that no area has, stops the listing: cmake's configure fails rather than drop a test."""
    unlisted = [name for name in rows if name not in TABLE]
    missing = [name for name in TABLE if name not in rows]
    if unlisted or missing:
        sys.exit(f"journeys.py: rows not in TABLE: {', '.join(unlisted) or 'none'}; "
                 f"names in TABLE without a row: {', '.join(missing) or 'none'}")
    return {name: rows[name] for name in TABLE}


JOURNEYS = rows_in_table_order(journeys_steps.JOURNEYS)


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
