"""The terminal screen the harness reads, kept by pyte (Debian's
python3-pyte, a maintained VT100/xterm emulator) and shown in the shape the
scenarios and the update estimate use: cells as (character, attribute)
pairs, the cursor's row, column and visibility, and the cursor-key mode.

pyte keeps no alternate screen (the programs switch to it once at start-up,
which the harness does not need to see) and takes bright colours (SGR 90 to
97) as bold; neither matters for telling when a key's update is complete.
Two things that pyte 0.8 does not know are handled here before it sees the
bytes, since the programs measured send them: REP (ESC [ n b, which ncurses
uses for runs of one character on xterm), device control strings (ESC P
... ESC \\, vim's terminal queries) and xterm's key-mode settings such as
ESC [ > 4 ; 2 m (which pyte takes for an SGR it cannot handle).
"""

import re

import pyte
import pyte.graphics

# Graphic rendition of a cell: bold, dim, italic, underline, blink, reverse,
# invisible, foreground, background.  Colours are kept as the SGR parameter
# text that sets them ("" is the default).  pyte has no dim or invisible.
DEFAULT_ATTR = (False, False, False, False, False, False, False, "", "")

_DECCKM = 1 << 5  # pyte stores private mode n as n << 5
_FG = {name: str(code) for code, name in pyte.graphics.FG_ANSI.items() if name != "default"}
_BG = {name: str(code) for code, name in pyte.graphics.BG_ANSI.items() if name != "default"}
_PALETTE = {value: index for index, value in enumerate(pyte.graphics.FG_BG_256)}


def _colour(value, named):
    if value == "default":
        return ""
    if value in named:
        return named[value]
    if value in _PALETTE:
        return "5;%d" % _PALETTE[value]
    return "2;%d;%d;%d" % tuple(int(value[i:i + 2], 16) for i in (0, 2, 4))


def _attr(char):
    return (bool(char.bold), False, bool(char.italics), bool(char.underscore),
            bool(getattr(char, "blink", False)), bool(char.reverse), False,
            _colour(char.fg, _FG), _colour(char.bg, _BG))


_SPECIAL = re.compile(rb"\x1bP.*?\x1b\\|\x1b\[[?>=<][\d;]*m|\x1b\[(\d*)b", re.S)
# The start of a sequence of those cut off at the end of a read.
_UNFINISHED = re.compile(rb"\x1b(P(?:(?!\x1b\\).)*\x1b?|\[[?>=<]?[\d;]*)?\Z", re.S)


class _Grid:
    """Rows of (character, attribute) cells, converted from pyte's buffer on
    first use after each feed."""

    def __init__(self, screen):
        self._screen = screen
        self._rows = {}

    def __getitem__(self, row):
        cells = self._rows.get(row)
        if cells is None:
            line = self._screen.buffer[row]
            cells = [(c.data, _attr(c)) for c in (line[col] for col in range(self._screen.columns))]
            self._rows[row] = cells
        return cells

    def __len__(self):
        return self._screen.lines


class Screen:
    """Cells, cursor and modes of one terminal; feed() takes raw bytes."""

    def __init__(self, rows=25, cols=80):
        self.rows = rows
        self.cols = cols
        self._screen = pyte.Screen(cols, rows)
        self._stream = pyte.ByteStream(self._screen)
        self._grid = _Grid(self._screen)
        self._held = b""

    def feed(self, data):
        data = self._held + data
        tail = _UNFINISHED.search(data)
        self._held = data[tail.start():] if tail else b""
        if tail:
            data = data[:tail.start()]
        at = 0
        for match in _SPECIAL.finditer(data):
            self._stream.feed(data[at:match.start()])
            at = match.end()
            if match.group(0).startswith(b"\x1b["):
                self._repeat(int(match.group(1) or b"1"))
        self._stream.feed(data[at:])
        self._grid = _Grid(self._screen)

    def _repeat(self, count):
        """REP: the character left of the cursor, count times more."""
        cursor = self._screen.cursor
        if cursor.x == 0:
            return
        previous = self._screen.buffer[cursor.y][cursor.x - 1].data
        if previous:
            self._stream.feed((previous * count).encode("utf-8"))

    @property
    def grid(self):
        return self._grid

    @property
    def row(self):
        return self._screen.cursor.y

    @property
    def col(self):
        # After the last column the cursor waits there for the next
        # character (pyte counts it one further).
        return min(self._screen.cursor.x, self.cols - 1)

    @property
    def cursor_visible(self):
        return not self._screen.cursor.hidden

    @property
    def app_cursor_keys(self):
        return _DECCKM in self._screen.mode

    @property
    def attr(self):
        """The rendition that the next character written gets."""
        return _attr(self._screen.cursor.attrs)

    def snapshot(self):
        """A copy of what is visible: cells, cursor and its visibility."""
        return ([list(self._grid[r]) for r in range(self.rows)], (self.row, self.col), self.cursor_visible)

    def text(self, row):
        """Row (0-based) as a string."""
        return "".join(c for c, _ in self._grid[row])

    def dump(self):
        return "\n".join(self.text(r).rstrip() for r in range(self.rows))

    def find(self, needle):
        for r in range(self.rows):
            if needle in self.text(r):
                return r
        return -1
