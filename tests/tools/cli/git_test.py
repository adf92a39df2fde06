#!/usr/bin/env python3
"""verbtool under real git: git-setup, then git diff (of the work tree and
--cached), log -p and show read as entries with their notes' text; merge, rebase and cherry-pick of changes to different entries
and to different flags of one entry succeed with both files merged as a
pair (verbtool check clean); an entry deleted on one side and edited on
the other keeps the edit, reported, and the merge succeeds; a field changed
two ways is a conflict on the dictionary, listed again by verbtool
conflicts.

Usage: git_test.py VERBTOOL"""
import os
import shutil
import subprocess
import sys
import tempfile

VERBTOOL = os.path.abspath(sys.argv[1])
LETTERS = "ABCDEFGHIJKLMN"


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def run(args, cwd, ok=(0,)):
    done = subprocess.run(args, cwd=cwd, capture_output=True, text=True, env=ENV)
    if done.returncode not in ok:
        fail(f"{args} exited {done.returncode}\n{done.stdout}\n{done.stderr}")
    return done


def git(repo, *args, ok=(0,)):
    return run(["git", *args], repo, ok)


def tool(repo, *args, ok=(0,)):
    return run([VERBTOOL, *args], repo, ok)


def export_rows(repo):
    lines = tool(repo, "export").stdout.splitlines()
    rows = [line.split("\t") for line in lines if not line.startswith("#") and not line.startswith("@notes")]
    notes = [line for line in lines if line.startswith("@notes")]
    return rows, notes


def write_rows(repo, rows, notes):
    text = "# verbtool 1\n#entry\tverb\tletters\tflags\tnotestart\tnotelength\tnote\tdefinition\n"
    text += "".join("\t".join([""] + row[1:]) + "\n" for row in rows) + "".join(line + "\n" for line in notes)
    path = os.path.join(repo, "..", "..", "edit.tsv")
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)
    tool(repo, "import", "-f", path)
    os.remove(os.path.join(repo, "verblist.vrb.bak"))
    if os.path.exists(os.path.join(repo, "Verbnote.vrb.bak")):
        os.remove(os.path.join(repo, "Verbnote.vrb.bak"))


def edit(repo, **changes):
    """verb=(letters, definition, note): None keeps a field; a verb that is
    not there is added; delete=verb removes one."""
    rows, notes = export_rows(repo)
    for verb, (letters, definition, note) in changes.items():
        found = [row for row in rows if row[1] == verb]
        if not found:
            rows.append(["", verb, "", "0", "", "", "", ""])
            found = rows[-1:]
        row = found[0]
        if letters is not None:
            row[2] = letters
            row[3] = str(sum(1 << LETTERS.index(c) for c in letters))
        if definition is not None:
            row[7] = definition
        if note is not None:
            row[6], row[4], row[5] = note, "", ""  # a new note goes at the end
    write_rows(repo, rows, notes)


def delete(repo, verb):
    rows, notes = export_rows(repo)
    write_rows(repo, [row for row in rows if row[1] != verb], notes)


def edit_note_in_place(repo, verb, text):
    """The bytes under the entry's window rewritten, the same length."""
    rows, _ = export_rows(repo)
    row = [row for row in rows if row[1] == verb][0]
    start, length = int(row[4]), int(row[5])
    assert len(text) == length, (verb, text, length)
    with open(os.path.join(repo, "Verbnote.vrb"), "r+b") as notes:
        notes.seek(start - 1)
        notes.write(text.encode("ascii"))


def entries(repo):
    rows, _ = export_rows(repo)
    return {row[1]: (row[2], row[7], row[6]) for row in rows}


def expect(repo, verb, letters, definition, note):
    got = entries(repo).get(verb)
    if got != (letters, definition, note):
        fail(f"{verb}: {got}, expected {(letters, definition, note)}")
    check = tool(repo, "check", ok=(0, 1))
    if check.returncode != 0:
        fail("verbtool check after the merge:\n" + check.stdout)


