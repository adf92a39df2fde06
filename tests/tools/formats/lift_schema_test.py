#!/usr/bin/env python3
"""The LIFT export of the sample dictionary, and of the folder a lexicon
program's LIFT file was imported into, checked by xmllint against the
published LIFT schemas of 0.15 and 0.13 (kept in tests/tools/data/lift with
their licence).  The 0.13 schema takes only version="0.13": the content is
checked under that version.

Usage: lift_schema_test.py VERBTOOL SOURCE_DIR
Exit 77 (skipped) when xmllint is missing.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

VERBTOOL, SOURCE = sys.argv[1], sys.argv[2]
SCHEMAS = os.path.join(SOURCE, "tests", "tools", "data", "lift")
# 0.13 is the version the most used lexicon programs still write.
VERSIONS = [("0.15", "lift.rng"), ("0.13", "lift-0.13.rng")]

if shutil.which("xmllint") is None:
    print("SKIP: xmllint is not installed (Debian package libxml2-utils)")
    sys.exit(77)


def validate(lift, schema, version=None):
    """Each schema fixes the version attribute to its own; against 0.13 the
    export's content is checked, under that version."""
    if version is not None:
        with open(lift, encoding="utf-8") as source:
            text = source.read()
        declared = re.search(r'<lift version="([0-9.]+)"', text)
        if declared is None:
            return False, "%s: no <lift version=...>" % lift
        lift = lift + "." + version
        with open(lift, "w", encoding="utf-8") as out:
            out.write(text[:declared.start(1)] + version + text[declared.end(1):])
    result = subprocess.run(["xmllint", "--noout", "--relaxng", schema, lift], capture_output=True, text=True)
    return result.returncode == 0 and "validates" in result.stderr, result.stderr.strip()


failed = []
with tempfile.TemporaryDirectory() as folder:
    # The schemas must tell a wrong document from a right one, or every
    # export would pass.
    wrong = os.path.join(folder, "wrong.lift")
    with open(wrong, "w", encoding="utf-8") as out:
        out.write('<?xml version="1.0"?>\n<lift version="0.15"><entry><sense><gloss/></sense></entry></lift>\n')
    for version, name in VERSIONS:
        if validate(wrong, os.path.join(SCHEMAS, name), None if version == "0.15" else version)[0]:
            failed.append("the %s schema takes a gloss without lang" % version)

    data = os.path.join(folder, "data")
    os.mkdir(data)
    subprocess.run([VERBTOOL, "-C", data, "import", os.path.join(SOURCE, "examples", "sample.tsv")], check=True)
    exports = []
    for options in ([], ["--lang=de-CH", "--meta-lang=en-GB"]):
        lift = os.path.join(folder, "sample%d.lift" % len(exports))
        with open(lift, "wb") as out:
            subprocess.run([VERBTOOL, "-C", data, "export", "--format=lift", *options], stdout=out, check=True)
        exports.append((lift, options))
    # A lexicon program's file taken in and given out again.
    again = os.path.join(folder, "again")
    os.mkdir(again)
    fixture = os.path.join(SOURCE, "tests", "tools", "formats", "data", "lexicon-0.13.lift")
    subprocess.run([VERBTOOL, "-C", again, "import", "--pos=Verbo", "--lang=de", "--meta-lang=en", fixture], check=True,
                   stderr=subprocess.DEVNULL)
    lift = os.path.join(folder, "again.lift")
    with open(lift, "wb") as out:
        subprocess.run([VERBTOOL, "-C", again, "export", "--format=lift"], stdout=out, check=True)
    exports.append((lift, ["(imported LIFT 0.13)"]))

    for lift, options in exports:
        for version, name in VERSIONS:
            ok, message = validate(lift, os.path.join(SCHEMAS, name), None if version == "0.15" else version)
            print(message)
            if not ok:
                failed.append("the LIFT export %s does not validate against %s" % (" ".join(options), version))
for failure in failed:
    print("FAIL: " + failure)
sys.exit(1 if failed else 0)
