"""The road every journey takes: a desktop of its own, a local web site, the real program.

A journey gets a `Session`: an X server (Xvfb) with a window manager (openbox) and a tray
(trayer), a web site on 127.0.0.1 that records what it is asked, and the built program with
fresh XDG folders and every outside host on that site. The session drives the program as a
user would (keys, clicks, the tray menu, a second start) and reads what a user would notice:
requests reaching the site, the settings file, window geometry, the processes still running,
and the program's output. Everything waits on a condition with a deadline; nothing sleeps
blindly.
"""

import contextlib
import http.server
import json
import os
import plistlib
import pwd
import re
import shutil
import sqlite3
import signal
import subprocess
import tempfile
import threading
import time
import urllib.parse

SCREEN = (1440, 900)
# Generous: a loaded machine (CI on two cores, the web engine's processes starting) is slow, and a
# deadline only costs time when something is wrong.
TIMEOUT = 60.0


class JourneyFailure(AssertionError):
    pass


class JourneySkipped(Exception):
    """What the journey needs cannot be had here; it is left out, not failed."""


def wait_until(condition, what, timeout=TIMEOUT, interval=0.1):
    """Polls `condition` until it returns something true, and returns that; fails with `what`."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise JourneyFailure(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


def check(condition, what):
    if not condition:
        raise JourneyFailure(what)


# ---- the local web site ------------------------------------------------------------------------

def page(title, body="", head=""):
    return (f"<!DOCTYPE html><html><head><meta charset='utf-8'><title>{title}</title>{head}</head>"
            f"<body style='background:#234;color:#fff;font-family:sans-serif'>"
            f"<h1>{title}</h1>{body}</body></html>")


class Site:
    """A web site on 127.0.0.1. A path answers with the page set for it, or the file set for it
    (`files[path] = (content type, bytes)`: the catalogue's answers), or what the route for the
    start of its path makes of it (`routes[prefix] = answer(path, query)` giving (content type,
    bytes), the query's parameters as a dict of their last values), else a page titled by the
    path; "/missing..." answers 404. A held path answers only once released, as a slow site
    does. Every request is recorded, in order, and the cookies each brought."""

    def __init__(self):
        self.files = {}
        self.pages = {}
        self.routes = {}
        self._held = {}
        self.requests = []
        self.cookies = []  # (path, the request's Cookie header or "")
        self._lock = threading.Lock()
        site = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                site._record(self.path, self.headers.get("Cookie") or "")
                site._wait_if_held(self.path)
                status, content_type, body = site._answer(self.path)
                self.send_response(status)
                self.send_header("Content-Type", content_type)
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Cache-Control", "no-store")
                self.end_headers()
                self.wfile.write(body)

            def do_POST(self):
                length = int(self.headers.get("Content-Length") or 0)
                self.rfile.read(length)
                site._record(self.path)
                self.send_response(200)
                self.send_header("Content-Length", "0")
                self.end_headers()

            def log_message(self, *args):
                pass

        self._server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self._server.daemon_threads = True
        self._thread = threading.Thread(target=self._server.serve_forever, daemon=True)
        self._thread.start()

    @property
    def base(self):
        return f"http://127.0.0.1:{self._server.server_address[1]}"

    @property
    def host(self):
        return f"127.0.0.1:{self._server.server_address[1]}"

    def url(self, path):
        return self.base + path

    def hold(self, path):
        """Answers to `path` wait from now until release(path)."""
        self._held[path] = threading.Event()

    def release(self, path):
        self._held.pop(path).set()

    def _wait_if_held(self, path):
        gate = self._held.get(urllib.parse.unquote(path).split("?")[0])
        if gate:
            gate.wait(TIMEOUT)

    def _record(self, path, cookie=""):
        with self._lock:
            self.requests.append(urllib.parse.unquote(path))
            self.cookies.append((urllib.parse.unquote(path).split("?")[0], cookie))

    def cookies_of(self, path):
        """The Cookie headers of every request of `path`, in order."""
        with self._lock:
            return [cookie for asked, cookie in self.cookies if asked == path]

    def _answer(self, path):
        raw_query = path.partition("?")[2]
        path = urllib.parse.unquote(path)
        bare = path.split("?")[0]
        if bare in self.files:
            content_type, body = self.files[bare]
            return 200, content_type, body
        route = next((answer for prefix, answer in self.routes.items() if bare.startswith(prefix)), None)
        if route:
            query = dict(urllib.parse.parse_qsl(raw_query, keep_blank_values=True))
            content_type, body = route(bare, query)
            return 200, content_type, body
        if bare in self.pages:
            return 200, "text/html; charset=utf-8", self.pages[bare].encode()
        if bare.startswith("/missing"):
            return 404, "text/html; charset=utf-8", page("Not here").encode()
        if bare.endswith(".json") or bare.startswith("/appmessages") or bare.startswith("/geolocation"):
            return 200, "application/json", b"{}"
        return 200, "text/html; charset=utf-8", page(bare).encode()

    def requested(self, path):
        with self._lock:
            return any(request.split("?")[0] == path for request in self.requests)

    def count(self, path):
        with self._lock:
            return sum(1 for request in self.requests if request.split("?")[0] == path)

    def close(self):
        self._server.shutdown()
        self._server.server_close()


# ---- the desktop -------------------------------------------------------------------------------

class Window:
    """A top-level window as the window manager shows it: the client area's place and size."""

    def __init__(self, wid, x, y, width, height, title):
        self.id, self.x, self.y, self.width, self.height, self.title = wid, x, y, width, height, title

    @property
    def geometry(self):
        return (self.x, self.y, self.width, self.height)

    def __repr__(self):
        return f"Window({self.id}, {self.geometry}, {self.title!r})"


class Desktop:
    """An X server of its own with openbox and a tray. Tools run with its DISPLAY."""

    def __init__(self, folder, screen=SCREEN):
        self.folder = folder
        self.screen = screen
        self.processes = []
        self._start_x_server()
        self.processes.append(subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                               stdout=subprocess.DEVNULL, stderr=self._log("openbox")))
        wait_until(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.tool("xprop", "-root", check=False),
                   "the window manager")
        self.processes.append(subprocess.Popen(
            ["trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "28",
             "--SetDockType", "true", "--transparent", "false", "--tint", "0x333333"],
            env=self.env, stdout=subprocess.DEVNULL, stderr=self._log("trayer")))
        self.tray_windows = set(wait_until(lambda: self.search("--class", "trayer"), "the tray"))

    def _start_x_server(self):
        read, write = os.pipe()
        self.processes.append(subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", f"{self.screen[0]}x{self.screen[1]}x24", "-nolisten", "tcp",
             "-noreset"], pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=self._log("xvfb")))
        os.close(write)
        with os.fdopen(read) as pipe:
            number = pipe.readline().strip()
        check(number, "Xvfb did not start")
        self.display = f":{number}"
        self.env = dict(os.environ, DISPLAY=self.display)
        self.env.pop("WAYLAND_DISPLAY", None)

    def _log(self, name):
        return open(os.path.join(self.folder, f"{name}.log"), "wb")

    def tool(self, *command, check=True, timeout=30):
        done = subprocess.run(command, env=self.env, capture_output=True, text=True, timeout=timeout)
        if check and done.returncode != 0:
            raise JourneyFailure(f"{' '.join(command)} failed: {done.stderr.strip()}")
        return done.stdout

    def search(self, *criteria):
        out = self.tool("xdotool", "search", *criteria, check=False)
        return [int(line) for line in out.split()]

    def window(self, wid):
        """The window, or None when it is gone or not shown."""
        done = subprocess.run(["xwininfo", "-id", str(wid)], env=self.env, capture_output=True, text=True)
        if done.returncode != 0:
            return None
        info = done.stdout
        if "Map State: IsViewable" not in info:
            return None
        value = lambda name: int(re.search(rf"{name}:\s+(-?\d+)", info).group(1))
        title = re.search(r'xwininfo: Window id: \S+ (.*)', info).group(1)
        title = title[1:-1] if title.startswith('"') else ""
        return Window(wid, value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"),
                      value("Height"), title)

    def windows_of(self, pid):
        """The shown top-level windows of a process, in the order X made them: not the native
        child windows inside its other windows (a video's), nor its icon in the tray, which the
        tray holds in a socket window of its own."""
        ids = self.search("--pid", str(pid))
        found = [self.window(wid) for wid in ids]
        tray_sockets = self.tray_sockets()
        shown = []
        for window in found:
            if window is None:
                continue
            parent = self.parent(window.id)
            # None: the window went while it was looked at.
            if parent is None or parent in ids or parent in tray_sockets or window.id in tray_sockets:
                continue
            shown.append(window)
        return shown

    def tray_sockets(self):
        """The windows the tray holds its icons in, at any depth below the tray's windows (the
        tray makes some of its own windows after it starts): one look at each of the tray's
        windows, not one per window."""
        sockets = set()
        for tray in set(self.tray_windows) | set(self.search("--class", "trayer")):
            tree = self.tool("xwininfo", "-tree", "-id", str(tray), check=False)
            sockets.update(int(child, 16) for child in re.findall(r"^\s+(0x[0-9a-f]+)", tree, re.MULTILINE))
        return sockets

    def parent(self, wid):
        tree = self.tool("xwininfo", "-children", "-id", str(wid), check=False)
        found = re.search(r"Parent window id: (0x[0-9a-f]+)", tree)
        return int(found.group(1), 16) if found else None

    def key(self, window, *keys):
        self.activate(window)
        self.tool("xdotool", "key", "--clearmodifiers", *keys)

    def type(self, text):
        self._map_letters(text)
        self.tool("xdotool", "type", "--delay", "20", text)

    def _map_letters(self, text):
        """Puts each letter beyond ASCII on a free key of the keyboard for good. Left to xdotool,
        a key is mapped for the one press and mapped back at once, and a client that reads the
        press after the mapping went back reads nothing: the letter is lost."""
        letters = sorted({c for c in text if ord(c) > 127} - set(getattr(self, "_mapped", {})))
        if not letters:
            return
        self._mapped = getattr(self, "_mapped", {})
        table = self.tool("xmodmap", "-pke")
        free = [int(n) for n, rest in re.findall(r"^keycode\s+(\d+)\s*=(.*)$", table, re.MULTILINE) if not rest.strip()]
        for letter, keycode in zip(letters, reversed(free)):
            keysym = f"U{ord(letter):04X}"
            self.tool("xmodmap", "-e", f"keycode {keycode} = {keysym} {keysym}")
            self._mapped[letter] = keycode

    def activate(self, window):
        # Asked again every second, as a user clicks again: a window manager busy with another
        # window's mapping may drop a request.
        asked = [0.0]

        def active():
            if self.is_active(window):
                return True
            if time.monotonic() - asked[0] >= 1:
                self.tool("xdotool", "windowactivate", str(window.id), check=False, timeout=15)
                asked[0] = time.monotonic()
            return False

        wait_until(active, f"{window} to take the keyboard", timeout=15)

    def move_pointer(self, x, y):
        # xdotool's --sync waits for the pointer to move, and it waits its full 15 s timeout when
        # the pointer is already there.
        location = self.tool("xdotool", "getmouselocation", "--shell")
        at = dict(line.split("=", 1) for line in location.split())
        if (int(at["X"]), int(at["Y"])) != (x, y):
            self.tool("xdotool", "mousemove", "--sync", str(x), str(y))

    def is_active(self, window):
        return self.tool("xdotool", "getactivewindow", check=False).strip() == str(window.id)

    def has_keyboard(self, window):
        """Waits, as a user watches for the caret, until the program gave `window` the keyboard."""
        wait_until(lambda: self.is_active(window), f"{window} to take the keyboard by itself", timeout=15)

    def click(self, x, y, button=1):
        self.move_pointer(x, y)
        self.tool("xdotool", "click", str(button))

    def click_in(self, window, dx, dy, button=1):
        self.click(window.x + dx, window.y + dy, button)

    def screenshot(self, path, window=None):
        """A PNG of the screen, or of the window's area."""
        command = ["import", "-window", "root"]
        if window:
            command += ["-crop", f"{window.width}x{window.height}+{window.x}+{window.y}", "+repage"]
        self.tool(*command, path)

    def pixels(self, x, y, width, height):
        """The RGB bytes of a part of the screen."""
        done = subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "+repage",
                               "-depth", "8", "rgb:-"], env=self.env, capture_output=True, timeout=30)
        check(done.returncode == 0, f"no screenshot: {done.stderr.decode(errors='replace')}")
        return done.stdout

    def tray_icon(self):
        """The place of the first icon in the tray, or None when the tray is empty."""
        for wid in self.search("--class", "trayer"):
            tray = self.window(wid)
            if tray and tray.width > 4:
                return (tray.x + min(tray.width, tray.height) // 2, tray.y + tray.height // 2)
        return None

    def close(self):
        for process in reversed(self.processes):
            with contextlib.suppress(ProcessLookupError):
                process.terminate()
        for process in reversed(self.processes):
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait(5)


class Surface:
    """A window as the Wayland compositor shows it: its role (xdg_toplevel, xdg_popup), title,
    process, and place and size on the screen."""

    def __init__(self, role, pid, title, x, y, x2, y2):
        self.role, self.pid, self.title = role, pid, title
        self.x, self.y, self.width, self.height = x, y, x2 - x, y2 - y

    @property
    def geometry(self):
        return (self.x, self.y, self.width, self.height)

    def __repr__(self):
        return f"Surface({self.role}, {self.geometry}, {self.title!r})"


class WaylandDesktop(Desktop):
    """weston nested in an X server of its own, filling its screen: the program runs on Wayland
    itself, keys and clicks go through weston's window, and the compositor's scene graph tells
    where its windows are. Desktop's X window tools see weston's window alone."""

    SOCKET = "wayland-journey"

    def __init__(self, folder, screen=SCREEN, xwayland=False):
        self.folder = folder
        self.screen = screen
        # With XWayland the program is started as a Wayland session starts it: in its default
        # mode, with DISPLAY naming weston's X server (xwayland_display).
        self.xwayland = xwayland
        self.processes = []
        self._start_x_server()
        self.runtime = os.path.join(folder, "weston-run")
        os.makedirs(self.runtime, mode=0o700, exist_ok=True)
        self.weston_env = dict(self.env, XDG_RUNTIME_DIR=self.runtime)
        config = os.path.join(folder, "weston.ini")
        with open(config, "w") as ini:
            # No on-screen keyboard over the windows when a text field takes the keyboard.
            ini.write("[input-method]\npath=\n")
        self.processes.append(subprocess.Popen(
            ["weston", "--backend=x11-backend.so", f"--width={screen[0]}", f"--height={screen[1]}", "--idle-time=0",
             f"--socket={self.SOCKET}", "--debug", f"--config={config}"] + (["--xwayland"] if xwayland else []),
            env=self.weston_env, stdout=self._log("weston"), stderr=subprocess.STDOUT))
        self.wayland_display = os.path.join(self.runtime, self.SOCKET)
        wait_until(lambda: os.path.exists(self.wayland_display) and self.surfaces() is not None, "weston")
        if xwayland:
            def listening():
                with open(os.path.join(self.folder, "weston.log"), errors="replace") as log:
                    found = re.search(r"xserver listening on display (:\d+)", log.read())
                return found and found.group(1)

            self.xwayland_display = wait_until(listening, "weston's XWayland")
        self.output = wait_until(lambda: next(iter(self.search("--class", "Weston Compositor")), None), "weston's window")
        self.tray_windows = set()
        # weston gives the keyboard to the windows it shows only while its own window has it.
        self.focus_output()
        self._line_up_pointer()

    def _line_up_pointer(self):
        """weston's X backend follows the X pointer by its moves, clamped at the screen's edges,
        from where it last heard the pointer was: when its window opens under the pointer without
        telling it so, weston's pointer stays off from the X pointer by that much, for good, and
        a move onto a window lands beside it. Pushed into two opposite corners, the two meet."""
        width, height = self.screen
        pushed = [0.0]

        def lined_up():
            if time.monotonic() - pushed[0] >= 2:  # again while weston's shell is still starting
                for x, y in ((0, 0), (width - 1, height - 1), (width // 2, height // 2)):
                    self.move_pointer(x, y)
                pushed[0] = time.monotonic()
            cursor = next((v for v in self.surfaces() or [] if v.role == "wl_pointer-cursor"), None)
            return cursor and abs(cursor.x - width // 2) <= 40 and abs(cursor.y - height // 2) <= 40

        wait_until(lined_up, "weston's pointer to follow the X pointer")

    def surfaces(self, pid=None):
        """The compositor's windows (of the process `pid` only, when given), bottom-most last; None
        when the compositor does not answer."""
        done = subprocess.run(["weston-debug", "scene-graph"], env=dict(self.weston_env, WAYLAND_DISPLAY=self.SOCKET),
                              capture_output=True, text=True, timeout=15)
        if done.returncode != 0 or "Weston scene graph" not in done.stdout:
            return None
        found = []
        for view in re.finditer(r"View \d+ \(role (\S+), PID (\d+), surface ID \d+, (.*?), 0x[0-9a-f]+\):\n"
                                r"\s+position: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\)", done.stdout):
            role, owner, description = view.group(1), int(view.group(2)), view.group(3)
            title = re.match(r"top-level window '(.*)' of ", description)
            found.append(Surface(role, owner, title.group(1) if title else "", *map(int, view.groups()[3:])))
        return [surface for surface in found if pid is None or surface.pid == pid]

    def focus_output(self):
        """Keys typed on the X server go to weston's window, which hands them to the window it
        has focused."""
        self.tool("xdotool", "windowfocus", "--sync", str(self.output), check=False)

    def press(self, *keys):
        self.focus_output()
        self.tool("xdotool", "key", "--clearmodifiers", *keys)

    def type(self, text):
        self.focus_output()
        super().type(text)


class HeadlessDesktop(Desktop):
    """A Wayland compositor as a desktop's users run it, here headless on a virtual screen, with its
    XWayland and a D-Bus session of its own. The program's X windows live on that XWayland, where
    the X tools see, place, photograph and drive them (XTEST reaches X clients only: the
    compositor's own pointer, which moves windows, does not follow it). A Wayland client of the
    compositor is out of the X tools' sight."""

    name = ""
    SOCKET = "wayland-journey"
    # The compositor's own environment, besides the session's.
    compositor_settings = {}

    def __init__(self, folder, screen=SCREEN):
        self.folder, self.screen, self.processes = folder, screen, []
        self.tray_windows = set()
        if not shutil.which(self.executable) or not shutil.which("Xwayland"):
            raise JourneySkipped(f"{self.executable} or Xwayland is not installed (scripts/install-deps installs them)")
        self.runtime = os.path.join(folder, f"{self.name}-run")
        os.makedirs(self.runtime, mode=0o700, exist_ok=True)
        read, write = os.pipe()
        self.processes.append(subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nosyslog", f"--print-address={write}"], pass_fds=(write,),
            stdout=subprocess.DEVNULL, stderr=self._log("dbus")))
        os.close(write)
        with os.fdopen(read) as pipe:
            bus = pipe.readline().strip()
        check(bus, "the D-Bus session did not start")
        self.compositor_env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime, DBUS_SESSION_BUS_ADDRESS=bus)
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM"):
            self.compositor_env.pop(name, None)
        self.compositor_env.update(self.compositor_settings)
        self.compositor = subprocess.Popen(self.command(), env=self.compositor_env, stdout=self._log(self.name),
                                           stderr=subprocess.STDOUT)
        self.processes.append(self.compositor)
        self.wayland_display = os.path.join(self.runtime, self.SOCKET)
        self.display, authority = wait_until(self._xwayland, f"{self.name} and its XWayland")
        self.env = dict(self.compositor_env, DISPLAY=self.display)
        if authority:
            self.env["XAUTHORITY"] = authority
        wait_until(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.tool("xprop", "-root", check=False),
                   f"{self.name} to manage XWayland's windows")

    def command(self):
        raise NotImplementedError

    def _xwayland(self):
        """(display, its authority file) once the compositor's XWayland runs and answers."""
        if self.compositor.poll() is not None:
            raise JourneyFailure(f"{self.name} ended with {self.compositor.returncode} as it started")
        if not os.path.exists(self.wayland_display):
            return None
        for pid in process_tree(self.compositor.pid):
            with contextlib.suppress(OSError):
                with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
                    argv = [a.decode() for a in cmdline.read().split(b"\0") if a]
                if argv and os.path.basename(argv[0]) == "Xwayland":
                    display = next((a for a in argv[1:] if re.fullmatch(r":\d+", a)), None)
                    authority = argv[argv.index("-auth") + 1] if "-auth" in argv else None
                    if display is None:
                        return None
                    env = dict(os.environ, DISPLAY=display, **({"XAUTHORITY": authority} if authority else {}))
                    answered = subprocess.run(["xdpyinfo"], env=env, capture_output=True).returncode == 0
                    return (display, authority) if answered else None
        return None

    def program_env(self, env, wayland):
        """A session's environment as the desktop gives it: both displays; `wayland` asks for the
        compositor itself."""
        env.pop("QT_QPA_PLATFORM", None)
        env.update(WAYLAND_DISPLAY=self.wayland_display, DISPLAY=self.display)
        if "XAUTHORITY" in self.env:
            env["XAUTHORITY"] = self.env["XAUTHORITY"]
        if wayland:
            env["LUMIVAST_WAYLAND"] = "1"
            self._accessible_program(env)

    def _accessible_program(self, env):
        # The journeys see no picture of a Wayland client's windows: the program's accessibility
        # tree tells what shows in them (their titles and sizes, tabs, menus, the keyboard's place).
        self._start_accessibility()
        env.update(DBUS_SESSION_BUS_ADDRESS=self.compositor_env["DBUS_SESSION_BUS_ADDRESS"],
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")

    def _start_accessibility(self):
        if getattr(self, "_accessibility", False):
            return
        for command in (["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                        ["/usr/libexec/at-spi2-registryd", "--use-gnome-session=false"]):
            if not os.path.exists(command[0]):
                raise JourneySkipped(f"{command[0]} is not installed (at-spi2-core; scripts/install-deps installs it)")
            self.processes.append(subprocess.Popen(command, env=self.compositor_env, stdout=subprocess.DEVNULL,
                                                   stderr=self._log(os.path.basename(command[0]))))
        wait_until(lambda: self.accessible_windows(0) is not None, "the accessibility registry")
        self._accessibility = True

    def accessible_windows(self, pid):
        """The windows of the process `pid` as its accessibility tree shows them (None when the
        registry does not answer): role, title, size (a Wayland client knows no place of its
        own), whether shown and active, and the names of the page tabs and menus shown in them."""
        done = subprocess.run(["/usr/bin/python3", "-c", _ACCESSIBLE_WINDOWS, str(pid)], env=self.compositor_env,
                              capture_output=True, text=True, timeout=30)
        if done.returncode != 0:
            return None
        return [Accessible(**fields) for fields in json.loads(done.stdout)]

    def shown_windows(self):
        """The shown top-level X windows, bottom-most first, with their places (xwininfo lists the
        top-most first)."""
        visible = set(self.search("--onlyvisible", "--maxdepth", "1", "--name", ""))
        tree = self.tool("xwininfo", "-root", "-children", check=False)
        shown = []
        for line in tree.splitlines():
            found = re.match(r"\s+(0x[0-9a-f]+) .*?(\d+)x(\d+)\+(-?\d+)\+(-?\d+)\s+\+(-?\d+)\+(-?\d+)\s*$", line)
            if found and int(found.group(1), 16) in visible and int(found.group(2)) > 1 and int(found.group(3)) > 1:
                wid, width, height = int(found.group(1), 16), int(found.group(2)), int(found.group(3))
                shown.append((wid, int(found.group(6)), int(found.group(7)), width, height))
        return shown[::-1]

    def screenshot(self, path, window=None):
        """XWayland keeps no picture of its root: the screen is put together from each shown X
        window's own picture, in their stacking order."""
        width, height = self.screen
        command = ["convert", "-size", f"{width}x{height}", "xc:black"]
        parts = []
        for index, (wid, x, y, w, h) in enumerate(self.shown_windows()):
            part = os.path.join(self.folder, f"part-{index}.png")
            try:
                grabbed = subprocess.run(["import", "-window", str(wid), part], env=self.env, capture_output=True,
                                         timeout=10).returncode == 0
            except subprocess.TimeoutExpired:
                # A window going away while it is grabbed (a video's own window) can hold the
                # grab: the picture goes without it.
                grabbed = False
            if grabbed:
                parts.append(part)
                command += [part, "-geometry", f"+{x}+{y}", "-composite"]
        if window:
            command += ["-crop", f"{window.width}x{window.height}+{window.x}+{window.y}", "+repage"]
        self.tool(*command, path)
        for part in parts:
            os.remove(part)

    def pixels(self, x, y, width, height):
        whole = os.path.join(self.folder, "screen.png")
        self.screenshot(whole)
        done = subprocess.run(["convert", whole, "-crop", f"{width}x{height}+{x}+{y}", "+repage", "-depth", "8", "rgb:-"],
                              capture_output=True, timeout=30)
        check(done.returncode == 0, f"no screenshot: {done.stderr.decode(errors='replace')}")
        return done.stdout

    def tray_icon(self):
        return None


class MutterDesktop(HeadlessDesktop):
    """GNOME's compositor, mutter, headless. Besides XTEST its RemoteDesktop interface moves the
    compositor's own pointer and presses its keys, as a user's hand does, for X and Wayland
    windows alike."""

    name = executable = "mutter"

    def command(self):
        return ["mutter", "--headless", "--wayland", f"--virtual-monitor={self.screen[0]}x{self.screen[1]}",
                f"--wayland-display={self.SOCKET}", "--sm-disable"]

    def hand(self):
        if not getattr(self, "_hand", None):
            self._hand = RemoteHand(self.compositor_env)
            self.processes.append(self._hand.process)
        return self._hand


class KWinDesktop(HeadlessDesktop):
    """KDE's compositor, kwin, on its virtual screen. As installed it carries a file capability
    (to raise its own limits) that a container cannot grant, so exec refuses it; a copy without
    the capability runs the same."""

    name = "kwin"
    executable = "kwin_wayland"
    # Its fake-input protocol, the hand of the journeys, is otherwise offered only to programs
    # installed with a desktop file that asks for it.
    compositor_settings = {"KWIN_WAYLAND_NO_PERMISSION_CHECKS": "1"}

    def command(self):
        copy = os.path.join(self.folder, "kwin_wayland")
        shutil.copyfile(shutil.which("kwin_wayland"), copy)  # the file alone: no capabilities
        os.chmod(copy, 0o755)
        return [copy, "--virtual", "--xwayland", f"--width={self.screen[0]}", f"--height={self.screen[1]}",
                f"--socket={self.SOCKET}", "--no-lockscreen"]

    def hand(self):
        if not getattr(self, "_hand", None):
            self._hand = KWinHand(self.folder, dict(self.compositor_env, WAYLAND_DISPLAY=self.wayland_display))
            self.processes.append(self._hand.process)
        return self._hand

    def toplevels(self, pid):
        """The windows kwin manages for the process `pid` (its Wayland windows as its X ones), by
        its scripting: a script prints them into kwin's log."""
        self._scripts = getattr(self, "_scripts", 0) + 1
        marker = f"journey-windows-{self._scripts}"
        path = os.path.join(self.folder, f"{marker}.js")
        with open(path, "w") as script:
            script.write(_KWIN_WINDOWS.replace("MARKER", marker))
        bus = ["gdbus", "call", "--session", "--dest", "org.kde.KWin"]
        done = subprocess.run(bus + ["--object-path", "/Scripting", "--method", "org.kde.kwin.Scripting.loadScript",
                                     path, marker], env=self.compositor_env, capture_output=True, text=True, timeout=15)
        number = re.match(r"\((-?\d+),\)", done.stdout.strip())
        check(number and int(number.group(1)) >= 0, f"kwin loaded no script: {done.stdout}{done.stderr}")
        script = f"/{number.group(1)}"
        subprocess.run(bus + ["--object-path", script, "--method", "org.kde.kwin.Script.run"], env=self.compositor_env,
                       capture_output=True, timeout=15)

        def printed():
            with open(os.path.join(self.folder, "kwin.log"), errors="replace") as log:
                lines = [line.split(marker + " ", 1)[1] for line in log if marker + " " in line]
            return lines if lines and lines[-1].strip() == "end" else None

        lines = wait_until(printed, "kwin's script to list the windows", timeout=15)
        subprocess.run(bus + ["--object-path", script, "--method", "org.kde.kwin.Script.stop"], env=self.compositor_env,
                       capture_output=True, timeout=15)
        found = []
        for line in lines[:-1]:
            fields = json.loads(line)
            if fields["pid"] == pid:
                found.append(Surface(fields["role"], pid, fields["title"], fields["x"], fields["y"],
                                     fields["x"] + fields["width"], fields["y"] + fields["height"]))
        return found


# Each window kwin manages, a JSON line in its log: its frame (with the decoration the program
# draws itself, kwin drawing none here) and whether it is a pop-up.
_KWIN_WINDOWS = r"""
var windows = workspace.clientList();
for (var i = 0; i < windows.length; i++) {
    var w = windows[i], frame = w.frameGeometry;
    print("MARKER " + JSON.stringify({pid: w.pid, title: w.caption, role: w.popupWindow ? "popup" : "toplevel",
                                      x: frame.x, y: frame.y, width: frame.width, height: frame.height}));
}
print("MARKER end");
"""


class PipedHand:
    """The compositor's own pointer and keys, worked by a helper process that answers each line of
    command with "done"."""
    name = "the compositor"

    def _send(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        check(self.process.stdout.readline().strip() == "done", f"{self.name} took no {command!r}")

    def drag(self, start, end, steps=10):
        self.move(*start)
        self.button(True)
        for step in range(1, steps + 1):
            self.move(start[0] + (end[0] - start[0]) * step // steps, start[1] + (end[1] - start[1]) * step // steps)
            time.sleep(0.05)  # a hand's pace
        self.button(False)


class KWinHand(PipedHand):
    """kwin's own pointer and keyboard, through its fake-input protocol (kwin-hand.c beside this
    file, built here once): absolute moves, buttons, and keys by their evdev codes."""
    name = "kwin"

    def __init__(self, folder, env):
        program = os.path.join(folder, "kwin-hand")
        protocol = "/usr/share/plasma-wayland-protocols/fake-input.xml"
        if not os.path.exists(protocol) or not shutil.which("wayland-scanner"):
            raise JourneySkipped("kwin's fake-input protocol or wayland-scanner is missing (scripts/install-deps)")
        for kind, name in (("client-header", "fake-input-client-protocol.h"), ("private-code", "fake-input-protocol.c")):
            subprocess.run(["wayland-scanner", kind, protocol, os.path.join(folder, name)], check=True)
        flags = subprocess.run(["pkg-config", "--cflags", "--libs", "wayland-client"], capture_output=True, text=True,
                               check=True).stdout.split()
        subprocess.run(["cc", "-O1", "-I", folder, "-o", program, os.path.join(os.path.dirname(__file__), "kwin-hand.c"),
                        os.path.join(folder, "fake-input-protocol.c"), *flags], check=True)
        self.process = subprocess.Popen([program], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        check(self.process.stdout.readline().strip() == "ready", "kwin offers no fake input")
        self.at = (0, 0)

    def move(self, x, y):
        self._send(f"move {x} {y}")
        self.at = (x, y)

    def button(self, down):
        self._send(f"button 272 {int(down)}")  # BTN_LEFT

    def click(self, x, y):
        self.move(x, y)
        time.sleep(0.1)
        self.button(True)
        self.button(False)

    # evdev codes of a US keyboard; shifted characters as (shift, key).
    CODES = {"Escape": 1, "Tab": 15, "Return": 28, "ctrl": 29, "shift": 42, "alt": 56, "F10": 68, "Up": 103,
             "Left": 105, "Right": 106, "Down": 108, "comma": 51, " ": 57, "-": 12, "=": 13, ";": 39, "'": 40,
             ",": 51, ".": 52, "/": 53, "\\": 43}
    CODES.update({letter: code for row, first in (("qwertyuiop", 16), ("asdfghjkl", 30), ("zxcvbnm", 44))
                  for code, letter in enumerate(row, first)})
    CODES.update({digit: code for code, digit in enumerate("1234567890", 2)})
    SHIFTED = {":": ";", "?": "/", "_": "-", "+": "=", "&": "7", "%": "5", "!": "1", "@": "2", "#": "3", "~": "`"}

    def _codes(self, part):
        if part in self.CODES:
            return [self.CODES[part]]
        if part in self.SHIFTED:
            return [self.CODES["shift"], self.CODES[self.SHIFTED[part]]]
        if part.isupper():
            return [self.CODES["shift"], self.CODES[part.lower()]]
        raise JourneyFailure(f"no key for {part!r}")

    def _hold(self, codes):
        for code in codes:
            self._send(f"key {code} 1")
        for code in reversed(codes):
            self._send(f"key {code} 0")
        time.sleep(0.05)

    def press(self, *combos):
        """Keys as xdotool names them ("ctrl+l", "Return"), each held with its modifiers."""
        for combo in combos:
            self._hold([code for part in combo.split("+") for code in self._codes(part)])

    def type(self, text):
        for letter in text:
            self._hold(self._codes(letter))



class Accessible:
    """A window as the program's accessibility tree shows it."""

    def __init__(self, role, title, width, height, shown, active, tabs, menus, buttons, focus):
        self.role, self.title, self.width, self.height, self.buttons = role, title, width, height, buttons
        self.shown, self.active, self.tabs, self.menus, self.focus = shown, active, tabs, menus, focus

    def __repr__(self):
        return (f"Accessible({self.role}, {self.width}x{self.height}, {self.title!r}, tabs={self.tabs}, "
                f"menus={self.menus}, focus={self.focus!r})")


# The registry read by the system's Python, which has its bindings.
_ACCESSIBLE_WINDOWS = r"""
import json, sys
import pyatspi
pid = int(sys.argv[1])
def shown(node):
    return pyatspi.STATE_SHOWING in node.getState().getStates()
def gather(node, depth, found):
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is None or not shown(child):
            continue
        role = child.getRoleName()
        if pyatspi.STATE_FOCUSED in child.getState().getStates():
            found["focus"] = f"{role}: {child.name}"
        if role == "page tab":
            found["tabs"].append(child.name)
        elif role == "push button":
            found["buttons"].append(child.name)
        elif role in ("menu", "popup menu"):
            found["menus"].append(child.name)
        if depth < 30 and role != "document web":
            gather(child, depth + 1, found)
windows = []
for app in pyatspi.Registry.getDesktop(0):
    if app is None or app.get_process_id() != pid:
        continue
    for index in range(app.childCount):
        window = app.getChildAtIndex(index)
        states = window.getState().getStates()
        extents = window.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        found = {"tabs": [], "menus": [], "buttons": [], "focus": ""}
        if pyatspi.STATE_SHOWING in states:
            gather(window, 0, found)
        windows.append(dict(role=window.getRoleName(), title=window.name, width=extents.width, height=extents.height,
                            shown=pyatspi.STATE_SHOWING in states and extents.width > 0,
                            active=pyatspi.STATE_ACTIVE in states, **found))
print(json.dumps(windows))
"""


# Driven by the system's Python, which has GObject's bindings; the session lives as long as its
# connection, so one process keeps it and reads a command a line.
_REMOTE_HAND = r"""
import sys
from gi.repository import Gio, GLib
bus = Gio.bus_get_sync(Gio.BusType.SESSION)
NAME, ROOT = "org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop"
def call(path, interface, method, arguments=None):
    return bus.call_sync(NAME, path, interface, method, arguments, None, Gio.DBusCallFlags.NONE, -1, None)
session = call(ROOT, NAME, "CreateSession").unpack()[0]
SESSION = NAME + ".Session"
call(session, SESSION, "Start")
print("ready", flush=True)
for line in sys.stdin:
    verb, *values = line.split()
    if verb == "move":
        call(session, SESSION, "NotifyPointerMotionRelative", GLib.Variant("(dd)", tuple(map(float, values))))
    elif verb == "button":
        call(session, SESSION, "NotifyPointerButton", GLib.Variant("(ib)", (0x110, values[0] == "down")))
    elif verb == "key":
        call(session, SESSION, "NotifyKeyboardKeysym", GLib.Variant("(ub)", (int(values[0], 16), values[1] == "down")))
    print("done", flush=True)
"""


class RemoteHand(PipedHand):
    """The compositor's own pointer and keys, through mutter's RemoteDesktop session. Its motion is
    relative: pushed into the top-left corner first, the pointer is then where it was sent."""
    name = "mutter's remote desktop"

    def __init__(self, env):
        self.process = subprocess.Popen(["/usr/bin/python3", "-c", _REMOTE_HAND], env=env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)
        check(self.process.stdout.readline().strip() == "ready", "mutter's remote desktop session did not start")
        self._send("move -100000 -100000")
        self.at = (0, 0)

    def move(self, x, y):
        self._send(f"move {x - self.at[0]} {y - self.at[1]}")
        self.at = (x, y)

    def button(self, down):
        self._send(f"button {'down' if down else 'up'}")

    def key(self, keysym, down):
        self._send(f"key {keysym:x} {'down' if down else 'up'}")

    KEYSYMS = {"Return": 0xFF0D, "Escape": 0xFF1B, "Tab": 0xFF09, "Left": 0xFF51, "Up": 0xFF52, "Right": 0xFF53,
               "Down": 0xFF54, "F10": 0xFFC7, "ctrl": 0xFFE3, "alt": 0xFFE9, "shift": 0xFFE1, "comma": 0x2C}

    def press(self, *combos):
        """Keys as xdotool names them ("ctrl+l", "Return"), each held with its modifiers."""
        for combo in combos:
            keysyms = [self.KEYSYMS.get(part) or ord(part) for part in combo.split("+")]
            for keysym in keysyms:
                self.key(keysym, True)
            for keysym in reversed(keysyms):
                self.key(keysym, False)
            time.sleep(0.05)

    def type(self, text):
        for letter in text:
            self.key(ord(letter), True)
            self.key(ord(letter), False)
            time.sleep(0.02)



# ---- the program -------------------------------------------------------------------------------

def process_tree(pid):
    """The process and every descendant still running."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if fields[0] != "Z":
            children.setdefault(int(fields[1]), []).append(int(entry))
    tree, pending = [], [pid]
    while pending:
        current = pending.pop()
        if os.path.exists(f"/proc/{current}"):
            tree.append(current)
        pending.extend(children.get(current, []))
    return tree


def pss_kib(pids):
    total = 0
    for pid in pids:
        with contextlib.suppress(OSError):
            with open(f"/proc/{pid}/smaps_rollup") as rollup:
                for line in rollup:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
    return total


class Program:
    """The built program on the session's desktop, with folders of its own that outlive a run, so
    a later start is a returning user's."""

    def __init__(self, executable, desktop, site, folder, wayland=False):
        self.executable, self.desktop, self.site, self.folder = executable, desktop, site, folder
        self.process = None
        self.runs = 0
        # (uid, gid) the program runs as; None: the journeys' own user.
        self.user = None
        for name in ("run", "config", "data", "cache", "home"):
            os.makedirs(os.path.join(folder, name), exist_ok=True)
        os.chmod(os.path.join(folder, "run"), 0o700)
        local, host = site.base, site.host
        self.env = dict(desktop.env,
                        XDG_RUNTIME_DIR=os.path.join(folder, "run"), XDG_CONFIG_HOME=os.path.join(folder, "config"),
                        XDG_DATA_HOME=os.path.join(folder, "data"), XDG_CACHE_HOME=os.path.join(folder, "cache"),
                        HOME=os.path.join(folder, "home"), QT_QPA_PLATFORM="xcb",
                        LUMIVAST_STATIC_PAGES_HOST=local, LUMIVAST_WEB_HOST=local,
                        LUMIVAST_SEARCH_SUGGESTION_HOST=local, LUMIVAST_ANALYTICS_ENDPOINT=local + "/collect",
                        LUMIVAST_API_BASE_URL=local + "/", LUMIVAST_GEOLOCATION_ENDPOINT=local + "/geolocation",
                        LUMIVAST_WEB_SEARCH_URL=local, LUMIVAST_DEFAULT_SITE=local + "/home",
                        LUMIVAST_CATALOGUE_URL=local, LUMIVAST_CATALOGUE_DETAIL_URL=local,
                        LUMIVAST_CATALOGUE_IMAGE_URL=local, LUMIVAST_CATALOGUE_WEB_URL=local, LUMIVAST_IMDB_URL=local,
                        LUMIVAST_STORE_HOST=host, LUMIVAST_HULU_AUTH_HOST=host, LUMIVAST_HULU_HOME_HOST=host)
        for name in ("DBUS_SESSION_BUS_ADDRESS", "QT_QPA_PLATFORMTHEME", "SESSION_MANAGER"):
            self.env.pop(name, None)
        if isinstance(desktop, HeadlessDesktop):
            desktop.program_env(self.env, wayland)
        elif isinstance(desktop, WaylandDesktop) and desktop.xwayland:
            # The program's own choice, as a Wayland session with XWayland starts it.
            self.env.pop("QT_QPA_PLATFORM", None)
            self.env.update(WAYLAND_DISPLAY=desktop.wayland_display, DISPLAY=desktop.xwayland_display,
                            XDG_SESSION_TYPE="wayland")
        elif isinstance(desktop, WaylandDesktop):
            # Wayland itself, as a user asks for it; without an X server to fall back to.
            for name in ("DISPLAY", "QT_QPA_PLATFORM"):
                self.env.pop(name, None)
            self.env.update(WAYLAND_DISPLAY=desktop.wayland_display, LUMIVAST_WAYLAND="1")
        if os.geteuid() == 0:
            # The web engine's sandbox refuses to run as root.
            self.env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"

    # -- running

    def run_as_ordinary_user(self):
        """From now on the program runs as an ordinary user, for whom file modes count: as nobody
        when the journeys run as root (whom no mode stops), else as the journeys' own user. Its
        folders become that user's. Skips the journey where no such user can run it."""
        if os.geteuid() != 0:
            return
        try:
            nobody = pwd.getpwnam("nobody")
        except KeyError:
            raise JourneySkipped("there is no user nobody to run the program as")
        self.user = (nobody.pw_uid, nobody.pw_gid)
        # The way in: the session's folder is root's own.
        session = os.path.dirname(self.folder)
        os.chmod(session, os.stat(session).st_mode | 0o711)
        for root, folders, files in os.walk(self.folder):
            for name in [root] + [os.path.join(root, entry) for entry in folders + files]:
                os.lchown(name, *self.user)
        # Chromium's sandbox needs what a container seldom gives an ordinary user.
        self.env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
        done = subprocess.run(["xdpyinfo"], env=self.env, user=self.user[0], group=self.user[1], extra_groups=[],
                              capture_output=True)
        if done.returncode != 0:
            raise JourneySkipped(f"the user nobody cannot reach the display: {done.stderr.decode(errors='replace')}")

    def _as_user(self):
        if not self.user:
            return {}
        return {"user": self.user[0], "group": self.user[1], "extra_groups": []}

    def start(self, *arguments):
        check(not self.running, "the program is already running")
        self.runs += 1
        self.output_path = os.path.join(self.folder, f"run-{self.runs}.log")
        self._output = open(self.output_path, "wb")
        self.process = subprocess.Popen([self.executable, *arguments], env=self.env, cwd=self.folder,
                                        stdout=self._output, stderr=subprocess.STDOUT, **self._as_user())
        return self

    @property
    def running(self):
        return self.process is not None and self.process.poll() is None

    @property
    def pid(self):
        return self.process.pid

    def start_again(self, *arguments):
        """A later start while the program runs: it hands its arguments over and ends."""
        done = subprocess.run([self.executable, *arguments], env=self.env, cwd=self.folder, capture_output=True,
                              text=True, timeout=TIMEOUT, **self._as_user())
        check(done.returncode == 0, f"the later start ended with {done.returncode}: {done.stdout}{done.stderr}")

    def processes(self):
        """The program's process and the web engine's processes it started."""
        return process_tree(self.pid) if self.running else []

    def wait_for_exit(self, what="the program to end", timeout=TIMEOUT, processes=()):
        """Waits for the program, and for `processes` (taken while it ran: once it is gone, its
        helpers belong to no one) to end; returns its exit code."""
        wait_until(lambda: not self.running, what, timeout)
        wait_until(lambda: not [pid for pid in processes if os.path.exists(f"/proc/{pid}")],
                   "the web engine's processes to end with the program", timeout=20)
        self._output.close()
        return self.process.returncode

    def terminate(self):
        self.process.send_signal(signal.SIGTERM)

    def kill(self):
        if self.running:
            for pid in process_tree(self.pid):
                with contextlib.suppress(ProcessLookupError):
                    os.kill(pid, signal.SIGKILL)
            self.process.wait(10)

    def output(self):
        with open(self.output_path, "rb") as log:
            return log.read().decode(errors="replace")

    def wait_for_output(self, text, count=1, timeout=TIMEOUT):
        return wait_until(lambda: self.output().count(text) >= count, f"{count} × {text!r} in the program's output",
                          timeout)

    # -- what the user sees

    def windows(self):
        return self.desktop.windows_of(self.pid) if self.running else []

    def main_windows(self):
        """Shown windows that are main windows: the onboarding window (fixed 560 × 400) and the
        small picture-in-picture windows aside."""
        return [w for w in self.windows() if w.width >= 600 and w.height >= 400]

    def wait_for_windows(self, count, what=None, kind="main"):
        windows = self.main_windows if kind == "main" else self.windows
        return wait_until(lambda: (lambda found: found if len(found) == count else None)(windows()),
                          what or f"{count} main window(s)")

    def wait_for_window_titled(self, title):
        return wait_until(lambda: next((w for w in self.windows() if w.title == title), None),
                          f"a window titled {title!r}")

    def onboarding_window(self):
        return next((w for w in self.windows() if (w.width, w.height) == (560, 400)), None)

    # -- what it keeps

    def settings(self):
        return self._stored(lambda name: name.endswith(".plist") and not name.endswith(".history.plist"))

    def history(self):
        """The stored visits, newest first, each as a dictionary of its date (seconds since 2001),
        title and navigation."""
        path = os.path.join(self.folder, "config", "Lumivast", "com.lumivast.streaming.history.sqlite")
        if not os.path.exists(path):
            return []
        try:
            with contextlib.closing(sqlite3.connect(path, timeout=10)) as database:
                rows = database.execute("SELECT address, navigation, date, title FROM visits ORDER BY position DESC").fetchall()
        except sqlite3.OperationalError:
            return []  # made but not yet given its table
        return [{"date": date / 1000.0, "title": title,
                 "navigation": json.loads(navigation) if navigation else {"type": "site", "url": address}}
                for address, navigation, date, title in rows]

    def _stored(self, chosen):
        folder = os.path.join(self.folder, "config", "Lumivast")
        files = [name for name in os.listdir(folder) if chosen(name)] if os.path.isdir(folder) else []
        if not files:
            return {}
        with open(os.path.join(folder, files[0]), "rb") as stored:
            return plistlib.load(stored)

    def selected_url(self):
        return (self.settings().get("selectedNavigation") or {}).get("url")

    def preference(self, key):
        return (self.settings().get("preferences") or {}).get(key)

    def stored_frame(self):
        return self.preference("windowFrame")

    def pss_kib(self):
        return pss_kib(process_tree(self.pid))


class Session:
    """One journey's world: desktop, site, program, and where its pictures go."""

    def __init__(self, executable, artifacts, name, screen=SCREEN, wayland=False, desktop=None):
        """`desktop`: "mutter" or "kwin" for that compositor (the program through its XWayland, or
        on it itself with `wayland`); else openbox on X, or weston with `wayland`."""
        self.name = name
        self.artifacts = artifacts
        self.folder = tempfile.mkdtemp(prefix=f"journey-{name}-")
        if wayland == "xwayland":
            self.desktop = WaylandDesktop(self.folder, screen, xwayland=True)
        else:
            kind = {"mutter": MutterDesktop, "kwin": KWinDesktop}.get(desktop) or (WaylandDesktop if wayland else Desktop)
            self.desktop = kind(self.folder, screen)
        self.site = Site()
        self.program = Program(executable, self.desktop, self.site, os.path.join(self.folder, "user"), wayland)

    def screenshot(self, label="", window=None):
        os.makedirs(self.artifacts, exist_ok=True)
        path = os.path.join(self.artifacts, f"{self.name}{'-' + label if label else ''}.png")
        self.desktop.screenshot(path, window)
        return path

    def close(self, keep=False):
        try:
            if self.program.running:
                self.program.kill()
        finally:
            self.site.close()
            self.desktop.close()
            if keep:
                print(f"journey folder kept: {self.folder}")
            else:
                shutil.rmtree(self.folder, ignore_errors=True)