def commit(repo, message):
    git(repo, "add", "-A")
    git(repo, "commit", "-q", "-m", message)


def main():
    work = tempfile.mkdtemp(prefix="verbtool-git-")
    try:
        # The dictionary in a folder of the work tree, not at its top: git
        # runs the drivers at the top with the file's path inside.
        top = os.path.join(work, "top")
        repo = os.path.join(top, "dict")
        os.makedirs(repo)
        git(top, "init", "-q", "-b", "main")
        git(repo, "config", "user.name", "Test")
        git(repo, "config", "user.email", "test@example.org")
        rows = [["", verb, letters, str(sum(1 << LETTERS.index(c) for c in letters)), "", "", note, definition]
                for verb, letters, definition, note in [
                    ("gehen", "AC", "to go", "ging, gegangen"), ("haben", "C", "to have", "hatte"),
                    ("kommen", "AK", "to come", "kam, gekommen"), ("sein", "AB", "to be", "bin, bist, ist"),
                    ("sehen", "A", "to see", "sah")]]
        with open(os.path.join(work, "base.tsv"), "w", encoding="utf-8") as out:
            out.write("# verbtool 1\n#entry\tverb\tletters\tflags\tnotestart\tnotelength\tnote\tdefinition\n")
            out.writelines("\t".join(row) + "\n" for row in rows)
        tool(repo, "import", os.path.join(work, "base.tsv"))
        tool(repo, "git-setup")
        # A second run changes nothing; a driver of someone else's is kept.
        tool(repo, "git-setup")
        commit(repo, "base")

        with open(os.path.join(repo, ".gitattributes"), encoding="utf-8") as attributes:
            if attributes.read().count("merge=verbtool\n") != 1:
                fail("git-setup run twice repeats its lines in .gitattributes")

        # Readable diffs: the list's entries with their notes' text (found
        # in the work tree, the index or the commit), the notes' own lines.
        edit(repo, gehen=("ACD", None, None), sehen=(None, None, "sah, gesehen"))
        wanted = ["-gehen\tAC\tto go", "+gehen\tACD\tto go", "-\t| sah\n", "+\t| sah, gesehen\n", " \t| ging, gegangen\n"]

        def readable(args, shown):
            list_part = shown.split("diff --git a/dict/verblist.vrb", 1)[-1].split("diff --git", 1)[0]
            for line in wanted:
                if line not in list_part:
                    fail(f"git {' '.join(args)} lacks {line!r} in the list's part:\n{shown}")
            if "Binary files" in shown or "| @" in list_part or "notes shown as windows" in list_part:
                fail(f"git {' '.join(args)} shows no note text:\n{shown}")

        readable(["diff"], git(repo, "diff").stdout)
        git(repo, "add", "-A")
        readable(["diff", "--cached"], git(repo, "diff", "--cached").stdout)
        commit(repo, "gehen intransitive, sehen's note")
        for args in (["log", "-p", "-1"], ["show", "HEAD"], ["diff", "HEAD~1", "HEAD"]):
            readable(args, git(repo, *args).stdout)
        # Later commits do not change what an old one shows.
        edit(repo, sehen=(None, None, "sah"))
        commit(repo, "sehen's note back")
        readable(["show", "HEAD~1"], git(repo, "show", "HEAD~1").stdout)
        readable(["log", "-p"], git(repo, "log", "-p", "-1", "HEAD~1").stdout)
        edit(repo, sehen=(None, None, "sah, gesehen"))
        commit(repo, "sehen's note again")
        # A copy of the list alone, outside any repository: the windows, marked.
        alone = os.path.join(work, "alone")
        os.mkdir(alone)
        shutil.copy(os.path.join(repo, "verblist.vrb"), alone)
        windows = tool(alone, "git-textconv", "verblist.vrb").stdout
        if "notes shown as windows" not in windows.splitlines()[0] or "\t| @" not in windows:
            fail("the list's textconv without its notes:\n" + windows)

        # Different entries and different flags of one entry; the notes
        # change on one side only (git takes them whole).
        git(repo, "checkout", "-q", "-b", "side")
        edit(repo, kommen=("AKL", None, None), haben=(None, "to own", None))
        commit(repo, "side: kommen with an animate object, haben to own")
        git(repo, "checkout", "-q", "main")
        edit(repo, kommen=("K", None, None), sein=(None, None, "war, gewesen"))
        commit(repo, "main: kommen weak, sein's note")
        git(repo, "merge", "-q", "--no-edit", "side")
        expect(repo, "kommen", "KL", "to come", "kam, gekommen")
        expect(repo, "haben", "C", "to own", "hatte")
        expect(repo, "sein", "AB", "to be", "war, gewesen")
        if git(repo, "status", "--porcelain").stdout:
            fail("work tree not clean after the merge:\n" + git(repo, "status").stdout)

        # Both sides change the notes: both drivers run.
        git(repo, "checkout", "-q", "-b", "side2")
        edit(repo, laufen=("A", "to run", "lief, gelaufen"), gehen=(None, None, "ging"))
        commit(repo, "side2: laufen, gehen's note")
        git(repo, "checkout", "-q", "main")
        edit(repo, haben=(None, None, "hatte, gehabt"), sehen=("AF", None, None))
        commit(repo, "main: haben's note, sehen transitive")
        git(repo, "merge", "-q", "--no-edit", "side2")
        expect(repo, "laufen", "A", "to run", "lief, gelaufen")
        expect(repo, "gehen", "ACD", "to go", "ging")
        expect(repo, "haben", "C", "to own", "hatte, gehabt")
        expect(repo, "sehen", "AF", "to see", "sah, gesehen")

        # Rebase of two commits onto a main that moved on.
        git(repo, "checkout", "-q", "-b", "side3")
        edit(repo, sein=("ABN", None, None))
        commit(repo, "side3: sein reflexive")
        edit(repo, kommen=(None, None, "kam"))
        commit(repo, "side3: kommen's note")
        git(repo, "checkout", "-q", "main")
        edit(repo, sein=(None, "to exist", None), gehen=("CD", None, None))
        commit(repo, "main: sein to exist, gehen weak")
        git(repo, "checkout", "-q", "side3")
        git(repo, "rebase", "-q", "main")
        expect(repo, "sein", "ABN", "to exist", "war, gewesen")
        expect(repo, "kommen", "KL", "to come", "kam")
        expect(repo, "gehen", "CD", "to go", "ging")

        # Cherry-pick of one commit onto a main that changed the list.
        git(repo, "checkout", "-q", "main")
        edit(repo, haben=("CI", None, None))
        commit(repo, "main: haben impersonal")
        pick = git(repo, "rev-parse", "side3~1").stdout.strip()
        git(repo, "cherry-pick", pick)
        expect(repo, "sein", "ABN", "to exist", "war, gewesen")
        expect(repo, "haben", "CI", "to own", "hatte, gehabt")

        # Notes edited in place on both sides, as the editor saves them: the
        # list is the same everywhere, and only the notes file's driver runs.
        git(repo, "checkout", "-q", "-b", "side5")
        edit_note_in_place(repo, "kommen", "KAM, GEKOMMEN")
        commit(repo, "side5: kommen's note in capitals")
        git(repo, "checkout", "-q", "main")
        edit_note_in_place(repo, "gehen", "GING")
        commit(repo, "main: gehen's note in capitals")
        git(repo, "merge", "-q", "--no-edit", "side5")
        expect(repo, "kommen", "KL", "to come", "KAM, GEKOMMEN")
        expect(repo, "gehen", "CD", "to go", "GING")

        # Deleted on one side, edited on the other: the edit is kept and
        # reported, and the merge succeeds.
        git(repo, "checkout", "-q", "-b", "side6")
        delete(repo, "laufen")
        edit(repo, haben=("CIN", None, None))
        commit(repo, "side6: laufen deleted, haben reflexive")
        git(repo, "checkout", "-q", "main")
        edit(repo, laufen=(None, "to walk", None))
        commit(repo, "main: laufen to walk")
        merge = git(repo, "merge", "--no-edit", "side6")
        said = merge.stdout + merge.stderr
        if "kept edit: laufen: entry deleted in theirs, edited in ours" not in said or "CONFLICT" in said:
            fail("the kept edit is not reported, or reported as a conflict:\n" + said)
        expect(repo, "laufen", "A", "to walk", "lief, gelaufen")
        expect(repo, "haben", "CIN", "to own", "hatte, gehabt")
        listed = tool(repo, "conflicts").stdout
        if not listed.startswith("laufen: entry deleted in theirs, edited in ours") or "the edit kept" not in listed:
            fail("verbtool conflicts after a kept edit:\n" + listed)
        if git(repo, "status", "--porcelain").stdout:
            fail("work tree not clean after the merge:\n" + git(repo, "status").stdout)

        # Different lines of one note on the two sides (a line feed shows
        # as U+25D9 in the export): merged line by line.
        edit(repo, kommen=(None, None, "kam\u25d9gekommen\u25d9stark"))
        commit(repo, "main: kommen's note of three lines")
        git(repo, "checkout", "-q", "-b", "side7")
        edit(repo, kommen=(None, None, "KAM\u25d9gekommen\u25d9stark"))
        commit(repo, "side7: kommen's first line")
        git(repo, "checkout", "-q", "main")
        edit(repo, kommen=(None, None, "kam\u25d9gekommen\u25d9unregelm\u00e4\u00dfig"))
        commit(repo, "main: kommen's last line")
        git(repo, "merge", "-q", "--no-edit", "side7")
        expect(repo, "kommen", "KL", "to come", "KAM\u25d9gekommen\u25d9unregelm\u00e4\u00dfig")

        # A conflict: one definition changed two ways.
        git(repo, "checkout", "-q", "-b", "side4")
        edit(repo, gehen=(None, "to walk", None), sehen=("A", None, None))
        commit(repo, "side4: gehen to walk")
        git(repo, "checkout", "-q", "main")
        edit(repo, gehen=(None, "to leave", None))
        commit(repo, "main: gehen to leave")
        merge = git(repo, "merge", "--no-edit", "side4", ok=(1,))
        said = merge.stdout + merge.stderr
        if "gehen: definition changed both ways" not in said or "CONFLICT" not in said:
            fail("the conflict is not reported on the dictionary:\n" + said)
        if "UU dict/verblist.vrb" not in git(repo, "status", "--porcelain").stdout:
            fail("verblist.vrb not unmerged:\n" + git(repo, "status", "--porcelain").stdout)
        listed = tool(repo, "conflicts", ok=(1,)).stdout
        if not listed.startswith('gehen: definition changed both ways: base "to go", ours "to leave", theirs "to walk"'):
            fail("verbtool conflicts:\n" + listed)
        # Ours kept in the conflict, the other side's change merged.
        expect(repo, "gehen", "CD", "to leave", "GING")
        expect(repo, "sehen", "A", "to see", "sah, gesehen")
        git(repo, "merge", "--abort")

        # A driver of the same name that verbtool did not write stays.
        other = os.path.join(work, "other")
        os.mkdir(other)
        git(other, "init", "-q")
        git(other, "config", "merge.verbtool.driver", "cat %A")
        refused = tool(other, "git-setup", ok=(2,))
        if "did not write" not in refused.stderr:
            fail("git-setup over a foreign driver: " + refused.stderr)
        if git(other, "config", "merge.verbtool.driver").stdout != "cat %A\n":
            fail("the foreign driver was changed")
        if os.path.exists(os.path.join(other, ".gitattributes")):
            fail("git-setup wrote .gitattributes after refusing")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("ok")


ENV = dict(os.environ, GIT_CONFIG_NOSYSTEM="1", HOME=tempfile.gettempdir(), LC_ALL="C.UTF-8")
ENV.pop("GIT_DIR", None)
if shutil.which("git") is None:
    print("git is not installed")
    sys.exit(77)
main()
