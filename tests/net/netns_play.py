#!/usr/bin/env python3
"""Plays the game protocol between real processes inside network namespaces
made for the run, so that no datagram can leave the machine.

Scenarios (each ends by itself within its time limit and removes its
namespaces):
  impaired   a host and a joiner in two namespaces whose only path is a
             relay in a third that loses, delays and reorders datagrams;
             both deliver every message in order and end cleanly
  full       seven joiners fill a game; an eighth is turned away; the eight
             players then exchange messages through the host
  lan        a LAN query written here gets the host's reply, byte for byte
  exit       a peer that stops answering holds the host's exit up no longer
             than the exit handler's wait
  starts     twenty games started through such a relay that loses a fifth
             of the datagrams each way and delays most by 30 ms, and in
             every other game also the first start acknowledgement or all of
             them, while the joiner sends from its first moment in the game:
             every game starts and carries every message

Helpers run inside a namespace by this same script:
  relay      the lossy, delaying relay
  query      sends one LAN query and prints the reply as hex
"""
import argparse
import heapq
import json
import os
import random
import select
import signal
import socket
import struct
import subprocess
import sys
import threading
import time

SCRIPT = os.path.abspath(__file__)
# Hosts look for a relay and STUN servers that do not exist, never the
# built-in ones (nothing could leave the namespaces anyway).
os.environ.setdefault("TOLMAR_RELAY_URL", "https://relay.invalid")
os.environ.setdefault("TOLMAR_STUN_SERVERS", "")
GAME_PORT = 23513
LAN_PORT = 23514


def ip(*args):
    subprocess.run(["ip", *args], check=True, stdout=subprocess.DEVNULL, timeout=10)


class Namespace:
    """A network namespace of its own with loopback up; deleted on close."""

    def __init__(self, role):
        self.name = f"tolmar-{role}-{os.getpid()}"
        ip("netns", "add", self.name)
        ip("-n", self.name, "link", "set", "lo", "up")

    def link(self, other, own_address, other_address):
        """A veth pair between the two namespaces, one /24 address each."""
        here, there = f"v{other.name[-12:]}"[:15], f"v{self.name[-12:]}"[:15]
        ip("-n", self.name, "link", "add", here, "type", "veth", "peer", "name", there, "netns", other.name)
        ip("-n", self.name, "addr", "add", own_address + "/24", "dev", here)
        ip("-n", other.name, "addr", "add", other_address + "/24", "dev", there)
        ip("-n", self.name, "link", "set", here, "up")
        ip("-n", other.name, "link", "set", there, "up")

    def start(self, args, name, env=None, stdin=None):
        return Child(["ip", "netns", "exec", self.name, *args], name, env=env, stdin=stdin)

    def close(self):
        subprocess.run(["ip", "netns", "del", self.name], stderr=subprocess.DEVNULL, timeout=10)


class Child:
    """A process whose output lines are collected as they come."""

    def __init__(self, argv, name, env=None, stdin=None):
        self.name = name
        self.lines = []
        self.err = []
        self.proc = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                     env=None if env is None else {**os.environ, **env}, stdin=stdin)
        self._readers = [threading.Thread(target=self._read, args=(self.proc.stdout, self.lines), daemon=True),
                         threading.Thread(target=self._read, args=(self.proc.stderr, self.err), daemon=True)]
        for reader in self._readers:
            reader.start()

    @staticmethod
    def _read(stream, into):
        for line in stream:
            into.append((time.monotonic(), line.rstrip("\n")))

    def wait_line(self, text, limit):
        end = time.monotonic() + limit
        while time.monotonic() < end:
            for stamp, line in list(self.lines):
                if text in line:
                    return stamp
            if self.proc.poll() is not None:
                # Ended: once the readers have read all it wrote, look once more.
                for reader in self._readers:
                    reader.join(timeout=30)
                if not any(text in line for _, line in self.lines):
                    break
            time.sleep(0.01)
        raise AssertionError(f"{self.name}: no line with {text!r}\n{self.report()}")

    def wait(self, limit):
        try:
            code = self.proc.wait(timeout=limit)
        except subprocess.TimeoutExpired:
            self.kill()
            raise AssertionError(f"{self.name}: still running after {limit} s\n{self.report()}")
        for reader in self._readers:
            reader.join(timeout=2)
        return code

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait(timeout=10)

    def stdout(self):
        return [line for _, line in self.lines]

    def stderr(self):
        return [line for _, line in self.err]

    def report(self):
        out = "\n  ".join(self.stdout()[-15:])
        err = "\n  ".join(self.stderr()[-15:])
        return f"--- {self.name} stdout:\n  {out}\n--- {self.name} stderr:\n  {err}"


