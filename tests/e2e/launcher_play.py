#!/usr/bin/env python3
"""Drives the real program's launcher on virtual X displays inside network
namespaces made for the run, presses keys with xdotool as a person would,
and checks the screenshots it writes (TOLMAR_SHOTS) against the pictures
worked out from the archive (launcher_pictures.py), and its log lines.

Scenarios (each ends by itself within its time limit and removes its
namespaces):
  menus     a plain start: the title card for its 3.5 s, the main menu,
            and the keys through every screen, ending with QUIT
  skip      a plain start with screenshots four times the frame's size: the
            title card at text scale 2, then a key that ends it at once
  address   a host and a joiner who types the host's address; START GAME
            starts both games with two players
  lan       a host and a joiner who finds the game on the local network;
            START GAME starts both games with two players
  clipboard a host whose code the relay stand-in takes: "tolmar-net.txt"
            holds the five lines, Ctrl+C in the lobby puts the invitation on
            the display's clipboard (read with xclip), and Ctrl+V on JOIN
            INTERNET GAME takes the code out of a friend's message
  readonly  the SETUP pages on a data folder mounted read-only: a change
            is not saved, the page says so and shows what the file holds,
            and "TOLMAR.CFG" stays as it was
"""
import argparse
import glob
import os
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "net"))
import launcher_pictures as pictures  # noqa: E402
from netns_play import Namespace  # noqa: E402
import relay_play  # noqa: E402

GLYPHS = pictures.read_font8x8()
# Seconds a sanitized program may take to show its first picture on a busy machine.
STARTING = 120
WRAP = 288


def in_namespace(ns, args):
    return ["ip", "netns", "exec", ns.name, *args]


