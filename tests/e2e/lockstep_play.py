#!/usr/bin/env python3
"""Plays network games of the real program between processes inside network
namespaces made for the run, so that no datagram can leave the machine. One
instance hosts (its lobby starts the game once everyone is in, through the
switch TOLMAR_HOST_START), the others join it by address; every instance
takes its input records from a seeded generator of its own
(TOLMAR_RANDOM_INPUT) and writes its state log (TOLMAR_STATELOG). The clock
runs several times as fast as in play (TOLMAR_CLOCK_RATE).

Scenarios (each ends by itself within its time limit and removes its
namespaces):
  loopback    two and three instances on the loopback of one namespace, at
              packet rates 1, 2 and 4: the first TICKS ticks of every state
              log are the same, and none reports a difference
  impaired    the same with every joiner in a namespace of its own whose only
              path to the host is a relay that loses a tenth of the datagrams
              and delays every one by 30 ms
  difference  two instances on loopback, one of which changes its own state
              at a given tick (TOLMAR_FORCE_DIFFERENCE): both report it
  chat        two instances on loopback; once its game runs the joiner
              sends its chat macro (Shift+F2, through its key feed
              TOLMAR_TEST_KEYS): the host logs the line it received
"""
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "net"))
from netns_play import SCRIPT as RELAY_SCRIPT, GAME_PORT, Namespace, expect, relay_namespaces  # noqa: E402

SUPPRESSIONS = os.path.join(HERE, "lsan.supp")
TICK_LINE = re.compile(r"^\d+ [0-9a-f]{16}$")
# Ticks past the compared ones: the first instance to reach its limit ends
# the game for all, and the others may still be a few ticks behind it.
MARGIN = 300


