"""A small model of an xterm-like terminal screen.

The harness feeds it everything a program writes to its pseudo-terminal so
that it can tell when a key's update is complete (the expected cell shows,
the cursor is back) and how many cells the update really changed.  It knows
the sequences that ncurses, vim and nano send for TERM=xterm-256color; any
other sequence is parsed to its end and ignored, so it never desynchronises.
"""

import codecs
import unicodedata

# Graphic rendition of a cell: bold, dim, italic, underline, blink, reverse,
# invisible, foreground, background.  Colours are kept as the parameter
# text that set them ("" is the default).
DEFAULT_ATTR = (False, False, False, False, False, False, False, "", "")

# DEC special graphics, used by some programs for line drawing after ESC ( 0.
_DEC_GRAPHICS = dict(zip(
    "`abcdefghijklmnopqrstuvwxyz{|}~",
    "◆▒␉␌␍␊°±␤␋┘┐┌└┼⎺⎻─⎼⎽├┤┴┬│≤≥π≠£·"))


# SGR parameters that switch flags of the attribute tuple on or off:
# parameter -> (indexes into the tuple, value).
_SGR_FLAGS = {
    1: ((0,), True), 2: ((1,), True), 3: ((2,), True), 4: ((3,), True),
    5: ((4,), True), 7: ((5,), True), 8: ((6,), True),
    22: ((0, 1), False), 23: ((2,), False), 24: ((3,), False),
    25: ((4,), False), 27: ((5,), False), 28: ((6,), False),
}


def _apply_sgr(attr, params):
    flags = list(attr[:7])
    fg, bg = attr[7], attr[8]
    if not params:
        params = [0]
    i = 0
    while i < len(params):
        p = params[i]
        if p == 0:
            flags = list(DEFAULT_ATTR[:7])
            fg, bg = DEFAULT_ATTR[7], DEFAULT_ATTR[8]
        elif p in _SGR_FLAGS:
            indexes, value = _SGR_FLAGS[p]
            for k in indexes:
                flags[k] = value
        elif 30 <= p <= 37 or 90 <= p <= 97:
            fg = str(p)
        elif p == 39:
            fg = ""
        elif 40 <= p <= 47 or 100 <= p <= 107:
            bg = str(p)
        elif p == 49:
            bg = ""
        elif p in (38, 48):
            # 38;5;n or 38;2;r;g;b
            if i + 1 < len(params) and params[i + 1] == 5 and i + 2 < len(params):
                value = "5;%d" % params[i + 2]
                i += 2
            elif i + 1 < len(params) and params[i + 1] == 2 and i + 4 < len(params):
                value = "2;%d;%d;%d" % tuple(params[i + 2:i + 5])
                i += 4
            else:
                value = ""
            if p == 38:
                fg = value
            else:
                bg = value
        i += 1
    return tuple(flags) + (fg, bg)


def _char_width(ch):
    if unicodedata.combining(ch):
        return 0
    return 2 if unicodedata.east_asian_width(ch) in ("W", "F") else 1