class Instance:
    """One program inside a namespace, with its data folder, screenshot
    folder and log, on a display of its own. The display, its window manager
    and the key presses stay outside the namespace, as the other window
    tests' do: an X server inside one would not see the others' sockets, and
    could take a display number in use. The program reaches the server
    through its socket file."""

    def __init__(self, ns, role, work, archive, env, args, hosts=None, scale=1, config=None):
        self.role = role
        # Screenshots this many times the frame's size in each direction.
        self.scale = scale
        self.folder = os.path.join(work, role)
        self.data = os.path.join(self.folder, "data")
        self.shots = os.path.join(self.folder, "shots")
        os.makedirs(self.data)
        os.makedirs(self.shots)
        os.symlink(archive, os.path.join(self.data, "TOLMAR.GRP"))
        if config is not None:
            with open(os.path.join(self.data, "TOLMAR.CFG"), "w") as f:
                f.write(config)
        self.children = []
        self.ns = ns
        self.display = self._start_desktop()
        base = {"DISPLAY": self.display}
        supp = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan.supp")
        self.env = {**base, "SDL_AUDIODRIVER": "dummy", "TOLMAR_SHOTS": self.shots, "TOLMAR_SHOT_MS": "150",
                    "LSAN_OPTIONS": "suppressions=" + supp, **env}
        if scale != 1:
            self.env["TOLMAR_SHOT_SIZE"] = f"{320 * scale}x{200 * scale}"
        argv = [args[0], "--data", self.data, *args[1:]]
        if hosts:
            # A hosts file of the run's own over /etc/hosts, in the mount
            # namespace that `ip netns exec` makes for the program.
            argv = ["sh", "-c", 'mount --bind "$0" /etc/hosts && exec "$@"', hosts, *argv]
        if config is not None:
            # The data folder read-only to the program, in the same namespace.
            argv = ["sh", "-c", 'mount --bind "$0" "$0" && mount -o remount,bind,ro "$0" && exec "$@"', self.data,
                    *argv]
        self.program = self._spawn(in_namespace(ns, argv), extra=self.env,
                                   stderr=open(os.path.join(self.folder, "stderr.txt"), "w"))

    def _start_desktop(self):
        """Xvfb on a display it picks and a window manager on it. Servers
        started at the same moment by parallel tests can race for one display
        number, and the loser gives up: a failed start is tried again."""
        for attempt in range(4):
            started = len(self.children)
            display = self._start_xvfb()
            if display:
                self._spawn(["openbox", "--sm-disable"], extra={"DISPLAY": display})
                if self._window_manager_on(display):
                    return display
            for child in self.children[started:]:
                child.kill()
                child.wait(timeout=10)
            del self.children[started:]
            time.sleep(0.2 * (attempt + 1))
        raise AssertionError(f"{self.role}: no virtual display with a window manager")

    def _start_xvfb(self):
        read, write = os.pipe()
        # No key repeat: a release that comes late on a busy machine must not
        # press the key again.
        self._spawn(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-r"],
                    pass_fds=(write,))
        os.close(write)
        number = b""
        deadline = time.monotonic() + 15
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            ready, _, _ = select.select([read], [], [], max(0.0, deadline - time.monotonic()))
            chunk = os.read(read, 16) if ready else b""
            if not chunk:
                break
            number += chunk
        os.close(read)
        return ":" + number.decode().strip() if number.strip() else None

    def _window_manager_on(self, display):
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline:
            probe = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                   env={**os.environ, "DISPLAY": display}, capture_output=True, text=True)
            if "window id" in probe.stdout:
                return True
            time.sleep(0.1)
        return False

    def _spawn(self, argv, extra=None, pass_fds=(), stderr=subprocess.DEVNULL, stdin=None):
        env = dict(os.environ)
        for name in ("TOLMAR_AUTOKEYS", "TOLMAR_GRP", "TOLMAR_DATA"):
            env.pop(name, None)
        env.update(extra or {})
        child = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=stderr, pass_fds=pass_fds,
                                 stdin=stdin)
        self.children.append(child)
        return child

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env={**os.environ, "DISPLAY": self.display},
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)

    def keys(self, *names):
        """Presses keys one after another in the program's window."""
        self.xdotool("search", "--sync", "--name", "Brax Zolta 3D", "windowactivate", "--sync")
        for name in names:
            self.xdotool("key", name)
            time.sleep(0.25)

    def type(self, text):
        self.xdotool("search", "--sync", "--name", "Brax Zolta 3D", "windowactivate", "--sync")
        self.xdotool("type", "--delay", "120", text)

    def clipboard(self):
        got = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env={**os.environ, "DISPLAY": self.display},
                             capture_output=True, text=True, timeout=10)
        return got.stdout

    def offer_clipboard(self, text):
        """Puts the text on the display's clipboard from a program of its own,
        which serves it until the run ends."""
        child = self._spawn(["xclip", "-i", "-quiet", "-selection", "clipboard"], extra={"DISPLAY": self.display},
                            stdin=subprocess.PIPE)
        child.stdin.write(text.encode())
        child.stdin.close()
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and self.clipboard() != text:
            time.sleep(0.1)
        expect(self.clipboard() == text, f"the clipboard never held {text!r}", self)

    def log(self):
        try:
            return open(os.path.join(self.data, "tolmar.log"), errors="replace").read()
        except OSError:
            return ""

    def shots_after(self, ms):
        """(time, path) of the screenshots taken at or after `ms` since start."""
        found = []
        for path in glob.glob(os.path.join(self.shots, "shot_*.bmp")):
            stamp = int(os.path.basename(path)[5:-4])
            if stamp >= ms:
                found.append((stamp, path))
        return sorted(found)

    def newest_stamp(self):
        shots = self.shots_after(0)
        return shots[-1][0] if shots else -1

    def read_shot(self, path, whole):
        """The frame's 320 x 200 rows of a shot, or with `whole` the shot
        itself; None when it has another size."""
        if self.scale == 1 and not whole:
            rows = pictures.read_bmp(path)
            return rows if len(rows) == 200 else None
        shot = pictures.Shot(path)
        if (shot.width, shot.height) != (320 * self.scale, 200 * self.scale):
            return None
        return shot if whole else shot.frame_rows(self.scale)

    def wait_shot(self, what, check, limit=90, since=None, every=False, whole=False):
        """A screenshot taken from `since` on (by default: the first new one)
        for which check(rows) holds, or check(shot) with `whole` (a
        pictures.Shot at its own size). Only the newest shot is looked at each
        time, so that a slow check never falls behind the program, unless
        `every` asks for each one in turn."""
        since = self.newest_stamp() + 1 if since is None else since
        deadline = time.monotonic() + limit
        last = ""
        while time.monotonic() < deadline:
            shots = self.shots_after(since)
            if not every:
                for _, old in shots[:-1]:
                    os.remove(old)
                shots = shots[-1:]
            for stamp, path in shots:
                try:
                    rows = self.read_shot(path, whole)
                except (OSError, IndexError, ValueError, struct.error):
                    break  # still being written: read it again
                since = stamp + 1
                if rows is not None and check(rows):
                    return stamp, rows
                if last:
                    os.remove(last)
                last = path + ".last"
                os.replace(path, last)
            if self.program.poll() is not None:
                break
            time.sleep(0.1)
        # LAUNCHER_PLAY_KEEP names a folder that keeps the last shot looked at.
        keep = os.environ.get("LAUNCHER_PLAY_KEEP")
        if keep and os.path.exists(last):
            shutil.copy(last, os.path.join(keep, f"{self.role}-last.bmp"))
        raise AssertionError(f"{self.role}: no screenshot shows {what}\n{self.report()}")

    def wait_log(self, text, limit=90):
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            if text in self.log():
                return
            time.sleep(0.1)
        raise AssertionError(f"{self.role}: no log line with {text!r}\n{self.report()}")

    def report(self):
        lines = self.log().splitlines()[-20:]
        err = open(os.path.join(self.folder, "stderr.txt"), errors="replace").read()[-3000:]
        return f"--- {self.role} log:\n  " + "\n  ".join(lines) + f"\n--- {self.role} stderr:\n{err}"

    def close(self):
        for child in reversed(self.children):
            if child.poll() is None:
                child.kill()
            child.wait(timeout=10)


