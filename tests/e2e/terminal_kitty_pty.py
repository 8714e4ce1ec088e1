#!/usr/bin/env python3
"""The terminal front end against a terminal played in a pseudo-terminal, checked byte by byte.

1. A terminal that speaks the kitty graphics protocol (it answers the graphics query and Device
   Attributes, and reports 10 x 20 pixel cells through the window size): each picture is sent
   once per glyph change (one per pair of colours) and placed in each of the 32 preview cells;
   the pictures hold the glyph in font slot 0 (Space, then F1 saved with F2); a cursor move
   sends nothing; after a resize they are sent and placed again around the centred screen;
   Esc deletes the pictures and nothing is sent after that.
2. A terminal that answers nothing: the first screen comes once the question's deadline has
   passed, and no picture is ever sent.

Usage: terminal_kitty_pty.py path/to/runeloom
"""

import base64
import fcntl
import os
import re
import select
import struct
import subprocess
import sys
import tempfile
import termios
import time
import zlib

COLUMNS, ROWS, CELL_WIDTH, CELL_HEIGHT = 80, 25, 10, 20
QUIET = 0.3  # seconds without output: the update is over
WAIT = 10  # seconds any wait may take
BLACK, GREY = b"\x00\x00\x00", b"\xa8\xa8\xa8"  # 256 colours: the cube's nearest
# The preview cells, 1-based (row, column): kPreviewCells in src/editor/screen_layout.cpp.
LEFT = [(4, 41)] + [(row, column) for row in (6, 7, 8) for column in range(39, 44)]
RIGHT = [(4, 48)] + [(row, column) for row in (6, 7, 8) for column in range(46, 51)]
LEFT_IMAGE, RIGHT_IMAGE = 0x70 + 1, 0x07 + 1  # image ids: the attribute plus one
COMMAND = re.compile(rb"(?:\x1b\[(\d+);(\d+)H)?\x1b_G([^;\x1b]*)(?:;([^\x1b]*))?\x1b\\")


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


