#!/usr/bin/env python3
"""Plays a game found by its code between real processes: a host and a
joiner in namespaces of their own, routed through a third that holds the
relay stand-in (HTTPS, with a certificate of a CA made for the run) and a
STUN stand-in. Each process sees a hosts file of its own that names the
relay and STUN server; nothing can leave the namespaces.

Scenarios (each ends by itself within its time limit and removes its
namespaces):
  code         the host publishes under a fixed code, the joiner types it in
               another spelling, both reach the lobby and play; the relay's
               stored bodies open with the key derived here to the messages
               expected; a relay replay after a reconnection is handled
               once; the STUN decoys change nothing
  unknown-ca   the relay's certificate comes from a CA the client does not
               trust: the code is not published
  refused      the relay answers a post with 201: the code is not published
"""
import argparse
import base64
import datetime
import hashlib
import json
import os
import re
import subprocess
import sys
import tempfile
import time

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.hazmat.primitives.ciphers.aead import ChaCha20Poly1305
from cryptography.x509.oid import NameOID

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from netns_play import Namespace, expect, run, tool_args  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
STANDIN = os.path.join(HERE, "relay_standin.py")
RELAY_NAME = "relay.tolmar.test"
STUN_NAME = "stun.tolmar.test"
SERVICES = "10.61.0.1"
CODE = "WXYZ-2345"
TOPIC_LABEL = b"tolmar-relay-topic:"
KEY_LABEL = b"tolmar-relay-key:"


# --- certificates made for the run ---

def make_ca(name):
    key = ec.generate_private_key(ec.SECP256R1())
    subject = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, name)])
    now = datetime.datetime.now(datetime.timezone.utc)
    cert = (x509.CertificateBuilder().subject_name(subject).issuer_name(subject).public_key(key.public_key())
            .serial_number(x509.random_serial_number()).not_valid_before(now - datetime.timedelta(days=1))
            .not_valid_after(now + datetime.timedelta(days=2))
            .add_extension(x509.BasicConstraints(ca=True, path_length=None), critical=True)
            .add_extension(x509.KeyUsage(digital_signature=True, content_commitment=False, key_encipherment=False,
                                         data_encipherment=False, key_agreement=False, key_cert_sign=True,
                                         crl_sign=True, encipher_only=False, decipher_only=False), critical=True)
            .sign(key, hashes.SHA256()))
    return key, cert


def make_server_cert(ca_key, ca_cert):
    key = ec.generate_private_key(ec.SECP256R1())
    now = datetime.datetime.now(datetime.timezone.utc)
    cert = (x509.CertificateBuilder().subject_name(x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, RELAY_NAME)]))
            .issuer_name(ca_cert.subject).public_key(key.public_key()).serial_number(x509.random_serial_number())
            .not_valid_before(now - datetime.timedelta(days=1)).not_valid_after(now + datetime.timedelta(days=2))
            .add_extension(x509.SubjectAlternativeName([x509.DNSName(RELAY_NAME)]), critical=False)
            .add_extension(x509.BasicConstraints(ca=False, path_length=None), critical=True)
            .sign(ca_key, hashes.SHA256()))
    return key, cert


def write_pem(path, cert=None, key=None):
    with open(path, "wb") as f:
        if cert is not None:
            f.write(cert.public_bytes(serialization.Encoding.PEM))
        if key is not None:
            f.write(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                      serialization.NoEncryption()))