def expect(condition, message, *children):
    if not condition:
        raise AssertionError(message + "\n" + "\n".join(c.report() for c in children))


def tool_args(tool, *args):
    return [tool, *[str(a) for a in args]]


# --- the relay that stands for a bad network ---

def relay_main(args):
    """Forwards UDP between joiners and the host, one upstream socket per
    joiner address, losing and delaying each datagram on its own draw so
    that later ones overtake earlier ones. With --delay-share only that
    share is delayed and the rest goes at once; with --drop-type the first
    --drop-count game datagrams of that type (0: all of them) are lost as
    well. With --cut-file, every datagram from or to a joiner whose address
    that file lists is lost while the file is there: the joiner's link is
    cut."""
    rnd = random.Random(args.seed)
    front = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    front.bind(("0.0.0.0", args.listen))
    upstream = (args.host, GAME_PORT)
    by_client, client_of = {}, {}
    queue, counter = [], 0
    stats = {"forwarded": 0, "dropped": 0, "overtaken": 0, "dropped_by_type": 0, "cut": 0}
    last_order = {}
    cut = {"read": 0.0, "addresses": set()}

    def cut_off(address):
        now = time.monotonic()
        if args.cut_file and now - cut["read"] > 0.05:
            cut["read"] = now
            try:
                with open(args.cut_file) as f:
                    cut["addresses"] = set(f.read().split())
            except OSError:
                cut["addresses"] = set()
        return address in cut["addresses"]

    def stop(*_):
        with open(args.stats, "w") as f:
            json.dump(stats, f)
        sys.exit(0)

    signal.signal(signal.SIGTERM, stop)

    def schedule(sock, data, dest, direction):
        nonlocal counter
        counter += 1
        if cut_off(direction[1][0]):
            stats["cut"] += 1
            return
        if (args.drop_type is not None and data[:2] == b"TL" and len(data) >= 3 and data[2] == args.drop_type
                and (args.drop_count == 0 or stats["dropped_by_type"] < args.drop_count)):
            stats["dropped_by_type"] += 1
            return
        if rnd.random() < args.loss:
            stats["dropped"] += 1
            return
        delay = 0.0
        if args.delay_share >= 1 or rnd.random() < args.delay_share:
            delay = rnd.uniform(args.delay_min, args.delay_max)
        due = time.monotonic() + delay / 1000.0
        heapq.heappush(queue, (due, counter, sock, data, dest, direction))

    while True:
        timeout = max(0.0, queue[0][0] - time.monotonic()) if queue else 0.5
        ready, _, _ = select.select([front, *client_of.keys()], [], [], timeout)
        for sock in ready:
            data, source = sock.recvfrom(4096)
            if sock is front:
                up = by_client.get(source)
                if up is None:
                    up = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
                    up.bind(("0.0.0.0", 0))
                    by_client[source], client_of[up] = up, source
                schedule(up, data, upstream, ("up", source))
            else:
                schedule(front, data, client_of[sock], ("down", client_of[sock]))
        now = time.monotonic()
        while queue and queue[0][0] <= now:
            _, order, sock, data, dest, direction = heapq.heappop(queue)
            if order < last_order.get(direction, 0):
                stats["overtaken"] += 1
            last_order[direction] = max(order, last_order.get(direction, 0))
            sock.sendto(data, dest)
            stats["forwarded"] += 1


# --- scenarios ---

def relayed_game(args, namespaces, relay_args, tool_args_extra, label, children):
    """Hosts and joins one game through a relay in the middle namespace and
    sees both players done with every message in order; answers the relay's
    statistics."""
    host_ns, middle, joiner_ns = namespaces
    stats_file = f"/tmp/tolmar-relay-{os.getpid()}-{label}.json"
    relay = middle.start([sys.executable, SCRIPT, "relay", "--listen", str(GAME_PORT), "--host", "10.77.1.1",
                          "--stats", stats_file, *relay_args], f"relay {label}")
    children.append(relay)
    common = ["--send", args.send, *tool_args_extra, "--quiet", "--timeout", args.limit]
    host = host_ns.start(tool_args(args.tool, "host", "--name", "ANNA", *common), f"host {label}")
    children.append(host)
    host.wait_line("session", 10)
    joiner = joiner_ns.start(tool_args(args.tool, "join", "10.77.2.2", "--name", "BERT", *common), f"joiner {label}")
    children.append(joiner)
    codes = [joiner.wait(args.limit + 10), host.wait(args.limit + 10)]
    relay.proc.send_signal(signal.SIGTERM)
    relay.wait(10)
    with open(stats_file) as f:
        stats = json.load(f)
    os.unlink(stats_file)
    expect(codes == [0, 0], f"{label}: exit codes {codes}, relay {stats}", host, joiner)
    for child, other in ((host, 1), (joiner, 0)):
        wanted = f"done with player {other}: sent {args.send}, received {args.send} in order"
        expect(wanted in child.stdout(), f"{label}: {child.name} did not finish", child)
    return stats


