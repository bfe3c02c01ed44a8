#!/usr/bin/env python3
"""Stands in for the internet services of a game found by its code, inside
a test's network namespace: the publish/subscribe relay over HTTPS and a
STUN server that also tries to fool its client.

Relay: POST /TOPIC stores the body as a message and answers 200 (or the
status given with --post-status); GET /TOPIC/json?since=1h answers a chunked
stream of JSON lines: an open event, every message of the topic from the last
hour, then each new one as it is posted, with keep-alive events between; with
--drop-after the stream ends that many seconds after it began, so that the
client must subscribe again and gets the last hour replayed. Each event line
goes out as two chunks cut inside the line. Every post and subscription is
written as a JSON line to --log.

STUN (--stun PORT, on --stun-address): to each Binding request it first sends an answer with a
wrong transaction id, then one with the right id from another port (PORT+1),
each naming a made-up address, and only then the true answer with the
address it saw.
"""
import argparse
import http.server
import json
import os
import secrets
import socket
import ssl
import struct
import sys
import threading
import time

COOKIE = b"\x21\x12\xa4\x42"


class Relay:
    def __init__(self, log_path):
        self.messages = []  # (time, topic, id, body)
        self.cond = threading.Condition()
        self.log_path = log_path
        self.log_lock = threading.Lock()

    def log(self, **entry):
        with self.log_lock, open(self.log_path, "a") as f:
            f.write(json.dumps(entry) + "\n")

    def post(self, topic, body):
        with self.cond:
            event = (time.time(), topic, secrets.token_urlsafe(9), body)
            self.messages.append(event)
            self.cond.notify_all()
        return event


def event_line(event):
    stamp, topic, ident, body = event
    return json.dumps({"id": ident, "time": int(stamp), "event": "message", "topic": topic, "message": body},
                      separators=(",", ":")) + "\n"


def make_handler(relay, args):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *_):
            pass

        def do_POST(self):
            topic = self.path.strip("/")
            body = self.rfile.read(int(self.headers.get("Content-Length", "0"))).decode()
            relay.log(kind="post", topic=topic, message=body, client=self.client_address[0],
                      content_type=self.headers.get("Content-Type"))
            if args.post_status == 200:
                event = relay.post(topic, body)
                reply = event_line(event).encode()
            else:
                reply = b"{}\n"
            self.send_response(args.post_status)
            self.send_header("Content-Length", str(len(reply)))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(reply)

        def chunk(self, text):
            data = text.encode()
            cut = len(data) // 2
            for part in (data[:cut], data[cut:]):
                if part:
                    self.wfile.write(b"%x\r\n%s\r\n" % (len(part), part))
            self.wfile.flush()

        def do_GET(self):
            parts = self.path.split("/")
            if len(parts) != 3 or parts[2] != "json?since=1h":
                self.send_error(404)
                return
            topic = parts[1]
            relay.log(kind="subscribe", topic=topic, client=self.client_address[0])
            self.send_response(200)
            self.send_header("Content-Type", "application/x-ndjson")
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            began = time.monotonic()
            sent = 0
            try:
                self.chunk(json.dumps({"id": "open", "event": "open", "topic": topic}) + "\n")
                while args.drop_after <= 0 or time.monotonic() - began < args.drop_after:
                    with relay.cond:
                        relay.cond.wait_for(lambda: len(relay.messages) > sent, timeout=args.keepalive)
                        fresh = relay.messages[sent:]
                        sent = len(relay.messages)
                    for event in fresh:
                        if event[1] == topic and event[0] >= time.time() - 3600:
                            self.chunk(event_line(event))
                    if not fresh:
                        self.chunk(json.dumps({"id": "ka", "event": "keepalive", "topic": topic}) + "\n")
                self.wfile.write(b"0\r\n\r\n")
                self.wfile.flush()
            except OSError:
                pass
            self.close_connection = True

    return Handler


def stun_answer(tid, address, port, xor=True):
    value = bytes([0, 1]) + struct.pack(">H", port ^ 0x2112 if xor else port)
    raw = socket.inet_aton(address)
    value += bytes(b ^ c for b, c in zip(raw, COOKIE)) if xor else raw
    attribute = struct.pack(">HH", 0x0020 if xor else 0x0001, len(value)) + value
    return struct.pack(">HH", 0x0101, len(attribute)) + COOKIE + tid + attribute


def stun_main(address, port, log):
    # Bound to the address asked, so that answers come from it.
    front = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    front.bind((address, port))
    side = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    side.bind((address, port + 1))
    while True:
        data, source = front.recvfrom(2048)
        if len(data) != 20 or data[:2] != b"\x00\x01" or data[4:8] != COOKIE:
            continue
        tid = data[8:20]
        log(kind="stun", client=f"{source[0]}:{source[1]}")
        wrong = tid[:-1] + bytes([tid[-1] ^ 1])
        front.sendto(stun_answer(wrong, "203.0.113.66", 1), source)
        side.sendto(stun_answer(tid, "203.0.113.77", 2), source)
        time.sleep(0.02)
        front.sendto(stun_answer(tid, source[0], source[1]), source)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--port", type=int, default=443)
    parser.add_argument("--stun", type=int, default=0)
    parser.add_argument("--stun-address", default="0.0.0.0")
    parser.add_argument("--post-status", type=int, default=200)
    parser.add_argument("--drop-after", type=float, default=0)
    parser.add_argument("--keepalive", type=float, default=1.0)
    args = parser.parse_args()
    relay = Relay(args.log)
    server = http.server.ThreadingHTTPServer(("0.0.0.0", args.port), make_handler(relay, args))
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    if args.stun:
        threading.Thread(target=stun_main, args=(args.stun_address, args.stun, relay.log), daemon=True).start()
    print("ready", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
