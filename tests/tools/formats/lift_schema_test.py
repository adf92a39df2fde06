#!/usr/bin/env python3
"""The LIFT export of the sample dictionary checked by xmllint against the
published LIFT schema, which is kept beside the checkout.

Usage: lift_schema_test.py VERBTOOL SOURCE_DIR
Exit 77 (skipped) when the schema or xmllint is missing.
"""
import os
import shutil
import subprocess
import sys
import tempfile

VERBTOOL, SOURCE = sys.argv[1], sys.argv[2]
SCHEMA = os.path.normpath(os.path.join(SOURCE, "..", "shared", "lift", "lift.rng"))

if not os.path.exists(SCHEMA):
    print("SKIP: the LIFT schema is not beside the checkout (%s)" % SCHEMA)
    sys.exit(77)
if shutil.which("xmllint") is None:
    print("SKIP: xmllint is not installed (Debian package libxml2-utils)")
    sys.exit(77)

with tempfile.TemporaryDirectory() as folder:
    data = os.path.join(folder, "data")
    os.mkdir(data)
    subprocess.run([VERBTOOL, "-C", data, "import", os.path.join(SOURCE, "examples", "sample.tsv")], check=True)
    failed = False
    for options in ([], ["--lang=de-CH", "--meta-lang=en-GB"]):
        lift = os.path.join(folder, "sample.lift")
        with open(lift, "wb") as out:
            subprocess.run([VERBTOOL, "-C", data, "export", "--format=lift", *options], stdout=out, check=True)
        result = subprocess.run(["xmllint", "--noout", "--relaxng", SCHEMA, lift], capture_output=True, text=True)
        print(result.stderr.strip())
        if result.returncode != 0 or "validates" not in result.stderr:
            print("FAIL: the LIFT export %s does not validate" % " ".join(options))
            failed = True
sys.exit(1 if failed else 0)
