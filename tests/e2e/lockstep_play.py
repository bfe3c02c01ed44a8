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
  loopback    two or three instances on the loopback of one namespace, at
              the packet rates and in the network modes given (peer: every
              player sends to all; relay, "/i0": every player sends to the
              first, who passes every tick's records on to all): the first
              TICKS ticks of every state log are the same, and none reports
              a difference
  impaired    the same with every joiner in a namespace of its own whose only
              path to the host is a relay that loses a fifth of the datagrams
              each way, delays most by 30 ms and lets a tenth overtake them
  coop        three instances behind that relay in a cooperative game
              ("/c2", monsters off) through two level changes (the test exit
              TOLMAR_TEST_EXIT ends the first two levels), the first joiner's
              link cut from the first level's end until the host has loaded
              the next: every level's log is the same on every machine, to
              its last tick
  outage      three instances behind that relay; once the game runs, the
              first joiner's link is cut for three seconds or more: the
              others show the waiting notice, and the game goes on with the
              same state logs after it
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
# the game for all, and the others may still be behind it. A machine samples
# its own records at most 40 ticks past the ticks it has run, and the first
# ran its last tick with every machine's record of it, so none is more than
# 40 ticks behind.
MARGIN = 100
# The path of the impaired scenarios: a fifth lost, the rest delayed by
# 30 ms but for a tenth, which goes at once and overtakes.
LOSS = 0.2
DELAY_MS = 30
DELAYED_SHARE = 0.9
# The network layer gives a peer up after 10 s without a word.
LONGEST_CUT = 7.0
SHORTEST_CUT = 3.0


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

    def raw_states(self):
        return open(self.state_log).read().splitlines() if os.path.exists(self.state_log) else []

    def states(self):
        """The state log without its precache lines: what a level entry found
        in memory already depends on what this machine drew before."""
        return [line for line in self.raw_states() if not line.startswith("# precache ")]

    def report(self):
        tail = "\n  ".join([line for line in self.log().splitlines() if line.strip()][-15:])
        return f"--- {self.role} log:\n  {tail}"


class Game:
    """What one game is played with: the players, the packet rate, the
    network mode, creatures or none, the game mode, the generators' seed, the
    ticks to compare and the test switches every instance gets."""

    def __init__(self, players, rate=1, topology="peer", monsters=False, coop=False, seed=11, ticks=3000,
                 env=None):
        self.players = players
        self.rate = rate
        self.topology = topology
        self.monsters = monsters
        self.coop = coop
        self.seed = seed
        self.ticks = ticks
        self.env = env or {}

    def switches(self):
        # Straight into the first level, as a network game started from the
        # menus would be, past the title and the menus.
        out = ["/f%d" % self.rate, "/l1"]
        if not self.monsters:
            out.append("/m")
        if self.coop:
            out.append("/c2")
        if self.topology == "relay":
            out.append("/i0")
        return out


def wait_for(condition, limit, what):
    deadline = time.monotonic() + limit
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(f"no {what} within {limit} s")
        time.sleep(0.1)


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


def levels_of(lines):
    """The log cut where each level begins: one list of lines per level."""
    levels = []
    for line in lines:
        if line.startswith("# level ") or not levels:
            levels.append([])
        levels[-1].append(line)
    return levels


def last_tick(lines):
    ticks = [int(line.split()[0]) for line in lines if TICK_LINE.match(line)]
    return ticks[-1] if ticks else None


def start_game(args, work, label, host_ns, joiner_nss, address_of, game, extra_env=None):
    """The host and a joiner in each of the joiner namespaces, started one
    after the other; the instances, still running."""
    players = 1 + len(joiner_nss)
    env = {"TOLMAR_CLOCK_RATE": str(args.clock_rate), "TOLMAR_TICK_LIMIT": str(game.ticks + MARGIN), **game.env}
    extra_env = extra_env or {}
    instances = []
    try:
        host = Instance(host_ns, work, f"{label}-host", args.archive, args.program,
                        ["--host", str(GAME_PORT), "--name", "anna", *game.switches()],
                        {**env, "TOLMAR_HOST_START": str(players), "TOLMAR_RANDOM_INPUT": str(game.seed),
                         **extra_env.get(0, {})})
        instances.append(host)
        # The host's session first (its router check starts with it): a
        # joiner's requests go unanswered for a while only.
        deadline = time.monotonic() + 60
        while "router:" not in host.log() and host.proc.poll() is None and time.monotonic() < deadline:
            time.sleep(0.1)
        for i, ns in enumerate(joiner_nss, start=1):
            joiner = Instance(ns, work, f"{label}-join{i}", args.archive, args.program,
                              ["--join", address_of(i), "--name", f"player{i}", *game.switches()],
                              {**env, "TOLMAR_RANDOM_INPUT": str(game.seed + 13 * i), **extra_env.get(i, {})})
            instances.append(joiner)
            # One joiner in the lobby before the next asks: the host numbers
            # its players in the order they arrive. The last may pass the
            # lobby by as the game starts.
            deadline = time.monotonic() + 60
            while (not any(f"join -> {state}" in joiner.log() for state in ("Lobby", "Starting", "Game"))
                   and joiner.proc.poll() is None and time.monotonic() < deadline):
                time.sleep(0.1)
        return instances
    except BaseException:
        for one in instances:
            one.kill()
        raise


def finish_game(args, label, instances):
    """Waits for every instance to end by itself, and sees that each ended
    cleanly in a game of all of them."""
    try:
        codes = [one.wait(args.limit) for one in instances]
        expect(codes == [0] * len(instances),
               f"{label}: exit codes {codes}\n" + "\n".join(i.report() for i in instances))
        for i, one in enumerate(instances):
            wanted = f"net: game started its network: {len(instances)} players, I am player {i}"
            expect(wanted in one.log(), f"{label}: {one.role} did not start the game\n{one.report()}")
        return instances
    finally:
        for one in instances:
            one.kill()


def play(args, work, label, host_ns, joiner_nss, address_of, game, extra_env=None):
    """One game from start to end; the instances once they all ended."""
    instances = start_game(args, work, label, host_ns, joiner_nss, address_of, game, extra_env)
    return finish_game(args, label, instances)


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


def check_levels(label, instances, level_count, ticks):
    """Every level but the last the same on every machine to its last line,
    the last one to the tick `ticks`; answers the last tick of each level."""
    logs = [levels_of(one.states()) for one in instances]
    for one, levels in zip(instances, logs):
        expect(len(levels) >= level_count, f"{label}: {one.role} entered {len(levels)} levels\n{one.report()}")
        expect(not any("out of sync" in line for level in levels for line in level),
               f"{label}: {one.role} reports a difference")
    host = logs[0]
    for n in range(level_count):
        last = n == level_count - 1
        first = up_to_tick(host[n], ticks) if last else host[n]
        expect(not last or tick_count(first) >= ticks, f"{label}: the host ran {tick_count(first)} ticks of level {n}")
        for one, levels in zip(instances[1:], logs[1:]):
            mine = up_to_tick(levels[n], ticks) if last else levels[n]
            if mine != first:
                raise AssertionError(f"{label}: level {n} of {one.role}'s state log parts from the host's: "
                                     + first_difference(first, mine))
    return [last_tick(level) for level in host[:level_count - 1]]


def loopback(args, work):
    ns = Namespace("lsl")
    try:
        for players in args.players:
            for rate in args.rates:
                game = Game(players, rate, args.topology, args.monsters, ticks=args.ticks)
                label = f"loopback-{players}p-rate{rate}-{args.topology}"
                instances = play(args, work, label, ns, [ns] * (players - 1), lambda i: "127.0.0.1", game)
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


def joiner_address(i):
    """The joiner's own address on the link to the middle namespace."""
    return f"10.77.{i + 1}.1"


class ImpairedPaths:
    """The namespaces of a host and its joiners and the relay between them;
    a joiner's link is cut while the cut file names it."""

    def __init__(self, work, tag, joiners):
        self.stats = os.path.join(work, f"{tag}-relay.json")
        self.cut_file = os.path.join(work, f"{tag}-cut")
        self.host_ns, self.middle, self.joiner_nss = joiner_paths(tag, joiners)
        self.relay = subprocess.Popen(
            ["ip", "netns", "exec", self.middle.name, sys.executable, RELAY_SCRIPT, "relay", "--listen",
             str(GAME_PORT), "--host", "10.77.1.1", "--stats", self.stats, "--loss", str(LOSS), "--delay-min",
             str(DELAY_MS), "--delay-max", str(DELAY_MS), "--delay-share", str(DELAYED_SHARE), "--cut-file",
             self.cut_file], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def play(self, args, work, label, game, extra_env=None):
        return play(args, work, label, self.host_ns, self.joiner_nss[:game.players - 1],
                    lambda i: f"10.77.{i + 1}.2", game, extra_env)

    def start(self, args, work, label, game):
        return start_game(args, work, label, self.host_ns, self.joiner_nss[:game.players - 1],
                          lambda i: f"10.77.{i + 1}.2", game)

    def cut(self, joiner):
        with open(self.cut_file + ".new", "w") as f:
            f.write(joiner_address(joiner) + "\n")
        os.rename(self.cut_file + ".new", self.cut_file)

    def mend(self):
        if os.path.exists(self.cut_file):
            os.unlink(self.cut_file)

    def close(self):
        self.mend()
        self.relay.send_signal(signal.SIGTERM)
        try:
            self.relay.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.relay.kill()
        for ns in (self.host_ns, self.middle, *self.joiner_nss):
            ns.close()


def impaired(args, work):
    paths = ImpairedPaths(work, "lsi", max(args.players) - 1)
    try:
        for players in args.players:
            for rate in args.rates:
                game = Game(players, rate, args.topology, args.monsters, ticks=args.ticks)
                label = f"impaired-{players}p-rate{rate}-{args.topology}" + ("-creatures" if args.monsters else "")
                instances = paths.play(args, work, label, game)
                check_same(label, instances, args.ticks)
                print(f"{label}: {args.ticks} ticks alike", flush=True)
    finally:
        paths.close()


def loaded_next_level(one):
    levels = levels_of(one.raw_states())
    return len(levels) > 1 and any(line.startswith("# precache ") for line in levels[1])


def hold_inputs_over_level_change(paths, host):
    """Cuts the first joiner's link from the first level's test exit until
    the host has loaded the next level (6 s at the most), so that the inputs
    he sent for the last ticks of the first level reach the others only
    as they enter the next one."""
    wait_for(lambda: "# test exit" in host.states() or host.proc.poll() is not None, 120, "test exit")
    paths.cut(1)
    try:
        deadline = time.monotonic() + 6
        while host.proc.poll() is None and time.monotonic() < deadline and not loaded_next_level(host):
            time.sleep(0.05)
    finally:
        paths.mend()


def coop(args, work):
    paths = ImpairedPaths(work, "lsk", 2)
    try:
        # The first two levels end at tick TICKS; the third plays to it and
        # on until the tick limit.
        exits = f"{args.ticks},{args.ticks}"
        for seed in args.seeds:
            game = Game(3, coop=True, seed=seed, ticks=args.ticks, env={"TOLMAR_TEST_EXIT": exits})
            label = f"coop-seed{seed}"
            instances = paths.start(args, work, label, game)
            try:
                hold_inputs_over_level_change(paths, instances[0])
            finally:
                finish_game(args, label, instances)
            ends = check_levels(label, instances, 3, args.ticks)
            for one in instances:
                expect(any(line.startswith("# level 0 2 ") for line in one.states()),
                       f"{label}: {one.role} never reached the third level")
            print(f"{label}: three levels alike; the first two ended at ticks {ends} on every machine", flush=True)
    finally:
        paths.close()


def outage(args, work):
    paths = ImpairedPaths(work, "lso", 2)
    instances = []
    try:
        game = Game(3, ticks=args.ticks)
        instances = paths.start(args, work, "outage", game)
        host, cut_one, other = instances
        # The game runs: the host is well into the level.
        wait_for(lambda: tick_count(host.states()) >= args.ticks // 4 or host.proc.poll() is not None, args.limit,
                 "running game")
        # The notice may have shown already while the game started.
        notice, removed = "net: waiting notice: WAITING FOR", "net: waiting notice removed"
        before = {one.role: (one.log().count(notice), one.log().count(removed)) for one in (host, other)}
        cut_at = tick_count(host.states())
        paths.cut(1)
        cut = time.monotonic()
        try:
            wait_for(lambda: all(one.log().count(notice) > before[one.role][0] for one in (host, other)),
                     LONGEST_CUT, "waiting notice")
            time.sleep(max(0.0, SHORTEST_CUT - (time.monotonic() - cut)))
        finally:
            paths.mend()
        held = time.monotonic() - cut
        finish_game(args, "outage", instances)
        check_same("outage", instances, args.ticks)
        for one in (host, other):
            expect(one.log().count(removed) > before[one.role][1], f"the notice stayed on {one.role}\n{one.report()}")
        expect(cut_at < args.ticks, f"the host ran all {cut_at} ticks before the cut")
        print(f"outage: the first joiner's link cut at the host's tick {cut_at} for {held:.1f} s; the others "
              f"showed the notice, and {args.ticks} ticks are alike")
    finally:
        for one in instances:
            one.kill()
        paths.close()


def difference(args, work):
    ns = Namespace("lsd")
    try:
        at = args.ticks // 2
        instances = play(args, work, "difference", ns, [ns], lambda i: "127.0.0.1", Game(2, ticks=args.ticks),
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
        game = Game(2, ticks=args.ticks)
        instances = start_game(args, work, "chat", ns, [ns], lambda i: "127.0.0.1", game,
                               {1: {"TOLMAR_TEST_KEYS": feed}})
        try:
            joiner = instances[1]
            deadline = time.monotonic() + 120
            while tick_count(joiner.states()) < 30 and joiner.proc.poll() is None and time.monotonic() < deadline:
                time.sleep(0.05)
            expect(tick_count(joiner.states()) >= 30, f"the joiner's game never ran\n{joiner.report()}")
            # Shift held around F2, each for a few frames.
            with open(feed, "a") as keys:
                keys.write("2a+\nframes 4\n3c+\nframes 4\n3c-\n2a-\n")
        except BaseException:
            for one in instances:
                one.kill()
            raise
        host, joiner = finish_game(args, "chat", instances)
        expect(any(line.startswith("# chat") for line in host.states()),
               f"the host did not receive the chat line\n{host.report()}\n{joiner.report()}")
        expect(not any(line.startswith("# chat") for line in joiner.states()), "the joiner received its own line")
        print("chat: the host received the joiner's line")
    finally:
        ns.close()


SCENARIOS = {"loopback": loopback, "impaired": impaired, "coop": coop, "outage": outage, "difference": difference,
             "chat": chat}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("scenario", choices=tuple(SCENARIOS))
    parser.add_argument("--program", required=True)
    parser.add_argument("--archive", required=True)
    parser.add_argument("--ticks", type=int, default=3000)
    parser.add_argument("--clock-rate", type=int, default=8)
    parser.add_argument("--limit", type=int, default=240)
    parser.add_argument("--players", type=int, nargs="+", default=[2, 3])
    parser.add_argument("--rates", type=int, nargs="+", default=[1, 2, 4])
    parser.add_argument("--topology", choices=("peer", "relay"), default="peer")
    parser.add_argument("--monsters", action="store_true")
    parser.add_argument("--seeds", type=int, nargs="+", default=[11])
    args = parser.parse_args()
    args.archive = os.path.abspath(args.archive)
    args.program = os.path.abspath(args.program)
    work = tempfile.mkdtemp(prefix="tolmar-lockstep-")
    try:
        SCENARIOS[args.scenario](args, work)
    except AssertionError as failure:
        print(f"FAILED: {failure}")
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