def relay_namespaces(tag):
    """A host's and a joiner's namespace, each linked only to a middle one."""
    made = []
    try:
        for role in "hmj":
            made.append(Namespace(f"{tag}{role}"))
        host_ns, middle, joiner_ns = made
        host_ns.link(middle, "10.77.1.1", "10.77.1.2")
        joiner_ns.link(middle, "10.77.2.1", "10.77.2.2")
        return host_ns, middle, joiner_ns
    except BaseException:
        for ns in made:
            ns.close()
        raise


def impaired(args):
    namespaces = ()
    children = []
    try:
        namespaces = relay_namespaces("i")
        stats = relayed_game(args, namespaces, ["--loss", str(args.loss), "--delay-min", "10", "--delay-max", "60"],
                             [], "impaired", children)
        # The path really was bad: a fair share lost and some overtaking.
        total = stats["forwarded"] + stats["dropped"]
        expect(stats["dropped"] > total * args.loss / 2 and stats["overtaken"] > 0, f"relay stats {stats}")
        print(f"impaired: {args.send} messages each way in order; relay {stats}")
    finally:
        for child in children:
            child.kill()
        for ns in namespaces:
            ns.close()


def full(args):
    ns = Namespace("full")
    children = []
    try:
        host = ns.start(tool_args(args.tool, "host", "--name", "HOST", "--players", 8, "--hold-ms", 1500,
                                  "--send", 20, "--quiet", "--timeout", 40), "host")
        children.append(host)
        host.wait_line("session", 10)
        joiners = []
        for i in range(7):
            joiners.append(ns.start(tool_args(args.tool, "join", "127.0.0.1", "--name", f"P{i + 1}", "--send", 20,
                                              "--quiet", "--timeout", 40), f"joiner {i + 1}"))
        children.extend(joiners)
        host.wait_line("lobby: HOST, P", 10)
        host.wait_line("holding", 15)
        eighth = ns.start(tool_args(args.tool, "join", "127.0.0.1", "--name", "LATE", "--timeout", 20), "eighth")
        children.append(eighth)
        expect(eighth.wait(25) == 1, "the eighth joiner was not turned away", eighth, host)
        expect("failed: THAT GAME IS FULL" in eighth.stdout(), "wrong failure", eighth)
        expect(any('net: join -> Failed("THAT GAME IS FULL")' in line for line in eighth.stderr()),
               "no failure line in the log", eighth)
        for child in [host, *joiners]:
            expect(child.wait(45) == 0, f"{child.name} did not end cleanly", child)
            expect(sum("received 20 in order" in line for line in child.stdout()) == 7,
                   f"{child.name} missed messages", child)
        print("full: the eighth joiner was turned away; 8 players exchanged 20 messages each")
    finally:
        for child in children:
            child.kill()
        ns.close()


def lan_reply_expected(name, port, players, session):
    return b"TL" + bytes([21, 1, len(name)]) + name.encode() + struct.pack("<HBI", port, players, session)


def lan(args):
    ns = Namespace("lan")
    children = []
    try:
        host = ns.start(tool_args(args.tool, "host", "--name", "Lan-Host", "--port", 24000, "--timeout", 20), "host")
        children.append(host)
        host.wait_line("session", 10)
        session = int(next(l for l in host.stdout() if l.startswith("session")).split()[1])
        want = lan_reply_expected("LAN-HOST", 24000, 1, session)
        for port, query in ((LAN_PORT, "544c1401"), (LAN_PORT, "544c14"), (24000, "544c1401")):
            out = subprocess.run(["ip", "netns", "exec", ns.name, sys.executable, SCRIPT, "query", "--port",
                                  str(port), "--hex", query], capture_output=True, text=True, timeout=15)
            expect(out.returncode == 0, f"no reply on port {port}: {out.stdout}{out.stderr}", host)
            got = bytes.fromhex(out.stdout.strip())
            expect(got == want, f"reply {got!r}, expected {want!r}", host)
        print(f"lan: the reply is {want.hex()}")
    finally:
        for child in children:
            child.kill()
        ns.close()


def query_main(args):
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.settimeout(2)
    for _ in range(3):
        sock.sendto(bytes.fromhex(args.hex), ("127.0.0.1", args.port))
        try:
            data, _ = sock.recvfrom(2048)
            print(data.hex())
            return 0
        except socket.timeout:
            continue
    return 1


