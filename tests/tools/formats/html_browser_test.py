#!/usr/bin/env python3
"""The HTML export opened in headless Chromium: the page the browser builds
shows every entry in order with its text, runs nothing the data holds, and
prints to A4 pages with no entry split between two of them; with --collate
and --paged, in German order under letter headings, each printed page headed
by its first and last headword and its number (read back with pdftotext).

Usage: html_browser_test.py VERBTOOL
Chromium is taken from $CHROMIUM or from PATH (chromium, chromium-browser).
Exit 77 (skipped) when there is no browser.
"""
import html.parser
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

VERBTOOL = sys.argv[1]
BROWSER = os.environ.get("CHROMIUM") or shutil.which("chromium") or shutil.which("chromium-browser")
if not BROWSER:
    print("SKIP: no Chromium on PATH (Debian package chromium; .ci/run installs it), "
          "so the HTML page is not tried in a browser")
    sys.exit(77)

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def record(verb, flags, start, length, definition):
    return (verb.ljust(24, b" ")[:24] + struct.pack("<hih", flags, start, length)
            + definition.ljust(64, b" ")[:64])


class Entries(html.parser.HTMLParser):
    """The entries of the page as the browser left its document."""

    def __init__(self):
        super().__init__()
        self.entries, self.scripts, self.title = [], 0, ""
        self._field, self._depth, self._in_title = None, 0, False

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "script":
            self.scripts += 1
        if tag == "title":
            self._in_title = True
        if tag == "article":
            self.entries.append({"headword": "", "flags": [], "definition": "", "note": ""})
        elif self.entries and tag in ("h2", "p"):
            self._field = {"headword": "headword", "definition": "definition", "note": "note"}.get(attrs.get("class"))
        elif self.entries and tag == "abbr":
            self.entries[-1]["flags"].append(attrs.get("title"))

    def handle_endtag(self, tag):
        if tag in ("h2", "p"):
            self._field = None
        if tag == "title":
            self._in_title = False

    def handle_data(self, data):
        if self._in_title:
            self.title += data
        if self._field:
            self.entries[-1][self._field] += data


def chromium(user_data, *args):
    command = [BROWSER, "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
               "--disable-component-update", "--disable-sync", "--user-data-dir=" + user_data]
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        command.append("--no-sandbox")  # Chromium will not start as root without it
    return subprocess.run(command + list(args), capture_output=True, timeout=120, check=False)


# Enough entries with long notes for several pages; verbs given out of order.
ENTRIES = [(b"verb%03d" % n, (n * 37) & 0x3FFF, 1, 400 + (n % 7) * 40, b"meaning number %03d" % n)
           for n in range(120, 0, -1)]
ENTRIES += [
    (b"<b>fett</b>", 1, len(b"Lange Notiz: " + b"Wort " * 200) + 1, 36, b"<img src=x onerror=\"document.title='y'\">"),
    (b"\x84rgern & \"Zorn\"", 2, 0, 0, b"to annoy </p><p>"),
    (b"~gel\x94scht", 1, 0, 0, b"deleted: not shown"),
]
NOTES = b"Lange Notiz: " + b"Wort " * 200 + b"<script>document.title='x'</script>."