class Instance:
    """One program with its data folder and state log, inside a namespace."""

    def __init__(self, ns, work, role, archive, program, args, env):
        self.role = role
        self.folder = os.path.join(work, role)
        self.data = os.path.join(self.folder, "data")
        os.makedirs(self.data)
        os.symlink(archive, os.path.join(self.data, "TOLMAR.GRP"))
        self.state_log = os.path.join(self.folder, "state.log")
        # A small window: nothing shows on the dummy driver, and filling a large one is most of the work.
        full_env = {**os.environ, "SDL_VIDEODRIVER": "dummy", "SDL_AUDIODRIVER": "dummy", "TOLMAR_AUTOKEYS": "",
                    "TOLMAR_WINDOW": "0,0,320,240,0",
                    "TOLMAR_RELAY_URL": "https://relay.invalid", "TOLMAR_STUN_SERVERS": "",
                    "LSAN_OPTIONS": "suppressions=" + SUPPRESSIONS, "TOLMAR_STATELOG": self.state_log, **env}
        self.proc = subprocess.Popen(["ip", "netns", "exec", ns.name, program, "--data", self.data, *args],
                                     env=full_env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def wait(self, limit):
        try:
            return self.proc.wait(timeout=limit)
        except subprocess.TimeoutExpired:
            self.kill()
            raise AssertionError(f"{self.role}: still running after {limit} s\n{self.report()}")

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait(timeout=10)

    def log(self):
        path = os.path.join(self.data, "tolmar.log")
        return open(path, errors="replace").read() if os.path.exists(path) else ""

    def states(self):
        return open(self.state_log).read().splitlines() if os.path.exists(self.state_log) else []

    def report(self):
        tail = "\n  ".join([line for line in self.log().splitlines() if line.strip()][-15:])
        return f"--- {self.role} log:\n  {tail}"


def up_to_tick(lines, ticks):
    """The log's lines up to the line of the tick `ticks`."""
    out = []
    for line in lines:
        out.append(line)
        if TICK_LINE.match(line) and int(line.split()[0]) >= ticks:
            break
    return out


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return f"line {i}: {x!r} against {y!r}"
    return f"lengths {len(a)} and {len(b)}"


def tick_count(lines):
    return sum(1 for line in lines if TICK_LINE.match(line))


def play(args, work, label, host_ns, joiner_nss, address_of, rate, extra_env=None, while_running=None):
    """One game: the host and a joiner in each of the joiner namespaces; the
    instances once they all ended. `while_running` is called with the
    instances once all have started."""
    players = 1 + len(joiner_nss)
    # Straight into the first level with the monsters off, as a network game
    # started from the menus would be, past the title and the menus.
    common = ["/f%d" % rate, "/l1", "/m"]
    env = {"TOLMAR_CLOCK_RATE": str(args.clock_rate), "TOLMAR_TICK_LIMIT": str(args.ticks + MARGIN)}
    extra_env = extra_env or {}
    instances = []
    try:
        host = Instance(host_ns, work, f"{label}-host", args.archive, args.program,
                        ["--host", str(GAME_PORT), "--name", "anna", *common],
                        {**env, "TOLMAR_HOST_START": str(players), "TOLMAR_RANDOM_INPUT": "11", **extra_env.get(0, {})})
        instances.append(host)
        # The host's session first (its router check starts with it): a
        # joiner's requests go unanswered for a while only.
        deadline = time.monotonic() + 60
        while "router:" not in host.log() and host.proc.poll() is None and time.monotonic() < deadline:
            time.sleep(0.1)
        for i, ns in enumerate(joiner_nss, start=1):
            joiner = Instance(ns, work, f"{label}-join{i}", args.archive, args.program,
                              ["--join", address_of(i), "--name", f"player{i}", *common],
                              {**env, "TOLMAR_RANDOM_INPUT": str(11 + 13 * i), **extra_env.get(i, {})})
            instances.append(joiner)
            # One joiner in the lobby before the next asks: the host numbers
            # its players in the order they arrive.
            deadline = time.monotonic() + 60
            while ("join -> Lobby" not in joiner.log() and joiner.proc.poll() is None
                   and time.monotonic() < deadline):
                time.sleep(0.1)
        if while_running:
            while_running(instances)
        codes = [one.wait(args.limit) for one in instances]
        expect(codes == [0] * players, f"{label}: exit codes {codes}\n" + "\n".join(i.report() for i in instances))
        for i, one in enumerate(instances):
            wanted = f"net: game started its network: {players} players, I am player {i}"
            expect(wanted in one.log(), f"{label}: {one.role} did not start the game\n{one.report()}")
        return instances
    finally:
        for one in instances:
            one.kill()


def check_same(label, instances, ticks):
    logs = [one.states() for one in instances]
    for one, lines in zip(instances, logs):
        expect(tick_count(lines) >= ticks, f"{label}: {one.role} ran {tick_count(lines)} ticks\n{one.report()}")
        expect(not any("out of sync" in line for line in lines), f"{label}: {one.role} reports a difference")
    first = up_to_tick(logs[0], ticks)
    for one, lines in zip(instances[1:], logs[1:]):
        mine = up_to_tick(lines, ticks)
        if mine != first:
            raise AssertionError(f"{label}: {one.role}'s state log parts from the host's: "
                                 + first_difference(first, mine))


def loopback(args, work):
    ns = Namespace("lsl")
    try:
        for players in args.players:
            for rate in args.rates:
                label = f"loopback-{players}p-rate{rate}"
                instances = play(args, work, label, ns, [ns] * (players - 1), lambda i: "127.0.0.1", rate)
                check_same(label, instances, args.ticks)
                print(f"{label}: {args.ticks} ticks alike", flush=True)
    finally:
        ns.close()


def joiner_paths(tag, joiners):
    """A host's and a middle namespace, and per joiner one linked only to the
    middle, where the relay answers at the joiner's side of the link."""
    host_ns, middle, first = relay_namespaces(tag)
    extra = []
    try:
        for i in range(2, joiners + 1):
            ns = Namespace(f"{tag}j{i}")
            extra.append(ns)
            ns.link(middle, f"10.77.{i + 1}.1", f"10.77.{i + 1}.2")
    except BaseException:
        for one in (host_ns, middle, first, *extra):
            one.close()
        raise
    return host_ns, middle, [first, *extra]


def impaired(args, work):
    host_ns, middle, joiner_nss = joiner_paths("lsi", 2)
    relay = None
    try:
        stats = os.path.join(work, "relay.json")
        relay = subprocess.Popen(["ip", "netns", "exec", middle.name, sys.executable, RELAY_SCRIPT, "relay",
                                  "--listen", str(GAME_PORT), "--host", "10.77.1.1", "--stats", stats, "--loss",
                                  str(args.loss), "--delay-min", "30", "--delay-max", "30"],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for players in args.players:
            for rate in args.rates:
                label = f"impaired-{players}p-rate{rate}"
                instances = play(args, work, label, host_ns, joiner_nss[:players - 1],
                                 lambda i: f"10.77.{i + 1}.2", rate)
                check_same(label, instances, args.ticks)
                print(f"{label}: {args.ticks} ticks alike", flush=True)
    finally:
        if relay:
            relay.send_signal(signal.SIGTERM)
            relay.wait(timeout=10)
        for ns in (host_ns, middle, *joiner_nss):
            ns.close()


def difference(args, work):
    ns = Namespace("lsd")
    try:
        at = args.ticks // 2
        instances = play(args, work, "difference", ns, [ns], lambda i: "127.0.0.1", 1,
                         {1: {"TOLMAR_FORCE_DIFFERENCE": str(at)}})
        host, joiner = (one.states() for one in instances)
        before = [up_to_tick(host, at - 1), up_to_tick(joiner, at - 1)]
        expect(before[0] == before[1], "the logs part before the forced difference: " + first_difference(*before))
        expect(any(line == "# forced difference" for line in joiner), "the joiner did not make its difference")
        for one, lines in zip(instances, (host, joiner)):
            expect(any(line.startswith("# out of sync") for line in lines),
                   f"{one.role} does not report the difference\n{one.report()}")
        print(f"difference: made at tick {at}, reported by both")
    finally:
        ns.close()


def chat(args, work):
    ns = Namespace("lsc")
    try:
        feed = os.path.join(work, "chat-keys")
        open(feed, "w").close()

        def send_macro(instances):
            joiner = instances[1]
            deadline = time.monotonic() + 120
            while tick_count(joiner.states()) < 30 and joiner.proc.poll() is None and time.monotonic() < deadline:
                time.sleep(0.05)
            expect(tick_count(joiner.states()) >= 30, f"the joiner's game never ran\n{joiner.report()}")
            # Shift held around F2, each for a few frames.
            with open(feed, "a") as keys:
                keys.write("2a+\nframes 4\n3c+\nframes 4\n3c-\n2a-\n")

        host, joiner = play(args, work, "chat", ns, [ns], lambda i: "127.0.0.1", 1,
                            {1: {"TOLMAR_TEST_KEYS": feed}}, send_macro)
        expect(any(line.startswith("# chat") for line in host.states()),
               f"the host did not receive the chat line\n{host.report()}\n{joiner.report()}")
        expect(not any(line.startswith("# chat") for line in joiner.states()), "the joiner received its own line")
        print("chat: the host received the joiner's line")
    finally:
        ns.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("scenario", choices=("loopback", "impaired", "difference", "chat"))
    parser.add_argument("--program", required=True)
    parser.add_argument("--archive", required=True)
    parser.add_argument("--ticks", type=int, default=3000)
    parser.add_argument("--clock-rate", type=int, default=8)
    parser.add_argument("--loss", type=float, default=0.1)
    parser.add_argument("--limit", type=int, default=240)
    parser.add_argument("--players", type=int, nargs="+", default=[2, 3])
    parser.add_argument("--rates", type=int, nargs="+", default=[1, 2, 4])
    args = parser.parse_args()
    args.archive = os.path.abspath(args.archive)
    args.program = os.path.abspath(args.program)
    work = tempfile.mkdtemp(prefix="tolmar-lockstep-")
    try:
        {"loopback": loopback, "impaired": impaired, "difference": difference, "chat": chat}[args.scenario](args, work)
    except AssertionError as failure:
        print(f"FAILED: {failure}")
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