class Terminal:
    """The program in a pseudo-terminal; answers its questions when answering is set."""

    def __init__(self, binary, directory, answering):
        self.master, slave = os.openpty()
        size = struct.pack("HHHH", ROWS, COLUMNS, COLUMNS * CELL_WIDTH, ROWS * CELL_HEIGHT)
        fcntl.ioctl(slave, termios.TIOCSWINSZ, size)
        environment = {k: v for k, v in os.environ.items()
                       if k not in ("TMUX", "STY", "DISPLAY", "WAYLAND_DISPLAY", "COLORTERM",
                                    "NO_COLOR")}
        environment.update(TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
        self.started = time.monotonic()
        self.process = subprocess.Popen(
            [binary, "--terminal"], stdin=slave, stdout=slave, stderr=slave, cwd=directory,
            env=environment, start_new_session=True,
            preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        os.close(slave)
        self.output = b""
        self.answering = answering
        self.asked = 0  # how much of the output was looked at for questions
        self.first_output = None

    def read(self, timeout):
        ready, _, _ = select.select([self.master], [], [], timeout)
        if not ready:
            return False
        try:
            data = os.read(self.master, 65536)
        except OSError:
            return False
        if not data:
            return False
        if self.first_output is None:
            self.first_output = time.monotonic()
        self.output += data
        self.answer()
        return True

    def answer(self):
        if not self.answering:
            return
        for match in re.finditer(rb"\x1b_Gi=31,[^\x1b]*\x1b\\|\x1b\[c", self.output[self.asked:]):
            reply = b"\x1b_Gi=31;OK\x1b\\" if match.group().startswith(b"\x1b_") \
                else b"\x1b[?62;22c"
            os.write(self.master, reply)
        # A question cut in two is looked at again with its end.
        self.asked = max(self.asked, len(self.output) - 16)

    def wait_for(self, what, predicate):
        deadline = time.monotonic() + WAIT
        while not predicate():
            if time.monotonic() > deadline:
                fail("timed out waiting for " + what)
            self.read(0.05)

    def settle(self):
        """Reads until the program has been quiet for QUIET seconds."""
        while self.read(QUIET):
            pass

    def keys(self, data):
        """Types the keys and returns what the program sent in answer."""
        self.settle()
        start = len(self.output)
        os.write(self.master, data)
        self.wait_for("an answer to the keys", lambda: len(self.output) > start)
        self.settle()
        return self.output[start:]

    def resize(self, columns, rows):
        """Makes the terminal larger, its cells as large; returns what the program sent."""
        self.settle()
        start = len(self.output)
        size = struct.pack("HHHH", rows, columns, columns * CELL_WIDTH, rows * CELL_HEIGHT)
        fcntl.ioctl(self.master, termios.TIOCSWINSZ, size)
        self.wait_for("the screen drawn again", lambda: len(self.output) > start)
        self.settle()
        return self.output[start:]

    def end(self):
        try:
            self.process.wait(timeout=WAIT)
        except subprocess.TimeoutExpired:
            self.process.kill()
            fail("the program did not end")
        while self.read(0.1):
            pass
        os.close(self.master)
        return self.process.returncode


def commands(data):
    """The graphics commands in the bytes: (cursor row and column or None, keys, payload)."""
    found = []
    for match in COMMAND.finditer(data):
        place = (int(match.group(1)), int(match.group(2))) if match.group(1) else None
        keys = dict(pair.split(b"=", 1) for pair in match.group(3).split(b",") if pair)
        found.append((place, {k.decode(): v.decode() for k, v in keys.items()},
                      match.group(4) or b""))
    return found


def transmitted(data):
    """The pictures sent, by image id: the RGB bytes, with chunks joined."""
    pictures, current, payload = {}, None, b""
    for _, keys, chunk in commands(data):
        if keys.get("a") == "t":
            current, payload = int(keys["i"]), b""
            if (keys["s"], keys["v"]) != (str(CELL_WIDTH), str(CELL_HEIGHT)):
                fail("a picture of %s x %s pixels" % (keys["s"], keys["v"]))
        if current is not None and (keys.get("a") == "t" or set(keys) <= {"m", "q"}):
            payload += chunk
            if keys.get("m") == "0":
                raw = base64.b64decode(payload)
                pictures[current] = zlib.decompress(raw) if keys.get("o", "z") == "z" else raw
                current = None
    return pictures


def placements(data):
    return sorted((int(keys["i"]), place) for place, keys, _ in commands(data)
                  if keys.get("a") == "p")


def expect_pictures(data, rows, what, origin=(0, 0)):
    pictures = transmitted(data)
    if sorted(pictures) != sorted([LEFT_IMAGE, RIGHT_IMAGE]):
        fail("%s: pictures sent %s, expected one for each group" % (what, sorted(pictures)))
    shift = lambda cells: [(row + origin[1], column + origin[0]) for row, column in cells]
    expected = sorted([(LEFT_IMAGE, cell) for cell in shift(LEFT)] +
                      [(RIGHT_IMAGE, cell) for cell in shift(RIGHT)])
    if placements(data) != expected:
        fail("%s: placed %s, expected every preview cell once" % (what, placements(data)))
    for _, keys, _ in commands(data):
        if keys.get("a") == "p" and (keys.get("c"), keys.get("r"), keys.get("C")) != ("1", "1", "1"):
            fail("%s: a placement not fitted to its cell: %s" % (what, keys))
    for image, foreground, background in ((LEFT_IMAGE, BLACK, GREY), (RIGHT_IMAGE, GREY, BLACK)):
        picture = pictures[image]
        for y in range(CELL_HEIGHT):
            for x in range(CELL_WIDTH):
                dot, line = x * 9 // CELL_WIDTH, y * 16 // CELL_HEIGHT
                lit = dot < 8 and (rows[line] >> (7 - dot)) & 1
                at = (y * CELL_WIDTH + x) * 3
                if picture[at:at + 3] != (foreground if lit else background):
                    fail("%s: picture %d pixel %d,%d is %s" % (what, image, x, y,
                                                              picture[at:at + 3].hex()))


def saved_rows(directory):
    with open(os.path.join(directory, "brelv.out"), "rb") as records:
        last = records.read().splitlines()[-1].decode("latin-1")
    return [int(value) for value in last[1:last.index("}")].split(", ")[1:]]


def kitty_terminal(binary):
    with tempfile.TemporaryDirectory() as directory:
        terminal = Terminal(binary, directory, answering=True)
        terminal.wait_for("the first screen", lambda: b"001 d" in terminal.output)
        terminal.settle()
        expect_pictures(terminal.output, [0] * 16, "the first screen")
        expect_pictures(terminal.keys(b" "), [0x80] + [0] * 15, "Space")
        sent = terminal.keys(b"\x1bOP")  # F1
        terminal.keys(b"\x1bOQ")  # F2
        terminal.keys(b"\r")
        expect_pictures(sent, saved_rows(directory), "F1")
        moved = terminal.keys(b"\x1b[C")
        if commands(moved):
            fail("a cursor move sent graphics commands: %r" % commands(moved))
        resized = terminal.resize(100, 31)
        expect_pictures(resized, saved_rows(directory), "a resize to 100 x 31", (10, 3))
        before = len(terminal.output)
        os.write(terminal.master, b"\x1b")
        code = terminal.end()
        if code != 0:
            fail("exit code %d" % code)
        ending = commands(terminal.output[before:])
        deleted = sorted(int(keys["i"]) for _, keys, _ in ending
                         if keys.get("a") == "d" and keys.get("d") == "I")
        if deleted != sorted([LEFT_IMAGE, RIGHT_IMAGE]) or len(ending) != len(deleted):
            fail("at the end: %r, expected the two pictures deleted" % ending)
        if terminal.output.rfind(b"\x1b_G") > terminal.output.rfind(b"\x1b[?1049l"):
            fail("graphics sent after the screen was given back")
    print("ok: kitty: each picture sent once per change and placed in every preview cell; "
          "nothing for a cursor move; again after a resize; deleted at the end")


def silent_terminal(binary):
    with tempfile.TemporaryDirectory() as directory:
        terminal = Terminal(binary, directory, answering=False)
        terminal.wait_for("the first screen", lambda: b"001 d" in terminal.output)
        # The first bytes are the questions; the screen follows once the deadline has passed.
        waited = time.monotonic() - terminal.first_output
        if waited > 2:  # the deadline is 150 ms; a second more for a loaded machine
            fail("silent terminal: the first screen took %.0f ms after the question" % (waited * 1000))
        questions = terminal.output.index(b"\x1b[c")
        terminal.settle()
        terminal.keys(b" \x1bOP")
        os.write(terminal.master, b"\x1b")
        code = terminal.end()
        if code != 0:
            fail("silent terminal: exit code %d" % code)
        rest = terminal.output[questions:]
        if b"\x1b_G" in rest or b"\x1bP" in rest:
            fail("silent terminal: graphics sent after the question")
    print("ok: a terminal that answers nothing gets its first screen %.0f ms after the question "
          "and no graphics" % (waited * 1000))


def main():
    binary = os.path.realpath(sys.argv[1])
    kitty_terminal(binary)
    silent_terminal(binary)


if __name__ == "__main__":
    main()