class Files:
    """The run's CA (trusted by the clients), the relay's certificate (signed
    by it, or by a stranger CA), the hosts file and the relay's log."""

    def __init__(self, folder, trusted_relay):
        ca_key, ca_cert = make_ca("tolmar test CA")
        signer = (ca_key, ca_cert) if trusted_relay else make_ca("stranger CA")
        key, cert = make_server_cert(*signer)
        self.ca = os.path.join(folder, "ca.pem")
        self.cert = os.path.join(folder, "relay.pem")
        self.key = os.path.join(folder, "relay.key")
        self.hosts = os.path.join(folder, "hosts")
        self.log = os.path.join(folder, "relay.log")
        write_pem(self.ca, cert=ca_cert)
        write_pem(self.cert, cert=cert)
        write_pem(self.key, key=key)
        with open(self.hosts, "w") as f:
            f.write(f"127.0.0.1 localhost\n{SERVICES} {RELAY_NAME} {STUN_NAME}\n")
        open(self.log, "w").close()

    def entries(self, kind):
        with open(self.log) as f:
            return [e for e in map(json.loads, f) if e["kind"] == kind]


# --- what the relay holds, read with our own derivation ---

def topic_of(code):
    return "tl" + hashlib.sha256(TOPIC_LABEL + code.encode()).digest()[:12].hex()


def open_body(code, body):
    raw = base64.urlsafe_b64decode(body + "=" * (-len(body) % 4))
    key = hashlib.sha256(KEY_LABEL + code.encode()).digest()
    return ChaCha20Poly1305(key).decrypt(raw[:12], raw[12:], None).decode()


# --- the network ---

class World:
    """Host and joiner namespaces routed through the services' one."""

    def __init__(self, files, tool):
        self.files, self.tool = files, tool
        self.services = Namespace("svc")
        self.host_ns = Namespace("rhost")
        self.joiner_ns = Namespace("rjoin")
        self.children = []
        self.services.link(self.host_ns, "10.61.1.1", "10.61.1.2")
        self.services.link(self.joiner_ns, "10.61.2.1", "10.61.2.2")
        run_in(self.services, "ip", "addr", "add", SERVICES + "/32", "dev", "lo")
        run_in(self.services, "sysctl", "-q", "-w", "net.ipv4.ip_forward=1")
        run_in(self.host_ns, "ip", "route", "add", "default", "via", "10.61.1.1")
        run_in(self.joiner_ns, "ip", "route", "add", "default", "via", "10.61.2.1")
        for ns in (self.host_ns, self.joiner_ns):
            wait_carrier(ns)

    def start_relay(self, *extra):
        relay = self.services.start([sys.executable, STANDIN, "--cert", self.files.cert, "--key", self.files.key,
                                     "--log", self.files.log, "--stun", "3478", "--stun-address", SERVICES, *extra], "relay")
        self.children.append(relay)
        relay.wait_line("ready", 10)
        return relay

    def start_tool(self, ns, name, *args):
        # The hosts file is bound over /etc/hosts in the process's own mount
        # namespace, which `ip netns exec` made for it.
        argv = ["sh", "-c", 'mount --bind "$0" /etc/hosts && exec "$@"', self.files.hosts,
                *tool_args(self.tool, *args)]
        child = ns.start(argv, name)
        self.children.append(child)
        return child

    def close(self):
        for child in self.children:
            child.kill()
        for ns in (self.host_ns, self.joiner_ns, self.services):
            ns.close()


def run_in(ns, *argv):
    subprocess.run(["ip", "netns", "exec", ns.name, *argv], check=True, timeout=10)


def wait_carrier(ns, limit=5):
    """A fresh veth end may report no carrier for a moment; the adapter
    list leaves such an adapter out."""
    end = time.monotonic() + limit
    while time.monotonic() < end:
        links = subprocess.run(["ip", "-n", ns.name, "-o", "link"], capture_output=True, text=True).stdout
        if "NO-CARRIER" not in links and "state UP" in links:
            return
        time.sleep(0.05)
    raise AssertionError(f"the links of {ns.name} never came up")


def client_environment(files):
    os.environ["TOLMAR_RELAY_URL"] = "https://" + RELAY_NAME
    os.environ["TOLMAR_STUN_SERVERS"] = f"{STUN_NAME}:3478"
    os.environ["SSL_CERT_FILE"] = files.ca
    os.environ["TOLMAR_TEST_CODE"] = CODE


def count(lines, text):
    return sum(text in line for line in lines)


