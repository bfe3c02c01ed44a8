#!/usr/bin/env python3
"""Port forwarding, public-address discovery and the port self-test on a home
network made of network namespaces for the run, so that nothing leaves the
machine:

  client 192.168.77.2 --lan-- router 192.168.77.1 | 100.128.0.1 --wan-- outside 100.128.0.2

The router forwards with masquerading (nftables) and runs miniupnpd (UPnP and
NAT-PMP); the outside runs an address-echo service (this script) and a STUN
server (coturn). The network tool runs in the client.

Scenarios (each ends by itself and removes its namespaces):
  upnp       hosting maps the port by UPnP (upnpc -l lists it), the public
             address is the router's outside one, the self-test passes through
             a hairpin rule, and stopping removes the mapping
  natpmp     with UPnP off the port is mapped by NAT-PMP and unmapped at stop
  nohairpin  without the hairpin rule the self-test reports no answer
  address    the public address from the echo service alone, then from STUN
             alone
  doublenat  a second router (masquerading only) stands between the first
             and the outside: the route trace shows it, the first router
             cannot forward, and the status says the host is behind another
             NAT

Helper run inside a namespace by this same script:
  echo       answers every GET with the caller's address
"""
import argparse
import http.server
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from netns_play import Namespace, expect, ip  # noqa: E402

SCRIPT = os.path.abspath(__file__)
GAME_PORT = 23513
WAN, OUTSIDE = "100.128.0.1", "100.128.0.2"
LAN_ROUTER, CLIENT = "192.168.77.1", "192.168.77.2"
# With a second router: the first router's outside and the second's inside.
INNER_WAN, FRONT = "10.9.0.2", "10.9.0.1"

MINIUPNPD_CONF = """ext_ifname=wan
listening_ip=lan
enable_natpmp=yes
enable_upnp={upnp}
secure_mode=yes
system_uptime=yes
friendly_name=Test Gateway
allow 1024-65535 192.168.77.0/24 1024-65535
deny 0-65535 0.0.0.0/0 0-65535
"""

# The chains miniupnpd fills, and masquerading toward the outside.
RULESET = """table inet filter {
  chain forward { type filter hook forward priority 0; policy accept; jump miniupnpd; }
  chain miniupnpd { }
  chain prerouting { type nat hook prerouting priority -100; policy accept; jump prerouting_miniupnpd; }
  chain postrouting { type nat hook postrouting priority 100; policy accept; jump postrouting_miniupnpd;
                      oifname "wan" masquerade; }
  chain prerouting_miniupnpd { }
  chain postrouting_miniupnpd { }
}
"""

# Traffic from inside to the router's own outside address comes back in to
# the client, sent on as from the router so that the client takes it.
HAIRPIN = f"""table ip hairpin {{
  chain prerouting {{ type nat hook prerouting priority -110; policy accept;
                      iifname "lan" ip daddr {WAN} udp dport {GAME_PORT} dnat to {CLIENT}:{GAME_PORT}; }}
  chain postrouting {{ type nat hook postrouting priority 110; policy accept;
                       iifname "lan" oifname "lan" masquerade; }}
}}
"""


def run_in(ns, *args, timeout=15):
    out = subprocess.run(["ip", "netns", "exec", ns.name, *args], capture_output=True, text=True, timeout=timeout)
    return out.stdout + out.stderr


def wait_listening(ns, kind, port, limit=60):
    """Waits until a socket of the kind ("u" UDP, "t" TCP) listens on the
    port inside the namespace."""
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        for line in run_in(ns, "ss", "-Hln" + kind).splitlines():
            fields = line.split()
            if len(fields) > 3 and fields[3].endswith(f":{port}"):
                return
        time.sleep(0.05)
    raise AssertionError(f"nothing listens on {port} in {ns.name}")


def wait_running(ns, interface, limit=60):
    """Waits until the interface is running (its carrier seen): the kernel
    marks a new link's carrier some time after both ends are up, and the
    program passes over an interface that is not running yet."""
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        if "state UP" in run_in(ns, "ip", "-o", "link", "show", "dev", interface):
            return
        time.sleep(0.05)
    raise AssertionError(f"{interface} in {ns.name} never came up")


def pair(a, a_if, a_addr, b, b_if, b_addr):
    ip("-n", a.name, "link", "add", a_if, "type", "veth", "peer", "name", b_if, "netns", b.name)
    ip("-n", a.name, "addr", "add", a_addr + "/24", "dev", a_if)
    ip("-n", b.name, "addr", "add", b_addr + "/24", "dev", b_if)
    ip("-n", a.name, "link", "set", a_if, "up")
    ip("-n", b.name, "link", "set", b_if, "up")
    wait_running(a, a_if)
    wait_running(b, b_if)