with tempfile.TemporaryDirectory() as folder:
    data = os.path.join(folder, "data")
    os.mkdir(data)
    with open(os.path.join(data, "verblist.vrb"), "wb") as f:
        for entry in ENTRIES:
            f.write(record(*entry))
    with open(os.path.join(data, "Verbnote.vrb"), "wb") as f:
        f.write(NOTES)
    page = os.path.join(folder, "dictionary.html")
    with open(page, "wb") as out:
        subprocess.run([VERBTOOL, "-C", data, "export", "--format=html"], stdout=out, check=True)
    url = "file://" + page

    dom = chromium(os.path.join(folder, "profile-dom"), "--dump-dom", url)
    check(dom.returncode == 0, "chromium --dump-dom exits 0: " + dom.stderr.decode(errors="replace")[-500:])
    parsed = Entries()
    parsed.feed(dom.stdout.decode("utf-8"))
    check(parsed.title == "Verb dictionary", "nothing in the data ran: title %r" % parsed.title)
    check(parsed.scripts == 0, "no script element in the page")
    shown = [entry["headword"] for entry in parsed.entries]
    # The editor's order: byte by byte with small letters as capitals; "<"
    # (60) before letters, the umlaut (132) after them, deleted left out.
    expected = ["<b>fett</b>"] + ["verb%03d" % n for n in range(1, 121)] + ["ärgern & \"Zorn\""]
    check(shown == expected, "headwords in the exit pass's order: %r" % shown[:5])
    by_word = {entry["headword"]: entry for entry in parsed.entries}
    umlaut = by_word.get("ärgern & \"Zorn\"", {})
    check(umlaut.get("definition") == "to annoy </p><p>", "markup in a definition is text: %r" % umlaut.get("definition"))
    check(umlaut.get("flags") == ["This is infinitive"], "flag names on hover: %r" % umlaut.get("flags"))
    markup = by_word.get("<b>fett</b>", {})
    check(markup.get("definition") == "<img src=x onerror=\"document.title='y'\">", "markup stays text")
    check(markup.get("note") == "<script>document.title='x'</script>.", "a script in a note is text: %r" % markup.get("note"))
    verb7 = by_word.get("verb007", {})
    check(verb7.get("definition") == "meaning number 007", "definition shown")
    check(verb7.get("note", "").startswith("Lange Notiz: Wort Wort"), "note shown")

    pdf = os.path.join(folder, "dictionary.pdf")
    printed = chromium(os.path.join(folder, "profile-pdf"), "--no-pdf-header-footer", "--print-to-pdf=" + pdf, url)
    check(printed.returncode == 0, "chromium --print-to-pdf exits 0: " + printed.stderr.decode(errors="replace")[-500:])
    check(os.path.exists(pdf) and open(pdf, "rb").read(5) == b"%PDF-", "a PDF file was printed")
    if os.path.exists(pdf) and shutil.which("pdfinfo") and shutil.which("pdftotext"):
        info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
        pages = int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))
        check(pages >= 2, "several pages: %d" % pages)
        check(re.search(r"^Page size:.*\(A4\)", info, re.M) is not None,
              "A4 pages: %r" % re.findall(r"^Page size.*$", info, re.M))
        # Each entry whole on one page: its headword and the end of its
        # definition on the same page.
        for number in range(1, pages + 1):
            text = subprocess.run(["pdftotext", "-f", str(number), "-l", str(number), pdf, "-"],
                                  capture_output=True, text=True).stdout
            for word in re.findall(r"verb(\d{3})", text):
                check("meaning number " + word in text, "entry verb%s split from its definition on page %d" % (word, number))
            # Two columns: some line holds two entries side by side.
            if number == 2:
                layout = subprocess.run(["pdftotext", "-layout", "-f", "2", "-l", "2", pdf, "-"],
                                        capture_output=True, text=True).stdout
                check(any(len(re.findall(r"verb\d{3}|meaning number", line)) >= 2 for line in layout.splitlines()),
                      "two columns on page 2")
    else:
        print("note: pdfinfo/pdftotext (poppler-utils) not installed; only the PDF's first bytes were checked")


# The paged dictionary: German order, a letter heading per first letter, and
# the page's own script laying out A4 sheets headed by their first and last
# headword (the guide words) and their number, no entry across two sheets.
PREFIXES = [b"ab", b"\x84b", b"d", b"d\x84", b"g", b"g\x84", b"m", b"\x94l", b"s", b"\x81b", b"z", b"\x8Er"]
PAGED = [(PREFIXES[n % len(PREFIXES)] + b"wort%03d" % n, 1 << (n % 3), 1, 150 + (n % 5) * 50,
          b"meaning number %03d" % n) for n in range(150)]
