"""Key sequences for each row of the benchmark, per program.

A scenario is a generator of steps (key bytes, measured?, done predicate).
It is created with the running session, so it can look at the screen model
to choose the next key and to say what the screen must show once the key
has been handled.  Unmeasured steps set up the next measured run (F1 before
typing, Enter after a line, going back to the line start).
"""

F1 = b"\x1bOP"
F3 = b"\x1bOR"
F4 = b"\x1bOS"
ENTER = b"\r"
PAGE_DOWN = b"\x1b[6~"
LETTERS = "abcdefghijklmnopqrstuvwxyz"

# The entry screen (0-based rows and columns): the value of flag A is shown
# after its 17-character label on row 4.
FLAG_A_CELL = (3, 17)
VERB_ROW = 1
DEF_ROW = 20
HELP_TEXT = "A-N=Change f1=Define"


class Step:
    __slots__ = ("key", "measured", "done", "timeout_s")

    def __init__(self, key, measured, done=None, timeout_s=None):
        self.key = key
        self.measured = measured
        self.done = done
        self.timeout_s = timeout_s


def _cell(screen, pos):
    return screen.grid[pos[0]][pos[1]][0]


def _other_letter(current, i):
    ch = LETTERS[i % 26]
    return ch if ch != current else LETTERS[(i + 1) % 26]


# ----- verbed --------------------------------------------------------------

def verbed_ready(screen):
    return screen.find(HELP_TEXT) == 23


def verbed_flag(session, count, entries=None):
    for _ in range(count):
        expect = "-" if _cell(session.screen, FLAG_A_CELL) == "+" else "+"
        yield Step(b"a", True, lambda s, e=expect: _cell(s, FLAG_A_CELL) == e)


def verbed_page(session, count, entries):
    for k in range(count):
        verb = entries[(k + 1) % len(entries)]["verb"]
        yield Step(ENTER, True, lambda s, v=verb: s.text(VERB_ROW).startswith(v + " "))


def _field_open(s):
    return s.cursor_visible and (s.row, s.col) == (DEF_ROW, 0)


def _field_closed(s):
    return not s.cursor_visible and verbed_ready(s)


def verbed_type(session, count, entries=None, per_line=60):
    done = 0
    while done < count:
        yield Step(F1, False, _field_open, 2.0)
        for j in range(min(per_line, count - done)):
            ch = _other_letter(_cell(session.screen, (DEF_ROW, j)), j)
            yield Step(ch.encode(), True,
                       lambda s, c=ch, j=j: _cell(s, (DEF_ROW, j)) == c and (s.row, s.col) == (DEF_ROW, j + 1))
            done += 1
        yield Step(ENTER, False, _field_closed, 2.0)


def verbed_cursor(session, count, entries=None, per_line=60):
    done = 0
    while done < count:
        yield Step(F1, False, _field_open, 2.0)
        for j in range(min(per_line, count - done)):
            yield Step(session.arrow("right"), True, lambda s, j=j: (s.row, s.col) == (DEF_ROW, j + 1))
            done += 1
        yield Step(ENTER, False, _field_closed, 2.0)


# ----- the pty floor ---------------------------------------------------------

# cat in raw mode on the same pseudo-terminal: each key comes straight back.
# Nothing can answer a key faster through this pty, so its latency is the
# floor the editors are judged against.
FLOOR_ARGV = ["sh", "-c", "stty raw -echo && printf READY && exec cat"]


def floor_ready(screen):
    return screen.find("READY") >= 0


def floor_keys(make_key):
    """count keys, each complete when its echo has arrived and gone quiet."""
    def scenario(session, count, entries=None):
        for _ in range(count):
            yield Step(make_key(session), True, lambda s: True)
    return scenario


floor_letter = floor_keys(lambda s: b"a")
floor_enter = floor_keys(lambda s: ENTER)
floor_right = floor_keys(lambda s: s.arrow("right"))


# ----- vim and nano ----------------------------------------------------------

def _typed(row, col, ch):
    return lambda s: s.grid[row][col][0] == ch and (s.row, s.col) == (row, col + 1)


def vim_ready(name):
    """The file's message on the last row and the text (or ~ lines) above it."""
    return lambda s: ('"%s"' % name) in s.text(24) and (s.text(0).strip() != "" or s.text(1).startswith("~"))


def nano_ready(s):
    """Title bar, the status line and both rows of key help."""
    return "GNU nano" in s.text(0) and "^G Help" in s.text(23) and "^X Exit" in s.text(24)


def typing(session, count, entries=None, per_line=60, start=b""):
    """Typing into an empty file: per_line characters, then Enter."""
    if start:
        yield Step(start, False, lambda s: "-- INSERT --" in s.text(24), 2.0)
    done = 0
    while done < count:
        for j in range(min(per_line, count - done)):
            row, col = session.screen.row, session.screen.col
            ch = LETTERS[j % 26]
            yield Step(ch.encode(), True, _typed(row, col, ch))
            done += 1
        yield Step(ENTER, False, lambda s: s.col == 0, 2.0)


def vim_typing(session, count, entries=None):
    return typing(session, count, start=b"i")


def paging(session, count, entries=None):
    for _ in range(count):
        top = session.screen.text(1)
        yield Step(PAGE_DOWN, True, lambda s, t=top: s.text(1) != t)


def cursor_right(session, count, home, per_line=60):
    done = 0
    while done < count:
        for _ in range(min(per_line, count - done)):
            row, col = session.screen.row, session.screen.col
            yield Step(session.arrow("right"), True, lambda s, r=row, c=col: (s.row, s.col) == (r, c + 1))
            done += 1
        yield Step(home, False, None, 2.0)


def vim_cursor(session, count, entries=None):
    return cursor_right(session, count, b"0")


def nano_cursor(session, count, entries=None):
    return cursor_right(session, count, b"\x01")  # ^A: start of line


def vim_toggle(session, count, entries=None, per_line=60):
    """vim's ~ flips the case of one cell in place (and moves on)."""
    done = 0
    while done < count:
        for _ in range(min(per_line, count - done)):
            row, col = session.screen.row, session.screen.col
            ch = _cell(session.screen, (row, col))
            flipped = ch.swapcase()
            yield Step(b"~", True, lambda s, r=row, c=col, f=flipped:
                       s.grid[r][c][0] == f and (s.row, s.col) == (r, c + 1))
            done += 1
        yield Step(b"0", False, None, 2.0)
