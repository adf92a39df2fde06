"""A simple estimate of a small update for one key (not a lower bound:
insert and delete sequences, and erasing mid-row, can do with fewer bytes).

Given the screen before and after the key (snapshots of pyte_screen.Screen),
count the bytes of the cheapest plain xterm output that turns one into the
other: the changed cells written in place, the cursor moves between them
(the shortest of an absolute move, a relative move, CR or backspaces), the
attribute changes they need, and at the end one move to where the cursor is
shown (when it is visible).  Unchanged cells between two changed ones are
rewritten when that is shorter than a move.  When the new screen is the old
one shifted up or down (paging, a new line at the bottom), a scroll of the
whole screen followed by the cell writes is tried as well.
"""

from pyte_screen import DEFAULT_ATTR

_ATTR_CODES = ((0, "1"), (1, "2"), (2, "3"), (3, "4"), (4, "5"), (5, "7"), (6, "8"))


def sgr_cost(current, target):
    """Bytes of the shortest SGR that changes attribute current into target."""
    if current == target:
        return 0
    if target == DEFAULT_ATTR:
        return len("\x1b[m")
    turned_off = any(current[i] and not target[i] for i in range(7)) or \
        (current[7] and not target[7]) or (current[8] and not target[8])
    params = []
    if turned_off:
        params.append("0")
        base = DEFAULT_ATTR
    else:
        base = current
    for i, code in _ATTR_CODES:
        if target[i] and not base[i]:
            params.append(code)
    for index, offset in ((7, "3"), (8, "4")):
        value = target[index]
        if value and value != base[index]:
            params.append(value if len(value) <= 3 else offset + "8;" + value)
    return len("\x1b[" + ";".join(params) + "m")


def _digits(n):
    return len(str(n))


def move_cost(src, dst):
    """Bytes of the shortest move of the cursor from src to dst (0-based)."""
    if src == dst:
        return 0
    (r, c), (r2, c2) = src, dst
    # Absolute: ESC [ r ; c H, with the short forms for row 1 col 1 and col 1.
    if r2 == 0 and c2 == 0:
        best = 3
    elif c2 == 0:
        best = 3 + _digits(r2 + 1)
    else:
        best = 4 + _digits(r2 + 1) + _digits(c2 + 1)
    if r == r2 or r is None:
        if r == r2:
            if c2 == 0:
                best = min(best, 1)                        # CR
            if c2 < c:
                best = min(best, c - c2, 3 + (_digits(c - c2) if c - c2 > 1 else 0))
            if c2 > c:
                best = min(best, 3 + (_digits(c2 - c) if c2 - c > 1 else 0))
            best = min(best, 3 + (_digits(c2 + 1) if c2 > 0 else 0))  # ESC [ c G
        return best
    # Vertical: ESC [ r d when the column stays, CR LF for the next line start.
    if c == c2:
        best = min(best, 3 + (_digits(r2 + 1) if r2 > 0 else 0))
        if r2 == r + 1:
            best = min(best, 3)                            # ESC [ B
    if r2 == r + 1 and c2 == 0:
        best = min(best, 2)                                # CR LF
    return best


def _changed_spans(before_row, after_row):
    spans = []
    c = 0
    cols = len(after_row)
    while c < cols:
        if before_row[c] != after_row[c]:
            start = c
            while c < cols and before_row[c] != after_row[c]:
                c += 1
            spans.append((start, c))
        else:
            c += 1
    return spans


def _cells_cost(cells, attr):
    """Bytes of writing cells in a row: each character with the attribute
    changes it needs, a run of one repeated character as the character and
    a repeat (REP, ESC [ n b) when that is shorter."""
    total = 0
    i = 0
    n = len(cells)
    while i < n:
        ch, cell_attr = cells[i]
        if ch == "":
            i += 1
            continue  # right half of a wide character
        run = 1
        while i + run < n and cells[i + run] == cells[i]:
            run += 1
        total += sgr_cost(attr, cell_attr)
        attr = cell_attr
        width = len(ch.encode("utf-8"))
        total += width + min((run - 1) * width, len("\x1b[%db" % (run - 1)) if run > 1 else 0)
        i += run
    return total, attr