class HomeNetwork:
    def __init__(self, upnp=True, hairpin=True, double_nat=False):
        self.dir = tempfile.TemporaryDirectory(prefix="tolmar-router-")
        self.client, self.router, self.outside = Namespace("c"), Namespace("r"), Namespace("o")
        self.front = Namespace("f") if double_nat else None
        self.children = []
        pair(self.router, "lan", LAN_ROUTER, self.client, "eth0", CLIENT)
        ip("-n", self.client.name, "route", "add", "default", "via", LAN_ROUTER)
        run_in(self.router, "sysctl", "-q", "-w", "net.ipv4.ip_forward=1")
        if double_nat:
            pair(self.router, "wan", INNER_WAN, self.front, "lan", FRONT)
            pair(self.front, "wan", WAN, self.outside, "eth0", OUTSIDE)
            ip("-n", self.router.name, "route", "add", "default", "via", FRONT)
            ip("-n", self.front.name, "route", "add", "default", "via", OUTSIDE)
            run_in(self.front, "sysctl", "-q", "-w", "net.ipv4.ip_forward=1")
            self.nft(RULESET, self.front)
        else:
            pair(self.router, "wan", WAN, self.outside, "eth0", OUTSIDE)
            ip("-n", self.router.name, "route", "add", "default", "via", OUTSIDE)
        self.nft(RULESET)
        if hairpin:
            self.nft(HAIRPIN)
        conf = os.path.join(self.dir.name, "miniupnpd.conf")
        with open(conf, "w") as f:
            f.write(MINIUPNPD_CONF.format(upnp="yes" if upnp else "no"))
        self.start(self.router, ["miniupnpd", "-f", conf, "-d", "-P", os.path.join(self.dir.name, "mu.pid")],
                   "miniupnpd")
        self.start(self.outside, ["turnserver", "-n", "--stun-only", "--listening-ip", OUTSIDE,
                                  "--listening-port", "3478", "--no-cli", "--no-tls", "--no-dtls",
                                  "--pidfile", os.path.join(self.dir.name, "turn.pid"), "--log-file", "stdout"],
                   "coturn")
        self.start(self.outside, [sys.executable, SCRIPT, "echo", "--address", OUTSIDE], "echo")
        # The daemons have opened their sockets: NAT-PMP (and SSDP with UPnP
        # on) on the router, STUN and the echo service outside.
        for ns, kind, port in ((self.router, "u", 5351), (self.outside, "u", 3478), (self.outside, "t", 80),
                               *([(self.router, "u", 1900)] if upnp else [])):
            wait_listening(ns, kind, port)

    def nft(self, ruleset, ns=None):
        subprocess.run(["ip", "netns", "exec", (ns or self.router).name, "nft", "-f", "-"], input=ruleset,
                       text=True, check=True, timeout=10)

    def start(self, ns, argv, name, env=None, stdin=None):
        child = ns.start(argv, name, env=env, stdin=stdin)
        self.children.append(child)
        return child

    def tool_env(self, stun=True, echo=True):
        servers = ",".join([f"{OUTSIDE}:3478"] * 3) if stun else ""
        urls = ",".join([f"http://{OUTSIDE}/"] * 3) if echo else ""
        # The rendezvous is not under test: its relay and STUN stay inside too.
        return {"TOLMAR_ADDRESS_STUN": servers, "TOLMAR_ECHO_URLS": urls, "TOLMAR_STUN_SERVERS": "",
                "TOLMAR_RELAY_URL": f"https://{OUTSIDE}:1"}

    def mappings(self, ask_upnp=True):
        """What the router's UPnP service lists, and its redirect rules."""
        listed = run_in(self.client, "upnpc", "-l") if ask_upnp else ""
        rules = run_in(self.router, "nft", "list", "chain", "inet", "filter", "prerouting_miniupnpd")
        return listed, rules

    def close(self):
        for child in self.children:
            child.kill()
        for ns in (self.client, self.router, self.outside, self.front):
            if ns:
                ns.close()
        self.dir.cleanup()


def host_and_stop(net, tool, ask_upnp=True):
    """Hosts until the forwarding run and its self-test are done; answers
    the tool, its last status line and the mappings seen while it held."""
    host = net.start(net.client, [tool, "forward", "--timeout", "45"], "host", env=net.tool_env(),
                     stdin=subprocess.PIPE)
    host.wait_line("holding", 50)
    status = [line for line in host.stdout() if line.startswith("forward: ")][-1]
    held = net.mappings(ask_upnp)
    host.proc.stdin.write("stop\n")
    host.proc.stdin.flush()
    host.wait_line("stopped", 20)
    expect(host.wait(10) == 0, "the host did not end cleanly", host)
    return host, status, held