def expect(condition, message, *instances):
    if not condition:
        raise AssertionError(message + "\n" + "\n".join(i.report() for i in instances))


# --- what the screens should show ---

def wrapped_lines(art, text):
    lines, line = [], ""
    for word in text.split():
        candidate = line + " " + word if line else word
        if art.small_width(candidate) > WRAP and line:
            lines.append(line)
            line = word
        else:
            line = candidate
    return lines + ([line] if line else [])


def wrapped_at(art, text, y, shade, remap=0):
    out = {}
    for k, line in enumerate(wrapped_lines(art, text)):
        out.update(art.centred_small_text(line, y + 9 * k, shade, remap))
    return out


def shows(art, *parts):
    """A check that every painted part matches."""
    return lambda rows: all(pictures.matches(rows, part) for part in parts)


def shows_somewhere(art, text, shade, remap=0, rows=range(-12, 200)):
    """A check that the wrapped text stands centred at some height."""
    painted = {}

    def at(y):
        if y not in painted:
            painted[y] = wrapped_at(art, text, y, shade, remap)
        return painted[y]
    return lambda shot: pictures.find_row(shot, at, rows) is not None


def shows_cursor(art, text, y):
    looks = art.cursor_pair(text, y)
    return lambda rows: any(pictures.matches(rows, look) for look in looks)


class TitleCard:
    """A check that a shot holds the full title card over the empty frame,
    remembering what the last shot lacked for the failure message."""

    def __init__(self, art):
        self.background = art.palette[0]
        self.faults = []

    def __call__(self, shot):
        self.faults = pictures.title_card_faults(shot, self.background, GLYPHS)
        return not self.faults

    def seen(self, instance, limit):
        """The stamp of the first shot of the card."""
        try:
            stamp, _ = instance.wait_shot("the title card", self, limit, 0, True, True)
        except AssertionError as error:
            raise AssertionError("\n  ".join([str(error), "the last shot:", *self.faults]))
        return stamp


def title_parts(art, title):
    text = art.big_text(title, 24, 0)
    bar = {at: c for at, c in art.paint(2457, 160, 19, 16, centred=True).items() if at not in text}
    return [bar, text]