def _blank_from(row):
    """First column from which the row is blank in default colours to its end."""
    c = len(row)
    while c > 0 and row[c - 1] == (" ", DEFAULT_ATTR):
        c -= 1
    return c


def _reach(pos, dst, cells, attr):
    """Cheapest way to put the cursor on dst: a move, or rewriting the cells
    between pos and dst on the same row (they already hold the right text)."""
    if pos is None:
        return move_cost((None, None), dst)
    cost = move_cost(pos, dst)
    if pos[0] == dst[0] and pos[1] < dst[1]:
        gap, gap_attr = _cells_cost(cells[dst[0]][pos[1]:dst[1]], attr)
        gap += sgr_cost(gap_attr, attr)
        cost = min(cost, gap)
    return cost


def _writes_cost(before_cells, after_cells, cursor, attr, cols):
    """Cost of writing every changed cell, and where the cursor then is.
    A changed row whose rest is blank is finished with an erase to the end
    of the line (ESC [ K) when that is shorter."""
    total = 0
    pos = cursor
    for r, (brow, arow) in enumerate(zip(before_cells, after_cells)):
        spans = _changed_spans(brow, arow)
        if not spans:
            continue
        tail = _blank_from(arow)
        for start, end in spans:
            if start >= tail:
                # Everything from here on is blank: one erase does the rest.
                total += _reach(pos, (r, start), after_cells, attr) + sgr_cost(attr, DEFAULT_ATTR) + 3
                attr = DEFAULT_ATTR
                pos = (r, start)
                break
            total += _reach(pos, (r, start), after_cells, attr)
            if end > tail:
                # Write up to the blank tail, then erase the line's rest.
                written, attr = _cells_cost(arow[start:tail], attr)
                erase = sgr_cost(attr, DEFAULT_ATTR) + 3
                plain, plain_attr = _cells_cost(arow[tail:end], attr)
                if erase < plain:
                    total += written + erase
                    attr = DEFAULT_ATTR
                    pos = (r, tail)
                    break
                total += written + plain
                attr = plain_attr
            else:
                cost, attr = _cells_cost(arow[start:end], attr)
                total += cost
            pos = (r, end) if end < cols else None
    return total, pos, attr


def smallest_update(before, after, attr=DEFAULT_ATTR):
    """Bytes of the cheapest update from snapshot before to snapshot after."""
    bcells, bcursor, bvisible = before
    acells, acursor, avisible = after
    cols = len(acells[0])
    best = None
    # Shifts under which at least two non-blank rows line up.
    blank = tuple([(" ", DEFAULT_ATTR)] * cols)
    where = {}
    for j, row in enumerate(bcells):
        t = tuple(row)
        if t != blank:
            where.setdefault(t, []).append(j)
    votes = {}
    for r, row in enumerate(acells):
        found = where.get(tuple(row), ())
        if len(found) == 1 and found[0] != r:  # rows seen more often say nothing
            votes[found[0] - r] = votes.get(found[0] - r, 0) + 1
    shifts = [0] + sorted(k for k, v in votes.items() if v >= 2)
    blank_row = [(" ", DEFAULT_ATTR)] * cols
    for k in shifts:
        if k == 0:
            start_cells, extra = bcells, 0
        elif k > 0:
            start_cells = bcells[k:] + [blank_row] * k
            extra = len("\x1b[%dS" % k) if k > 1 else 3
        else:
            start_cells = [blank_row] * (-k) + bcells[:k]
            extra = len("\x1b[%dT" % -k) if k < -1 else 3
        cost, pos, end_attr = _writes_cost(start_cells, acells, bcursor, attr, cols)
        cost += extra
        if avisible:
            cost += _reach(pos, acursor, acells, end_attr)
        if avisible != bvisible:
            cost += len("\x1b[?25h")
        best = cost if best is None else min(best, cost)
    return best