def exit_bound(args):
    ns = Namespace("exit")
    children = []
    try:
        host = ns.start(tool_args(args.tool, "host", "--name", "HOST", "--send", 10, "--send-delay-ms", 500,
                                  "--no-wait", "--quiet", "--timeout", 20), "host")
        children.append(host)
        host.wait_line("session", 10)
        # It would wait for the host's messages; it is frozen before they come.
        joiner = ns.start(tool_args(args.tool, "join", "127.0.0.1", "--send", 10, "--send-delay-ms", 5000,
                                    "--timeout", 20), "joiner")
        children.append(joiner)
        joiner.wait_line("game:", 10)
        joiner.proc.send_signal(signal.SIGSTOP)
        leaving = host.wait_line("exiting", 10)
        expect(host.wait(10) == 0, "the host did not end cleanly", host)
        held = time.monotonic() - leaving
        expect(1.3 <= held <= 3.0, f"the exit took {held:.2f} s; the wait is 1.5 s", host)
        joiner.proc.send_signal(signal.SIGCONT)
        print(f"exit: held {held:.2f} s by a silent peer")
    finally:
        for child in children:
            child.kill()
        ns.close()


START_ACK = 14
START_TRIES = 20
START_LANES = 4


def start_lane(args, lane, tries, failed):
    """A host's, a middle and a joiner's namespace of their own; plays the
    given tries in turn until they are done or one of any lane failed."""
    namespaces = ()
    children = []
    try:
        namespaces = relay_namespaces(f"s{lane}")
        for attempt in tries:
            if failed.is_set():
                return
            # Odd tries lose no start acknowledgement on purpose, tries 2, 6,
            # ... the first, tries 4, 8, ... every one.
            drop_acks = None if attempt % 2 else 1 if attempt % 4 == 2 else 0
            relay_args = ["--loss", "0.2", "--delay-min", "30", "--delay-max", "30", "--delay-share", "0.8",
                          "--seed", str(attempt)]
            if drop_acks is not None:
                relay_args += ["--drop-type", str(START_ACK), "--drop-count", str(drop_acks)]
            stats = relayed_game(args, namespaces, relay_args, ["--tick-ms", 30], f"try {attempt}", children)
            lost = stats["dropped_by_type"]
            expect(lost == 0 if drop_acks is None else lost == 1 if drop_acks == 1 else lost >= 1,
                   f"try {attempt}: relay {stats}")
            print(f"try {attempt}: started; relay {stats}", flush=True)
    finally:
        for child in children:
            child.kill()
        for ns in namespaces:
            ns.close()


def starts(args):
    failed = threading.Event()
    failures = []

    def lane_main(lane):
        try:
            start_lane(args, lane, range(lane + 1, START_TRIES + 1, START_LANES), failed)
        except AssertionError as failure:
            failures.append(failure)
            failed.set()

    lanes = [threading.Thread(target=lane_main, args=(lane,)) for lane in range(START_LANES)]
    for lane in lanes:
        lane.start()
    for lane in lanes:
        lane.join()
    if failures:
        raise failures[0]
    print(f"starts: {START_TRIES} of {START_TRIES} games started and carried {args.send} messages each way")


def main():
    parser = argparse.ArgumentParser()
    sub = parser.add_subparsers(dest="what", required=True)
    for name in ("impaired", "full", "lan", "exit", "starts"):
        p = sub.add_parser(name)
        p.add_argument("--tool", required=True)
        # A started game carries fewer messages, paced: long enough that
        # the joiner still sends when a start left unsettled would fail.
        p.add_argument("--send", type=int, default=180 if name == "starts" else 2000)
        p.add_argument("--loss", type=float, default=0.2)
        p.add_argument("--limit", type=int, default=40 if name == "starts" else 90)
    p = sub.add_parser("relay")
    p.add_argument("--listen", type=int, required=True)
    p.add_argument("--host", required=True)
    p.add_argument("--loss", type=float, required=True)
    p.add_argument("--delay-min", type=float, required=True)
    p.add_argument("--delay-max", type=float, required=True)
    p.add_argument("--stats", required=True)
    p.add_argument("--seed", type=int, default=21)
    p.add_argument("--delay-share", type=float, default=1.0)
    p.add_argument("--drop-type", type=int)
    p.add_argument("--drop-count", type=int, default=1)
    p.add_argument("--cut-file")
    p = sub.add_parser("query")
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--hex", required=True)
    args = parser.parse_args()
    if args.what == "relay":
        return relay_main(args)
    if args.what == "query":
        return query_main(args)
    {"impaired": impaired, "full": full, "lan": lan, "exit": exit_bound, "starts": starts}[args.what](args)
    return 0


def run(main):
    """Ends the process with main's code, or 1 with the failed expectation."""
    try:
        sys.exit(main())
    except AssertionError as failure:
        print(f"FAILED: {failure}")
        sys.exit(1)


if __name__ == "__main__":
    run(main)