# --- scenarios ---

def code(args, folder):
    files = Files(folder, trusted_relay=True)
    client_environment(files)
    world = World(files, args.tool)
    try:
        world.start_relay("--drop-after", "2")
        host = world.start_tool(world.host_ns, "host", "host", "--name", "Hosty", "--players", 2, "--hold-ms", 8000,
                                "--send", 20, "--timeout", 40)
        joiner = world.start_tool(world.joiner_ns, "joiner", "join", "wxyz 2345", "--name", "Joe", "--send", 20,
                                  "--timeout", 40)
        expect(host.wait(45) == 0, "the host did not end cleanly", host)
        expect(joiner.wait(45) == 0, "the joiner did not end cleanly", joiner)
        hout, herr, jout, jerr = host.stdout(), host.stderr(), joiner.stdout(), joiner.stderr()
        expect(f"code: {CODE}" in hout, "the host never showed its code", host)
        expect("lobby: HOSTY, JOE" in hout and "lobby: HOSTY, JOE" in jout, "no lobby with both players", host, joiner)
        expect(count(herr, "net: internet sees this game at 10.61.1.2:23513") == 1,
               f"no STUN line; the server saw {files.entries('stun')}", host)
        expect(count(herr, "intro: game code ready (2 addresses)") == 1, "no ready line", host)
        expect(count(herr, "intro: JOE wants to join from [10.61.2.2:") == 1, "the join was not handled once", host)
        expect(count(jerr, "intro: found HOSTY's game at [[::ffff:10.61.1.2]:23513, [::ffff:10.61.1.2]:23513]") == 1,
               "no found line", joiner)
        expect(not any("203.0.113" in line for line in herr + jerr), "a STUN decoy was taken", host, joiner)

        posts = files.entries("post")
        topic = topic_of(CODE)
        expect(all(p["topic"] == topic and p["content_type"] == "text/plain" for p in posts), f"posts: {posts}")
        texts = [open_body(CODE, p["message"]) for p in posts]
        expect(texts[0] == "host HOSTY 10.61.1.2:23513 10.61.1.2:23513", f"host message: {texts}")
        expect(len(texts) == 2 and re.fullmatch(r"join JOE (10\.61\.2\.2:(\d+)) \1", texts[1]), f"messages: {texts}")
        host_subscriptions = [s for s in files.entries("subscribe") if s["client"] == "10.61.1.2"]
        expect(len(host_subscriptions) >= 2, f"the host never subscribed again: {host_subscriptions}", host)
        print(f"code: {len(posts)} posts, the host subscribed {len(host_subscriptions)} times; "
              f"stored bodies open to {texts}")
    finally:
        world.close()


def not_published(args, folder, trusted, relay_args, failure):
    files = Files(folder, trusted_relay=trusted)
    client_environment(files)
    world = World(files, args.tool)
    try:
        world.start_relay(*relay_args)
        host = world.start_tool(world.host_ns, "host", "host", "--name", "Hosty", "--timeout", 20)
        host.wait_line("code publish failed", 15)
        host.kill()
        lines = host.stderr()
        expect(count(lines, "intro: could not publish the game code: ") == 1, "no failure line", host)
        detail = [line for line in lines if "could not publish" in line][0]
        expect(failure in detail, f"the failure does not say {failure!r}", host)
        expect(not any(line.startswith("code: ") for line in host.stdout()), "a code was shown", host)
        print(f"not published: {detail.strip()}")
    finally:
        world.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("scenario", choices=["code", "unknown-ca", "refused"])
    parser.add_argument("--tool", required=True)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="tolmar-relay-") as folder:
        os.chmod(folder, 0o755)
        if args.scenario == "code":
            code(args, folder)
        elif args.scenario == "unknown-ca":
            not_published(args, folder, False, [], "certificate verify failed")
        else:
            not_published(args, folder, True, ["--post-status", "201"], "relay said 201")
    return 0


if __name__ == "__main__":
    run(main)
