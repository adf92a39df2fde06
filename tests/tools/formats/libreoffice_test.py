#!/usr/bin/env python3
"""The xlsx export in real LibreOffice Calc, headless: the cells a
spreadsheet would take for formulas (+ - = @) shown as typed, accents right,
with no filter option; then a spreadsheet user's round trip, driven through
LibreOffice's own Python bridge: the workbook opened, its rows sorted, cells
changed, a row deleted, one added with only a verb and a definition, saved
in LibreOffice's own format (ods) and from that as xlsx again; and import
gives exactly those entries.

Usage: libreoffice_test.py VERBTOOL
LibreOffice is taken from $SOFFICE or from PATH (soffice); its bridge
(python3-uno) from this Python or from Debian's /usr/bin/python3.
Exit 77 (skipped) when either is missing.
"""
import csv
import io
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

VERBTOOL = sys.argv[1]
SOFFICE = os.environ.get("SOFFICE") or shutil.which("soffice")
if not SOFFICE:
    print("SKIP: no LibreOffice (soffice) on PATH (Debian package libreoffice-calc-nogui; "
          "scripts/packages/spreadsheet.txt, which .ci/run installs), so the xlsx export is not tried in it")
    sys.exit(77)
try:
    import uno
    from com.sun.star.beans import PropertyValue
    from com.sun.star.table import TableSortField
except ImportError:
    # Debian's bridge is built for Debian's own Python.
    debian = "/usr/bin/python3"
    if os.path.exists(debian) and os.path.realpath(sys.executable) != os.path.realpath(debian) \
            and not os.environ.get("VERBED_UNO_RETRY"):
        os.environ["VERBED_UNO_RETRY"] = "1"
        os.execv(debian, [debian, *sys.argv])
    print("SKIP: no LibreOffice Python bridge (Debian package python3-uno; "
          "scripts/packages/spreadsheet.txt), so LibreOffice cannot be driven")
    sys.exit(77)

TIMEOUT = 120  # seconds for LibreOffice to start, and for each conversion

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def run(*args, stdin=None):
    return subprocess.run([VERBTOOL, *args], input=stdin, capture_output=True, check=False)


def prop(name, value):
    p = PropertyValue()
    p.Name, p.Value = name, value
    return p


# verb, flags, definition, note: text a spreadsheet would take for a
# formula in every column, umlauts and sharp s, notes shared by entries.
ENTRIES = [
    ("abgießen", "A", "to pour off", "+ Dativ"),
    ("ändern", "B", "-ge-", "=x"),
    ("über", "", "@y", "+ Dativ"),
    ("öffnen", "AK", "to open", "Prät."),
    ("sehen", "ABK", "to see", "Prät."),
    ("gehen", "", "to go", ""),
    ("grüßen", "", "=SUM(1;2)", "@home -1"),
]
HEADER = ["verb", "flags", "definition", "note"]


def entries_of(folder):
    """The folder's entries, from its CSV export, as a set of tuples."""
    exported = run("-C", folder, "export", "--format=csv")
    check(exported.returncode == 0, "csv export: " + exported.stderr.decode(errors="replace"))
    rows = list(csv.reader(io.StringIO(exported.stdout.decode("utf-8-sig"), newline="")))
    check(rows[:1] == [HEADER], "csv header: %r" % rows[:1])
    return sorted(tuple(row) for row in rows[1:])


def convert(source, target_format, out_folder, profile, filter_option=None):
    """soffice --convert-to, in a profile of its own, given a time limit."""
    command = [SOFFICE, "-env:UserInstallation=" + uno.systemPathToFileUrl(profile), "--headless", "--norestore",
               "--convert-to", target_format + (":" + filter_option if filter_option else ""), "--outdir",
               out_folder, source]
    done = subprocess.run(command, capture_output=True, timeout=TIMEOUT, check=False, start_new_session=True)
    made = os.path.join(out_folder, os.path.splitext(os.path.basename(source))[0] + "." + target_format)
    check(done.returncode == 0 and os.path.exists(made),
          "soffice --convert-to %s: %s" % (target_format, done.stderr.decode(errors="replace")))
    return made


class Office:
    """A headless LibreOffice of our own, listening on a private pipe."""

    def __init__(self, profile):
        self.pipe = "verbed_test_%d" % os.getpid()
        self.process = subprocess.Popen(
            [SOFFICE, "-env:UserInstallation=" + uno.systemPathToFileUrl(profile), "--headless", "--invisible",
             "--norestore", "--nologo", "--nodefault", "--accept=pipe,name=%s;urp;" % self.pipe],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        deadline = time.monotonic() + TIMEOUT
        while True:
            try:
                context = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % self.pipe)
                break
            except Exception:  # not listening yet
                if time.monotonic() > deadline or self.process.poll() is not None:
                    self.close()
                    raise RuntimeError("LibreOffice did not start listening")
                time.sleep(0.25)
        self.desktop = context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context)

    def load(self, path):
        return self.desktop.loadComponentFromURL(uno.systemPathToFileUrl(path), "_blank", 0,
                                                 (prop("Hidden", True),))

    def close(self):
        try:
            self.desktop.terminate()
        except Exception:
            pass
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()


def used_rows(sheet):
    cursor = sheet.createCursor()
    cursor.gotoEndOfUsedArea(False)
    return cursor.RangeAddress.EndRow + 1


