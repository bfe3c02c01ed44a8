#!/usr/bin/env python3
"""Reads captured game datagrams from the byte layouts alone and compares
every field with what the sender meant to write.

Usage: read_datagrams.py capture.json
The file is a list of {"kind", "hex", "expect"}; exit status 0 when all agree.
"""
import json
import struct
import sys

TYPES = {
    1: "reliable", 2: "ack", 10: "join_request", 12: "join_reply", 13: "game_start",
    14: "start_ack", 15: "close", 16: "refusal", 20: "lan_query", 21: "lan_reply",
    22: "port_probe", 23: "host_hello",
}


class Reader:
    def __init__(self, data, at):
        self.data, self.at = data, at

    def take(self, n):
        if self.at + n > len(self.data):
            raise ValueError(f"needs {n} bytes at offset {self.at}, datagram has {len(self.data)}")
        out = self.data[self.at:self.at + n]
        self.at += n
        return out

    def u8(self):
        return self.take(1)[0]

    def u16(self):
        return struct.unpack("<H", self.take(2))[0]

    def u32(self):
        return struct.unpack("<I", self.take(4))[0]

    def text(self):
        return self.take(self.u8()).decode("utf-8", errors="replace")

    def end(self):
        if self.at != len(self.data):
            raise ValueError(f"{len(self.data) - self.at} bytes left over")


def read_body(kind, r):
    if kind == "reliable":
        ack, count = r.u32(), r.u8()
        entries = []
        for _ in range(count):
            seq, sender, dest, length = r.u32(), r.u8(), r.u8(), r.u16()
            entries.append([seq, sender, dest, r.take(length).hex()])
        return {"ack": ack, "entries": entries}
    if kind == "ack":
        return {"ack": r.u32()}
    if kind == "join_request":
        return {"version": r.u8(), "session_id": r.u32(), "clock": r.u32(), "ping": r.u32(), "name": r.text()}
    if kind == "join_reply":
        out = {"clock": r.u32(), "echo": r.u32(), "count": r.u8()}
        out["rows"] = [[r.text(), r.u16()] for _ in range(out["count"])]
        out["score_limit"] = r.u8()
        return out
    if kind == "game_start":
        return {"count": r.u8(), "index": r.u8(), "score_limit": r.u8()}
    if kind == "start_ack":
        return {}
    if kind == "close":
        return {"reason": r.u8()}
    if kind == "refusal":
        return {"text": r.text()}
    if kind == "lan_query":
        return {"version": r.u8()}
    if kind == "lan_reply":
        return {"version": r.u8(), "name": r.text(), "port": r.u16(), "count": r.u8(), "session_id": r.u32()}
    if kind in ("port_probe", "host_hello"):
        return {"token" if kind == "port_probe" else "session_id": r.u32()}
    raise ValueError(f"unknown kind {kind}")


def check(item):
    data = bytes.fromhex(item["hex"])
    if len(data) < 3 or data[:2] != b"TL":
        return "no TL header"
    kind = TYPES.get(data[2])
    if kind != item["kind"]:
        return f"type {data[2]} is {kind}, expected {item['kind']}"
    if kind == "reliable" and len(data) > 1200:
        return f"reliable datagram of {len(data)} bytes"
    r = Reader(data, 3)
    try:
        fields = read_body(kind, r)
        r.end()
    except ValueError as error:
        return str(error)
    if fields != item["expect"]:
        return f"read {fields}, expected {item['expect']}"
    return None


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        items = json.load(f)
    failures = 0
    for number, item in enumerate(items):
        problem = check(item)
        if problem:
            failures += 1
            print(f"datagram {number} ({item['kind']}): {problem}")
    if failures:
        print(f"{failures} of {len(items)} datagrams differ")
        return 1
    print(f"{len(items)} datagrams match")
    return 0


if __name__ == "__main__":
    sys.exit(main())