def panel_rows(art, first, end):
    """The background alone on rows first..end - 1 across the panel right of
    the cursor's place: no glyph of the rows above or below reaches into them."""
    panel = art.paint(2456, 160, 100, 16, centred=True)
    return {(x, y): panel[(x, y)] for y in range(first, end) for x in range(34, 308) if (x, y) in panel}


def gamepad_warning(art):
    """The no-controller warning on one line at 38, in the warning colours."""
    text = "NO CONTROLLER FOUND - PLUG ONE IN OR PAIR IT IN BLUETOOTH"
    expect(art.small_width(text) <= WRAP, f"the warning is {art.small_width(text)} pixels wide")
    return art.centred_small_text(text, 38, 8, 2)


MAIN_ROWS = ["SINGLE PLAYER", "HOST GAME", "JOIN LOCAL GAME", "JOIN INTERNET GAME", "SETUP", "QUIT"]


def main_menu_parts(art, selected):
    """The logo and the six rows as drawn one over the other, without what
    the pulsing badge and the cursors around the selected row cover."""
    hidden = set(art.paint(2503, 260, 36, 0, centred=True))
    for look in art.cursor_pair(MAIN_ROWS[selected], 63 + 14 * selected):
        hidden.update(look)
    picture = art.paint(2499, 160, 28, 0, centred=True)
    for row, text in enumerate(MAIN_ROWS):
        picture.update(art.big_text(text, 67 + 14 * row, 0))
    return [{at: c for at, c in picture.items() if at not in hidden}]


# --- scenarios ---

