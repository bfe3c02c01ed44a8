#!/usr/bin/env python3
"""Makes a saved game with the program given, the way a player makes one:
the third level of the sample episode is entered ("/l3"), left to run 150
ticks without input, then F2 opens the save page and slot 0 is saved. The
key feed types no letters, so slot 0 starts out as a file of the header rows
alone (version, player count, name, episode, level, skill and a black
picture): the page then saves over it under that name, and what the program
writes replaces it whole.

    make_saved_game.py PROGRAM ARCHIVE OUTPUT

PROGRAM is the game (build-test/src/program/tolmar), ARCHIVE the sample
data's TOLMAR.GRP (build-test/data/TOLMAR.GRP); OUTPUT receives game0.sav.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

SAVE_VERSION = 116
TICKS_BEFORE_SAVE = 150
SLOT_NAME = b"OLD SAVE"
NAME_BYTES = 19
PICTURE_BYTES = 100 * 160
F2, ENTER, Y = 0x3C, 0x1C, 0x15


def stored_row(data):
    """One row of one record as a single stored block: its length, then the
    block header (byte count, 0 for stored) and the bytes."""
    return struct.pack("<h", 4 + len(data)) + struct.pack("<HH", len(data), 0) + data


def wait_for(condition, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.2)
    sys.exit("make_saved_game: gave up waiting for " + what)


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return b""


def main(program, archive, output):
    work = tempfile.mkdtemp(prefix="saved_game_")
    data = os.path.join(work, "data")
    os.makedirs(data)
    os.symlink(os.path.abspath(archive), os.path.join(data, "TOLMAR.GRP"))
    slot = os.path.join(data, "game0.sav")
    header = [struct.pack("<i", SAVE_VERSION), struct.pack("<i", 1), SLOT_NAME.ljust(NAME_BYTES, b"\0"),
              struct.pack("<i", 0), struct.pack("<i", 2), struct.pack("<i", 2), bytes(PICTURE_BYTES)]
    name_only = b"".join(stored_row(row) for row in header)
    with open(slot, "wb") as f:
        f.write(name_only)
    keys = os.path.join(work, "keys")
    open(keys, "w").close()
    states = os.path.join(work, "states")
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", TOLMAR_AUTOKEYS="",
               TOLMAR_TEST_KEYS=keys, TOLMAR_STATELOG=states, ASAN_OPTIONS="detect_leaks=0")
    with open(os.path.join(work, "stderr.txt"), "wb") as err:
        program_run = subprocess.Popen([program, "--data", data, "/l3"], env=env, stdout=err, stderr=err)
    try:
        wait_for(lambda: b"\n%d " % TICKS_BEFORE_SAVE in read(states), 300, "the ticks before the save")
        lines = []
        for scan in (F2, ENTER, Y, ENTER):
            # Held for a few frames: a page may skip a frame while it opens.
            lines += ["%02x+" % scan, "frames 3", "%02x-" % scan, "frames 10", "ms 1000"]
        with open(keys, "a") as f:
            f.write("\n".join(lines) + "\n")
        wait_for(lambda: len(read(slot)) > len(name_only), 120, "the saved game")
    finally:
        program_run.terminate()
        program_run.wait(60)
    shutil.copyfile(slot, output)
    shutil.rmtree(work)
    print("make_saved_game: wrote %s (%d bytes)" % (output, os.path.getsize(output)))


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