def sheet_rows(sheet):
    return [[sheet.getCellByPosition(c, r).getString() for c in range(4)] for r in range(used_rows(sheet))]


with tempfile.TemporaryDirectory() as work:
    source = os.path.join(work, "source")
    listing = io.StringIO(newline="")
    csv.writer(listing).writerows([HEADER, *ENTRIES])
    made = run("-C", source, "import", "-", stdin=listing.getvalue().encode())
    check(made.returncode == 0, "import of the sample: " + made.stderr.decode(errors="replace"))
    exported = run("-C", source, "export", "--format=xlsx")
    check(exported.returncode == 0, "xlsx export: " + exported.stderr.decode(errors="replace"))
    book = os.path.join(work, "dictionary.xlsx")
    with open(book, "wb") as f:
        f.write(exported.stdout)

    # What LibreOffice shows, read back as CSV it writes in UTF-8: every cell
    # as typed, none evaluated.
    shown_folder = os.path.join(work, "shown")
    shown_csv = convert(book, "csv", shown_folder, os.path.join(work, "profile-convert"),
            "Text - txt - csv (StarCalc):44,34,76,1")
    shown = []
    if os.path.exists(shown_csv):
        with open(shown_csv, encoding="utf-8", newline="") as f:
            shown = list(csv.reader(f))
    check(shown[:1] == [HEADER], "LibreOffice's header row: %r" % shown[:1])
    check(sorted(tuple(row + [""] * (4 - len(row))) for row in shown[1:]) == sorted(ENTRIES),
          "LibreOffice shows every cell as typed: %r" % shown[1:])

    office = Office(os.path.join(work, "profile"))
    try:
        doc = office.load(book)
        sheet = doc.Sheets.getByIndex(0)
        rows = used_rows(sheet)
        check(rows == len(ENTRIES) + 1, "rows in LibreOffice: %d" % rows)
        # Text cells, not formulas, for the cells that begin like one.
        kinds = {sheet.getCellByPosition(c, r).getType().value
                 for r in range(rows) for c in range(4) if sheet.getCellByPosition(c, r).getString()}
        check(kinds == {"TEXT"}, "cell kinds in LibreOffice: %r" % kinds)
        # Sorted by verb, last first.
        body = sheet.getCellRangeByPosition(0, 1, 3, rows - 1)
        field = TableSortField()
        field.Field, field.IsAscending = 0, False
        descriptor = list(body.createSortDescriptor())
        for p in descriptor:
            if p.Name == "SortFields":
                p.Value = uno.Any("[]com.sun.star.table.TableSortField", (field,))
        uno.invoke(body, "sort", (tuple(descriptor),))
        verbs = [row[0] for row in sheet_rows(sheet)[1:]]
        # (in LibreOffice's alphabetical order, where the umlauts go with their vowels)
        check(verbs == ["über", "sehen", "öffnen", "grüßen", "gehen", "ändern", "abgießen"],
              "sorted in LibreOffice: %r" % verbs)
        # Cells changed, a row deleted, one added after the last.
        by_verb = {row[0]: r for r, row in enumerate(sheet_rows(sheet))}
        sheet.getCellByPosition(2, by_verb["sehen"]).setString("to look")
        sheet.getCellByPosition(3, by_verb["ändern"]).setString("+ Akkusativ")
        sheet.getCellByPosition(1, by_verb["gehen"]).setString("K")
        sheet.Rows.removeByIndex(by_verb["öffnen"], 1)
        last = used_rows(sheet)
        sheet.getCellByPosition(0, last).setString("laufen")
        sheet.getCellByPosition(2, last).setString("to run")
        ods = os.path.join(work, "edited.ods")
        doc.storeToURL(uno.systemPathToFileUrl(ods), (prop("FilterName", "calc8"),))
        doc.close(True)
        # From LibreOffice's own format back to xlsx.
        doc = office.load(ods)
        edited = os.path.join(work, "edited.xlsx")
        doc.storeToURL(uno.systemPathToFileUrl(edited), (prop("FilterName", "Calc MS Excel 2007 XML"),))
        doc.close(True)
    finally:
        office.close()

    target = os.path.join(work, "target")
    imported = run("-C", target, "import", edited)
    message = imported.stderr.decode(errors="replace")
    check(imported.returncode == 0, "import of LibreOffice's workbook: " + message)
    check("7 entries written, 0 warnings" in message, "the summary line: " + message)
    expected = {e[0]: list(e) for e in ENTRIES}
    expected["sehen"][2] = "to look"
    expected["ändern"][3] = "+ Akkusativ"
    expected["gehen"][1] = "K"
    del expected["öffnen"]
    expected["laufen"] = ["laufen", "", "to run", ""]
    check(entries_of(target) == sorted(tuple(e) for e in expected.values()),
          "exactly the edited entries: %r" % entries_of(target))
    checked = run("-C", target, "check")
    check(checked.returncode == 0, "check of the imported pair: " + checked.stdout.decode(errors="replace"))
    # Equal notes share one window, as the sample does.
    with open(os.path.join(target, "Verbnote.vrb"), "rb") as f:
        notes = f.read()
    check(notes.count("+ Dativ".encode("cp437")) == 1 and notes.count("Prät.".encode("cp437")) == 1,
          "each note once in the notes file: %r" % notes)

sys.exit(1 if failures else 0)