def menus(args, art, work):
    ns = Namespace("menus")
    one = None
    try:
        # The name comes from the default "TOLMAR.CFG".
        one = Instance(ns, "menus", work, args.archive, {}, [args.program])
        # The title card first, over an empty frame, for 3.5 s without a key.
        card = TitleCard(art).seen(one, STARTING)
        stamp, _ = one.wait_shot("the main menu", shows(art, *main_menu_parts(art, 0)), STARTING)
        expect(stamp >= 3400, f"the main menu came {stamp} ms after start, before the card's 3.5 s", one)
        # Shots are 150 ms apart, and the card's first comes within a frame of its start.
        expect(3200 <= stamp - card <= 6000, f"the card showed from {card} ms and the main menu came at {stamp} ms",
               one)
        one.wait_shot("the cursor around SINGLE PLAYER", shows_cursor(art, MAIN_ROWS[0], 63))
        one.wait_shot("the network line", shows(art, wrapped_at(art, "INTERNET PLAY: DIRECT CONNECT, NO SERVERS NEEDED",
                                                                  152, 10)))

        # HOST GAME: its title bar, the field list with the typed name.
        one.keys("Down")
        one.wait_shot("HOST GAME selected", shows_cursor(art, "HOST GAME", 77))
        one.keys("Return")
        one.type("x!")
        one.wait_shot("the HOST GAME screen", shows(art, *title_parts(art, "HOST GAME"), art.big_text("NAME", 55, 0, 52),
                                                    art.big_text("START HOSTING", 55 + 64, 0, 52),
                                                    art.small_text("BRAXX", 152, 46, 0),
                                                    art.small_text("23513", 152, 62, 0)))
        # SCORE LIMIT keeps clear of its value.
        one.keys("Down", "Down", "Down")
        label, value = art.big_text("SCORE LIMIT", 55 + 48, 0, 52), art.small_text("NONE", 152, 46 + 48, 0)
        expect(max(x for x, _ in label) < 152, "SCORE LIMIT reaches its value's place", one)
        one.wait_shot("SCORE LIMIT beside its value", shows(art, label, value))
        one.keys("Up", "Up", "Up")
        one.keys("ctrl+c")
        one.wait_shot("the copy notice", shows(art, art.centred_small_text("NO INTERNET ADDRESS YET", 186, 16)))
        one.wait_shot("the footer again", shows(art, art.centred_small_text(
            "ENTER: SELECT   CTRL+C: COPY   ESC: BACK", 186, 16)), 10)
        # A port the host cannot use is refused with the notice.
        one.keys("Down", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace")
        one.type("0")
        one.keys("Up", "Up", "Return")
        one.wait_shot("the port notice", shows_somewhere(art, "THE PORT MUST BE A NUMBER FROM 1 TO 65535", 0, 2))
        one.keys("Escape")
        one.wait_shot("the main menu again", shows(art, *main_menu_parts(art, 1)))

        # LOCAL GAMES: searching, and the hint only after 6 s there.
        one.keys("Down", "Return")
        entered = time.monotonic()
        searching = art.centred_small_text("SEARCHING YOUR NETWORK...", 50, 0)
        one.wait_shot("the search", shows(art, searching, art.big_text("LOCAL GAMES", 24, 0)))
        hint_shown = shows_somewhere(art, "NOTHING YET? BOTH COMPUTERS MUST BE ON THE SAME NETWORK, AND THEIR "
                                     "FIREWALLS MUST LET THE GAME THROUGH.", 8, 0, range(100, 200))
        _, rows = one.wait_shot("the search again", shows(art, searching), 30)
        if time.monotonic() - entered < 5:
            expect(not hint_shown(rows), "the hint came before 6 s", one)
        one.wait_shot("the hint", hint_shown, 60)
        expect(time.monotonic() - entered > 5.5, "the hint came too early", one)
        one.keys("Escape")

        # JOIN INTERNET GAME: CONNECT without a code asks for one.
        one.keys("Down", "Return")
        one.wait_shot("the join screen", shows(art, art.big_text("JOIN INTERNET GAME", 24, 0),
                                               art.big_text("CODE", 55 + 18, 0, 52)))
        one.keys("Return", "Return", "Return")
        one.wait_shot("the code notice", shows_somewhere(art, "TYPE THE GAME CODE FIRST", 0, 2, range(100, 180)))
        one.keys("Escape")

        # SETUP and a page behind it, then back; Up from SETUP to QUIT.
        one.keys("Down", "Return")
        one.wait_shot("the setup screen", shows(art, art.big_text("SETUP", 24, 0)))
        one.keys("Return")
        one.wait_shot("the controls page", shows(art, art.big_text("CONTROLS", 24, 0)))
        # GAMEPAD without a pad: the warning on one line, clear of the first row.
        one.keys("Escape", "Down", "Down", "Return")
        one.wait_shot("the gamepad page", shows(art, art.big_text("GAMEPAD", 24, 0), gamepad_warning(art),
                                                art.small_text("LOOK SPEED", 34, 52, 0), panel_rows(art, 47, 52)))
        one.keys("Escape", "Escape")
        one.wait_shot("SETUP selected", shows_cursor(art, "SETUP", 63 + 14 * 4))
        one.keys("Down")
        one.wait_shot("QUIT selected", shows_cursor(art, "QUIT", 63 + 14 * 5))
        one.keys("Return")
        try:
            code = one.program.wait(timeout=20)
        except subprocess.TimeoutExpired:
            code = None
        expect(code == 0, f"QUIT ended with {code}", one)
    finally:
        if one:
            one.close()
        ns.close()


def skip(args, art, work):
    ns = Namespace("skip")
    one = None
    try:
        one = Instance(ns, "skip", work, args.archive, {}, [args.program], scale=4)
        card = TitleCard(art).seen(one, STARTING)
        # Escape does nothing on the main menu, should it reach it too.
        one.keys("Escape")
        pressed = one.newest_stamp()
        stamp, _ = one.wait_shot("the main menu after a key", shows(art, *main_menu_parts(art, 0)), 20)
        # Without the key the card would stand until about 3.5 s after its first shot.
        expect(stamp - card < 3300, f"the card showed from {card} ms, the key came by {pressed} ms and the main "
               f"menu only at {stamp} ms", one)
    finally:
        if one:
            one.close()
        ns.close()


def two_players(args, art, work, joiner_keys):
    host_ns, join_ns = Namespace("host"), Namespace("join")
    host = joiner = None
    try:
        host_ns.link(join_ns, "10.77.0.1", "10.77.0.2")
        host = Instance(host_ns, "host", work, args.archive, {}, [args.program, "--launcher", "--name", "ann"])
        joiner = Instance(join_ns, "joiner", work, args.archive, {}, [args.program, "--launcher", "--name", "bob"])
        host.wait_shot("the host's main menu", shows(art, *main_menu_parts(art, 0)), STARTING)
        host.keys("Down", "Return", "Up", "Return")
        # The lobby with this machine's address in the forwarding hint.
        host.wait_shot("the host's lobby", shows(
            art, art.big_text("HOST GAME", 24, 0), art.centred_small_text("WAITING FOR PLAYERS...", 38, 0),
            art.big_text("CANCEL", 176, 0)))
        _, rows = host.wait_shot("the host's address", shows_somewhere(art, "ON YOUR ROUTER, FORWARD UDP 23513 TO 10.77.0.1",
                                                                       12, 10, range(60, 140)))
        # No code could be made: the lobby says so alone and offers no copy.
        expect(shows_somewhere(art, "COULDN'T MAKE A GAME CODE (NO INTERNET?).", 8, 2, range(40, 60))(rows),
               "the lobby does not say the code could not be made", host)
        expect(not shows_somewhere(art, "FINDING YOUR INTERNET ADDRESS...", 8, 0, range(40, 140))(rows),
               "the lobby is still finding an address after the code failed", host)
        expect(not pictures.matches(rows, art.centred_small_text("CTRL+C: COPY THE CODE", 186, 16)),
               "the lobby offers to copy a code it does not have", host)
        host.wait_shot("START GAME dimmed", shows(art, art.big_text("START GAME", 160, 20)))

        joiner_keys(joiner)
        joiner.wait_shot("the joiner's lobby", shows(
            art, art.big_text("JOIN GAME", 24, 0), art.centred_small_text("CONNECTED. WAITING FOR ANN TO START...", 38, 0)),
            30)
        second = lambda y: {**art.small_text("2.", 70, y, 0), **art.small_text("BOB", 92, y, 0)}
        host.wait_shot("the second player, START GAME bright", lambda rows: shows(
            art, art.big_text("START GAME", 160, 0))(rows) and pictures.find_row(rows, second, range(60, 129)))
        host.wait_shot("the cursor on START GAME", shows_cursor(art, "START GAME", 156))
        host.keys("Return")
        host.wait_log("net: game started its network: 2 players, I am player 0")
        joiner.wait_log("net: game started its network: 2 players, I am player 1")
    finally:
        for one in (joiner, host):
            if one:
                one.close()
        host_ns.close()
        join_ns.close()


def by_address(art):
    def keys(joiner):
        # Keys pressed before the menu is up would be lost.
        joiner.wait_shot("the joiner's main menu", shows(art, *main_menu_parts(art, 0)), STARTING)
        joiner.keys("Down", "Down", "Down", "Return", "Down")
        joiner.type("10.77.0.1")
        joiner.keys("Return", "Return")
    return keys


def by_lan(art):
    def keys(joiner):
        # The joiner's start-up and the host's first announcement both count.
        joiner.wait_shot("the host on the main menu", shows(
            art, art.centred_small_text("ANN IS HOSTING A GAME ON YOUR NETWORK", 152, 0)), STARTING + 20)
        joiner.keys("Down", "Down", "Return")
        joiner.wait_shot("the host's game", shows(art, art.big_text("ANN'S GAME", 60, 0)))
        joiner.keys("Return")
    return keys


def clipboard(args, art, work):
    """The relay stand-in answers inside the program's own namespace, at the
    address its hosts file gives the relay's name."""
    files = relay_play.Files(work, trusted_relay=True)
    ns = Namespace("clip")
    relay = one = None
    try:
        subprocess.run(["ip", "-n", ns.name, "addr", "add", relay_play.SERVICES + "/32", "dev", "lo"], check=True,
                       timeout=10)
        relay = ns.start([sys.executable, relay_play.STANDIN, "--cert", files.cert, "--key", files.key,
                          "--log", files.log], "relay")
        relay.wait_line("ready", 20)
        code = relay_play.CODE
        env = {"TOLMAR_RELAY_URL": "https://" + relay_play.RELAY_NAME, "SSL_CERT_FILE": files.ca,
               "TOLMAR_TEST_CODE": code}
        one = Instance(ns, "clipboard", work, args.archive, env, [args.program, "--launcher", "--name", "ann"],
                       hosts=files.hosts)
        one.wait_shot("the main menu", shows(art, *main_menu_parts(art, 0)), STARTING)
        one.keys("Down", "Return", "Up", "Return")
        one.wait_shot("the game code in the lobby", lambda rows: pictures.find_row(
            rows, lambda y: art.big_text(code, y, 0), range(40, 140)) is not None, 60)
        saved = open(os.path.join(one.data, "tolmar-net.txt"), "rb").read()
        expect(saved == b"name=ANN\nport=23513\naddress=\nrouter=auto\nscorelimit=0\n",
               f"tolmar-net.txt holds {saved!r}", one)
        one.keys("ctrl+c")
        # Wider than a line: wrapped from the footer's height.
        one.wait_shot("the copy notice", shows(art, wrapped_at(art, f"COPIED CODE {code} - PASTE IT TO YOUR FRIENDS",
                                                               186, 16)), since=0)
        copied = one.clipboard()
        expect(copied == f"Join my Brax Zolta 3D game! Game code: {code}", f"the clipboard holds {copied!r}", one)

        # Back to the main menu, then JOIN INTERNET GAME with a friend's message.
        one.keys("Escape", "Escape", "Down", "Down", "Return")
        one.wait_shot("the join screen", shows(art, art.big_text("JOIN INTERNET GAME", 24, 0)))
        one.offer_clipboard("see you there! code 7k4q m2xp? no: 7K4Q-M2XP\nsecond line")
        one.keys("ctrl+v")
        one.wait_shot("the pasted code", shows(art, art.small_text("7K4Q-M2XP", 152, 64, 0)))
    finally:
        if one:
            one.close()
        if relay:
            relay.kill()
        ns.close()


def readonly(args, art, work):
    ns = Namespace("readonly")
    one = None
    config = "[Screen Setup]\nFullscreen = 0\nMessages = 1\n"
    try:
        one = Instance(ns, "readonly", work, args.archive, {}, [args.program, "--launcher", "--setup"],
                       config=config)
        one.wait_shot("the setup screen", shows(art, art.big_text("SETUP", 24, 0)), STARTING)
        # Up from CONTROLS to SCREEN, its page, MESSAGES, and a change.
        one.keys("Up", "Return")
        one.wait_shot("the screen page", shows(art, art.big_text("SCREEN", 24, 0)))
        one.keys("Down", "Down", "Down", "Right")
        notice = "TOLMAR.CFG NOT SAVED: READ-ONLY FILE SYSTEM"
        one.wait_shot("the setting unchanged and the notice", shows(
            art, art.small_text("MESSAGES", 34, 48 + 14 * 3, 0), art.small_text("< ON >", 176, 48 + 14 * 3, 0, 2),
            wrapped_at(art, notice, 150, 0, 2)))
        with open(os.path.join(one.data, "TOLMAR.CFG")) as f:
            expect(f.read() == config, "TOLMAR.CFG changed", one)
    finally:
        if one:
            one.close()
        ns.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("scenario", choices=["menus", "skip", "address", "lan", "clipboard", "readonly"])
    parser.add_argument("--program", required=True)
    parser.add_argument("--archive", required=True)
    args = parser.parse_args()
    art = pictures.Art(args.archive)
    work = tempfile.mkdtemp(prefix="tolmar-launcher-")
    try:
        if args.scenario == "menus":
            menus(args, art, work)
        elif args.scenario == "skip":
            skip(args, art, work)
        elif args.scenario == "clipboard":
            clipboard(args, art, work)
        elif args.scenario == "readonly":
            readonly(args, art, work)
        elif args.scenario == "address":
            two_players(args, art, work, by_address(art))
        else:
            two_players(args, art, work, by_lan(art))
        print(f"{args.scenario}: ok")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