def upnp(args):
    net = HomeNetwork()
    try:
        host, status, (listed, _) = host_and_stop(net, args.tool)
        log = "\n".join(host.stderr())
        expect("ok TEST GATEWAY (UPNP), error -, behind other nat no, self-test 1" in status, status, host)
        expect(f"UDP {GAME_PORT}->{CLIENT}:{GAME_PORT} 'Brax Zolta 3D'" in listed, "upnpc -l:\n" + listed, host)
        for line in (f"router: TEST GATEWAY now forwards UDP {GAME_PORT} to {CLIENT}",
                     f"internet address {WAN} (from ",
                     f"router: port self-test to {WAN}:{GAME_PORT}: came back - port is open",
                     f"router: removed the UDP {GAME_PORT} forward"):
            expect(line in log, f"no log line {line!r}", host)
        after, _ = net.mappings()
        expect(f"{GAME_PORT}->" not in after, "still mapped after the stop:\n" + after, host)
        print("upnp: mapped, reachable through the hairpin, unmapped at stop")
    finally:
        net.close()


def natpmp(args):
    net = HomeNetwork(upnp=False)
    try:
        host, status, (_, rules) = host_and_stop(net, args.tool, ask_upnp=False)
        log = "\n".join(host.stderr())
        expect("ok YOUR ROUTER (NAT-PMP), error -" in status and "self-test 1" in status, status, host)
        expect(f"dnat ip to {CLIENT}:{GAME_PORT}" in rules, "router rules:\n" + rules, host)
        expect(f"router: NAT-PMP router {LAN_ROUTER} now forwards UDP {GAME_PORT}" in log, "no NAT-PMP line", host)
        expect("router: no UPnP router answered" in log, "UPnP answered", host)
        # The router drops the rule once it has handled the unmapping.
        deadline = time.monotonic() + 30
        while f"to {CLIENT}:{GAME_PORT}" in net.mappings(ask_upnp=False)[1] and time.monotonic() < deadline:
            time.sleep(0.05)
        _, after = net.mappings(ask_upnp=False)
        expect(f"to {CLIENT}:{GAME_PORT}" not in after, "still mapped after the stop:\n" + after, host)
        print("natpmp: mapped without UPnP and unmapped at stop")
    finally:
        net.close()


def nohairpin(args):
    net = HomeNetwork(hairpin=False)
    try:
        host, status, _ = host_and_stop(net, args.tool, ask_upnp=False)
        expect("(UPNP)" in status and "self-test 0" in status, status, host)
        expect(f"router: port self-test to {WAN}:{GAME_PORT}: no answer" in "\n".join(host.stderr()),
               "no self-test line", host)
        print("nohairpin: the self-test reports no answer")
    finally:
        net.close()


def address(args):
    net = HomeNetwork()
    try:
        for what, env in (("echo", net.tool_env(stun=False)), ("STUN", net.tool_env(echo=False))):
            finder = net.start(net.client, [args.tool, "address", "--timeout", "20"], what, env=env)
            finder.wait_line(f"internet address {WAN} from ", 25)
            expect(finder.wait(5) == 0, f"{what}: the tool failed", finder)
            label = "ECHO" if what == "echo" else "STUN"
            expect(any(f"from {label} " in line for line in finder.stdout()), f"{what}: wrong provider", finder)
        print("address: the router's outside address from echo and from STUN")
    finally:
        net.close()


def doublenat(args):
    net = HomeNetwork(hairpin=False, double_nat=True)
    try:
        host, status, _ = host_and_stop(net, args.tool, ask_upnp=False)
        log = "\n".join(host.stderr())
        expect(f"router: eth0: first hops Some({LAN_ROUTER}), Some({FRONT})" in log, "no route-trace line", host)
        expect(f"internet address None, router in front: Some({FRONT})" in log, "no router in front", host)
        expect("ok -, error TEST GATEWAY SAID NO: " in status and "behind other nat yes" in status, status, host)
        expect("self-test 0" in status, status, host)
        print("doublenat: the router in front is seen and the status says so")
    finally:
        net.close()


class EchoHandler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        body = (self.client_address[0] + "\n").encode()
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def echo_main(args):
    server = http.server.ThreadingHTTPServer((args.address, 80), EchoHandler)
    server.timeout = 0.5
    end = time.monotonic() + 120  # never outlives a scenario
    while time.monotonic() < end:
        server.handle_request()
    return 0


def main():
    parser = argparse.ArgumentParser()
    sub = parser.add_subparsers(dest="what", required=True)
    for name in ("upnp", "natpmp", "nohairpin", "address", "doublenat"):
        sub.add_parser(name).add_argument("--tool", required=True)
    sub.add_parser("echo").add_argument("--address", required=True)
    args = parser.parse_args()
    if args.what == "echo":
        return echo_main(args)
    {"upnp": upnp, "natpmp": natpmp, "nohairpin": nohairpin, "address": address,
     "doublenat": doublenat}[args.what](args)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except AssertionError as failure:
        print(f"FAILED: {failure}")
        sys.exit(1)