# One entry whose note is longer than a sheet holds: printed whole.
LONG_NOTE = b"Sehr lange Notiz " * 700 + b"Notizende."
PAGED[70] = (PAGED[70][0], 0, len(b"Eine Notiz " * 60) + 1, len(LONG_NOTE), PAGED[70][4])
FOLD = str.maketrans("äöüÄÖÜ", "aouAOU")

def pdf_pages(pdf):
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
    count = int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))
    return [subprocess.run(["pdftotext", "-layout", "-f", str(n), "-l", str(n), pdf, "-"],
                           capture_output=True, text=True).stdout for n in range(1, count + 1)]

with tempfile.TemporaryDirectory() as folder:
    data = os.path.join(folder, "data")
    os.mkdir(data)
    with open(os.path.join(data, "verblist.vrb"), "wb") as f:
        for entry in PAGED:
            f.write(record(*entry))
    with open(os.path.join(data, "Verbnote.vrb"), "wb") as f:
        f.write(b"Eine Notiz " * 60 + LONG_NOTE)
    page = os.path.join(folder, "paged.html")
    with open(page, "wb") as out:
        subprocess.run([VERBTOOL, "-C", data, "export", "--format=html", "--collate=de", "--paged"], stdout=out, check=True)
    url = "file://" + page
    dom = chromium(os.path.join(folder, "profile-dom"), "--dump-dom", url).stdout.decode("utf-8")
    order = re.findall(r'<h2 class="headword" lang="de">([^<]*)</h2>', dom)
    check(len(order) == len(PAGED), "every entry on the sheets: %d" % len(order))
    check(order == sorted(order, key=lambda w: w.translate(FOLD).lower()), "German order: %r" % order[:6])
    letters = re.findall(r'<h2 class="letter">([^<]*)</h2>', dom)
    check(letters == ["A", "D", "G", "M", "O", "S", "U", "Z"], "letter headings, umlauts under their vowels: %r" % letters)
    check(dom.count('class="sheet"') >= 3, "several sheets: %d" % dom.count('class="sheet"'))
    pdf = os.path.join(folder, "paged.pdf")
    printed = chromium(os.path.join(folder, "profile-pdf"), "--no-pdf-header-footer", "--print-to-pdf=" + pdf, url)
    check(printed.returncode == 0 and os.path.exists(pdf), "the paged page prints")
    if os.path.exists(pdf) and shutil.which("pdfinfo") and shutil.which("pdftotext"):
        texts = pdf_pages(pdf)
        # Every printed page is headed with its own number, but those the
        # long note runs on over.
        continued = [n for n, text in enumerate(texts, 1) if "Sehr lange Notiz" in text
                     and not re.search(r"\w+wort\d{3}", text)]
        check(len(continued) >= 1, "the long note runs on over a page of its own: %r" % continued)
        position = {word: n for n, word in enumerate(order)}
        seen = []
        for number, text in enumerate(texts, 1):
            lines = [line for line in text.splitlines() if line.strip()]
            top = lines[0].split() if lines else []
            body = "\n".join(lines[1:])
            words = re.findall(r"\w+wort\d{3}", body)
            spots = sorted(position[w] for w in set(words) if w in position)
            if not spots and "Sehr lange Notiz" in text:
                continue  # the long note running on
            check(spots and spots == list(range(spots[0], spots[-1] + 1)), "page %d holds a run of entries" % number)
            if not spots:
                continue
            seen += spots
            check(top == [order[spots[0]], str(number), order[spots[-1]]],
                  "page %d heads with its guide words and number: %r" % (number, top))
            for word in set(words):
                check("meaning number " + word[-3:] in body, "entry %s split from its definition on page %d" % (word, number))
        check(seen == list(range(len(order))), "every entry printed once, in order")
        check(any("Notizende." in text for text in texts), "the end of a note longer than a page is printed")

sys.exit(1 if failures else 0)