class Screen:
    """Cells, cursor and modes of one terminal; feed() takes raw bytes."""

    def __init__(self, rows=25, cols=80):
        self.rows = rows
        self.cols = cols
        self._decoder = codecs.getincrementaldecoder("utf-8")(errors="replace")
        self._state = "ground"
        self._seq = []
        self.bells = 0
        self.reset()

    # ----- state -------------------------------------------------------

    def reset(self):
        self.attr = DEFAULT_ATTR
        self.main = self._blank_grid()
        self.alt = self._blank_grid()
        self.grid = self.main
        self.in_alt = False
        self.row = 0
        self.col = 0
        self.wrap_pending = False
        self.top = 0
        self.bottom = self.rows - 1
        self.cursor_visible = True
        self.cursor_shape = 0
        self.app_cursor_keys = False
        self.autowrap = True
        self.insert_mode = False
        self.origin_mode = False
        self.saved = (0, 0, DEFAULT_ATTR, False)
        self.charsets = ["B", "B"]
        self.shift_out = False
        self.last_char = " "

    def _blank_grid(self):
        return [[(" ", DEFAULT_ATTR) for _ in range(self.cols)] for _ in range(self.rows)]

    def _blank_cell(self):
        # Erased cells take the current background, as xterm does.
        return (" ", DEFAULT_ATTR[:8] + (self.attr[8],))

    def snapshot(self):
        """A copy of what is visible: cells, cursor and its visibility."""
        return ([list(r) for r in self.grid], (self.row, self.col), self.cursor_visible)

    def text(self, row):
        """Row (0-based) as a string."""
        return "".join(c for c, _ in self.grid[row] if c != "")

    def dump(self):
        return "\n".join(self.text(r).rstrip() for r in range(self.rows))

    def find(self, needle):
        for r in range(self.rows):
            if needle in self.text(r):
                return r
        return -1

    # ----- input -------------------------------------------------------

    def feed(self, data):
        for ch in self._decoder.decode(data):
            self._feed_char(ch)

    def _feed_char(self, ch):
        state = self._state
        o = ord(ch)
        if state == "ground":
            if o < 0x20 or o == 0x7F:
                self._control(ch)
            else:
                self._print(ch)
        elif state == "esc":
            self._escape(ch)
        elif state == "csi":
            if o < 0x20:
                # Controls inside a sequence act at once (vt rules).
                if ch == "\x1b":
                    self._state = "esc"
                    return
                self._control(ch)
                return
            self._seq.append(ch)
            if 0x40 <= o <= 0x7E:
                self._state = "ground"
                self._csi("".join(self._seq))
        elif state == "charset":
            self.charsets[self._seq[0]] = ch
            self._state = "ground"
        elif state == "esc_intermediate":
            # ESC # 8, ESC % G and the like: one more character ends them.
            self._state = "ground"
        elif state in ("osc", "dcs"):
            if ch == "\x07" and state == "osc":
                self._state = "ground"
            elif ch == "\x1b":
                self._state = state + "_esc"
        elif state in ("osc_esc", "dcs_esc"):
            if ch == "\\":
                self._state = "ground"
            else:
                self._state = state[:-4]

    def _control(self, ch):
        if ch == "\x1b":
            self._state = "esc"
        elif ch == "\r":
            self.col = 0
            self.wrap_pending = False
        elif ch in "\n\x0b\x0c":
            self._index()
        elif ch == "\x08":
            if self.col > 0:
                self.col -= 1
            self.wrap_pending = False
        elif ch == "\t":
            self.col = min(self.cols - 1, (self.col // 8 + 1) * 8)
            self.wrap_pending = False
        elif ch == "\x07":
            self.bells += 1
        elif ch == "\x0e":
            self.shift_out = True
        elif ch == "\x0f":
            self.shift_out = False

    def _escape(self, ch):
        self._state = "ground"
        if ch == "[":
            self._state = "csi"
            self._seq = []
        elif ch == "]":
            self._state = "osc"
        elif ch in "P^_X":
            self._state = "dcs"
        elif ch in "()":
            self._state = "charset"
            self._seq = [0 if ch == "(" else 1]
        elif ch in "*+-./":
            self._state = "charset"
            self._seq = [1]
        elif ch in "#% ":
            self._state = "esc_intermediate"
        elif ch == "7":
            self.saved = (self.row, self.col, self.attr, self.wrap_pending)
        elif ch == "8":
            self.row, self.col, self.attr, self.wrap_pending = self.saved
        elif ch == "D":
            self._index()
        elif ch == "E":
            self.col = 0
            self._index()
        elif ch == "M":
            self._reverse_index()
        elif ch == "c":
            self.reset()
        # ESC = and ESC > (keypad modes), ESC \ (string end) need nothing.

    # ----- printing ----------------------------------------------------

    def _print(self, ch):
        charset = self.charsets[1 if self.shift_out else 0]
        if charset == "0":
            ch = _DEC_GRAPHICS.get(ch, ch)
        width = _char_width(ch)
        if width == 0:
            return
        if self.wrap_pending and self.autowrap:
            self.col = 0
            self._index()
        self.wrap_pending = False
        if width == 2 and self.col == self.cols - 1:
            if not self.autowrap:
                return
            self.col = 0
            self._index()
        line = self.grid[self.row]
        if self.insert_mode:
            for _ in range(width):
                line.insert(self.col, self._blank_cell())
                del line[self.cols:]
        line[self.col] = (ch, self.attr)
        if width == 2:
            line[self.col + 1] = ("", self.attr)
        self.last_char = ch
        if self.col + width >= self.cols:
            self.col = self.cols - 1
            self.wrap_pending = True
        else:
            self.col += width

    def _index(self):
        self.wrap_pending = False
        if self.row == self.bottom:
            self._scroll_up(1)
        elif self.row < self.rows - 1:
            self.row += 1

    def _reverse_index(self):
        self.wrap_pending = False
        if self.row == self.top:
            self._scroll_down(1)
        elif self.row > 0:
            self.row -= 1

    def _scroll_up(self, n):
        for _ in range(min(n, self.bottom - self.top + 1)):
            del self.grid[self.top]
            self.grid.insert(self.bottom, [self._blank_cell() for _ in range(self.cols)])

    def _scroll_down(self, n):
        for _ in range(min(n, self.bottom - self.top + 1)):
            del self.grid[self.bottom]
            self.grid.insert(self.top, [self._blank_cell() for _ in range(self.cols)])

    # ----- control sequences -------------------------------------------

    def _csi(self, seq):
        final = seq[-1]
        body = seq[:-1]
        private = ""
        if body and body[0] in "?>=<":
            private, body = body[0], body[1:]
        intermediate = ""
        while body and body[-1] in " !\"#$%&'*+,-./":
            intermediate = body[-1] + intermediate
            body = body[:-1]
        params = []
        for part in body.replace(":", ";").split(";") if body else []:
            try:
                params.append(int(part) if part else 0)
            except ValueError:
                params.append(0)

        def arg(i, default=1):
            v = params[i] if i < len(params) else 0
            return v if v else default

        if intermediate:
            if intermediate == " " and final == "q":
                self.cursor_shape = arg(0, 0)
            return
        if private and private in ">=<":
            return  # device attribute queries, key modifier options
        if final in "hl":
            self._set_modes(private, params, final == "h")
            return
        if private:
            return
        self.wrap_pending = False if final not in "mnc" else self.wrap_pending
        if final == "A":
            self.row = max(self.top if self.row >= self.top else 0, self.row - arg(0))
        elif final == "B":
            self.row = min(self.bottom if self.row <= self.bottom else self.rows - 1, self.row + arg(0))
        elif final == "C" or final == "a":
            self.col = min(self.cols - 1, self.col + arg(0))
        elif final == "D":
            self.col = max(0, self.col - arg(0))
        elif final == "E":
            self.row = min(self.rows - 1, self.row + arg(0))
            self.col = 0
        elif final == "F":
            self.row = max(0, self.row - arg(0))
            self.col = 0
        elif final == "G" or final == "`":
            self.col = min(self.cols - 1, arg(0) - 1)
        elif final in "Hf":
            base = self.top if self.origin_mode else 0
            self.row = min(self.rows - 1, base + arg(0) - 1)
            self.col = min(self.cols - 1, arg(1) - 1)
        elif final == "d":
            base = self.top if self.origin_mode else 0
            self.row = min(self.rows - 1, base + arg(0) - 1)
        elif final == "e":
            self.row = min(self.rows - 1, self.row + arg(0))
        elif final == "J":
            self._erase_display(arg(0, 0))
        elif final == "K":
            self._erase_line(arg(0, 0))
        elif final == "L":
            if self.top <= self.row <= self.bottom:
                for _ in range(min(arg(0), self.bottom - self.row + 1)):
                    del self.grid[self.bottom]
                    self.grid.insert(self.row, [self._blank_cell() for _ in range(self.cols)])
                self.col = 0
        elif final == "M":
            if self.top <= self.row <= self.bottom:
                for _ in range(min(arg(0), self.bottom - self.row + 1)):
                    del self.grid[self.row]
                    self.grid.insert(self.bottom, [self._blank_cell() for _ in range(self.cols)])
                self.col = 0
        elif final == "@":
            line = self.grid[self.row]
            for _ in range(min(arg(0), self.cols - self.col)):
                line.insert(self.col, self._blank_cell())
            del line[self.cols:]
        elif final == "P":
            line = self.grid[self.row]
            n = min(arg(0), self.cols - self.col)
            del line[self.col:self.col + n]
            line.extend(self._blank_cell() for _ in range(n))
        elif final == "X":
            line = self.grid[self.row]
            for c in range(self.col, min(self.cols, self.col + arg(0))):
                line[c] = self._blank_cell()
        elif final == "S":
            self._scroll_up(arg(0))
        elif final == "T":
            self._scroll_down(arg(0))
        elif final == "b":
            for _ in range(arg(0)):
                self._print(self.last_char)
        elif final == "r":
            top = arg(0) - 1
            bottom = arg(1, self.rows) - 1
            if 0 <= top < bottom < self.rows:
                self.top, self.bottom = top, bottom
                self.row = top if self.origin_mode else 0
                self.col = 0
        elif final == "s":
            self.saved = (self.row, self.col, self.attr, self.wrap_pending)
        elif final == "u":
            self.row, self.col, self.attr, self.wrap_pending = self.saved
        elif final == "m":
            self.attr = _apply_sgr(self.attr, params)
        # n (reports), c (attributes), t (window ops), g (tabs): no effect here.

    def _set_modes(self, private, params, on):
        for p in params:
            if private == "?":
                if p == 25:
                    self.cursor_visible = on
                elif p == 1:
                    self.app_cursor_keys = on
                elif p == 7:
                    self.autowrap = on
                elif p == 6:
                    self.origin_mode = on
                    self.row, self.col = (self.top if on else 0), 0
                elif p in (47, 1047, 1049):
                    if p == 1049 and on:
                        self.saved = (self.row, self.col, self.attr, self.wrap_pending)
                    if on and not self.in_alt:
                        self.alt = self._blank_grid()
                        self.grid = self.alt
                        self.in_alt = True
                    elif not on and self.in_alt:
                        self.grid = self.main
                        self.in_alt = False
                    if p == 1049 and not on:
                        self.row, self.col, self.attr, self.wrap_pending = self.saved
            elif p == 4:
                self.insert_mode = on

    def _erase_display(self, mode):
        blank = self._blank_cell()
        if mode == 0:
            self._erase_line(0)
            for r in range(self.row + 1, self.rows):
                self.grid[r] = [blank] * self.cols
        elif mode == 1:
            self._erase_line(1)
            for r in range(0, self.row):
                self.grid[r] = [blank] * self.cols
        elif mode in (2, 3):
            for r in range(self.rows):
                self.grid[r] = [blank] * self.cols

    def _erase_line(self, mode):
        blank = self._blank_cell()
        line = self.grid[self.row]
        if mode == 0:
            start, end = self.col, self.cols
        elif mode == 1:
            start, end = 0, self.col + 1
        else:
            start, end = 0, self.cols
        for c in range(start, end):
            line[c] = blank
