#!/usr/bin/env bash
# Unpacks a built verbed .deb into a scratch root and checks what it
# installs: both programs (and that they run), both manual pages, the user's
# README, the sample where verbed(1) names it, and the licence as the
# copyright file.
#   scripts/check-deb.sh verbed_VERSION_ARCH.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
deb=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg -x "$deb" "$scratch/root"
r=$scratch/root
doc=/usr/share/doc/verbed
failures=0
fail() { echo "check-deb: $*" >&2; failures=$((failures + 1)); }

for program in verbed verbtool; do
  [ -x "$r/usr/bin/$program" ] || fail "/usr/bin/$program missing or not executable"
  [ -f "$r/usr/share/man/man1/$program.1.gz" ] || fail "/usr/share/man/man1/$program.1.gz missing"
done
# The README is the user's (doc/README.user.md), not the developers'.
if [ -f "$r$doc/README.md.gz" ]; then
  zcat "$r$doc/README.md.gz" | cmp -s - "$root/doc/README.user.md" || fail "$doc/README.md.gz is not doc/README.user.md"
elif [ -f "$r$doc/README.md" ]; then
  cmp -s "$r$doc/README.md" "$root/doc/README.user.md" || fail "$doc/README.md is not doc/README.user.md"
else
  fail "$doc/README.md missing"
fi
[ -f "$r$doc/changelog.gz" ] || fail "$doc/changelog.gz missing"
cmp -s "$root/examples/sample.tsv" "$r$doc/examples/sample.tsv" || fail "$doc/examples/sample.tsv missing or not the sample"

# The copyright file carries the licence word for word.
if [ -f "$r$doc/copyright" ]; then
  while IFS= read -r line; do
    case $line in
      "" | "MIT License") ;;
      "Copyright (c) "*)
        grep -qxF "Copyright: ${line#Copyright (c) }" "$r$doc/copyright" || fail "copyright lacks: $line" ;;
      *) grep -qF -- "$line" "$r$doc/copyright" || fail "copyright lacks the licence line: $line" ;;
    esac
  done <"$root/LICENSE"
else
  fail "$doc/copyright missing"
fi

# Every path the manual pages give as an example is in the package.
for page in "$r"/usr/share/man/man1/*.1.gz; do
  for path in $(zcat "$page" | grep -oE '/usr/[A-Za-z0-9_./-]+' | sort -u); do
    path=${path%.}
    [ -e "$r$path" ] || fail "$(basename "$page") names $path, which the package does not install"
  done
done

# The installed verbtool runs and reads the installed sample.
data=$scratch/data
mkdir -p "$data"
"$r/usr/bin/verbtool" -C "$data" import "$r$doc/examples/sample.tsv" >/dev/null || fail "verbtool import of the sample failed"
"$r/usr/bin/verbtool" -C "$data" check >/dev/null || fail "verbtool check of the imported sample failed"
version=$(dpkg-deb -f "$deb" Version)
[[ "$("$r/usr/bin/verbtool" --version)" == *" ${version%%-*}" ]] ||
  fail "verbtool --version does not give the package's version $version"

# Build-Depends names exactly the packages of the lists the build and its
# tests use, less the build-essential ones (g++, make) Debian assumes.
wanted=$(cat "$root"/scripts/packages/{build,tools,test}.txt | sed 's/#.*//' | awk 'NF >= 2 {print $1}' |
  grep -vxE 'g\+\+|make' | sort -u)
declared=$(sed -n '/^Build-Depends:/,/^[A-Z]/p' "$root/debian/control" | sed 's/^Build-Depends://; /^[A-Z]/d' |
  tr ',' '\n' | sed 's/[(<].*//; s/[[:space:]]//g' | grep -v '^debhelper-compat$' | grep . | sort -u)
if [ "$wanted" != "$declared" ]; then
  fail "debian/control Build-Depends differs from scripts/packages/{build,tools,test}.txt:"
  diff <(echo "$declared") <(echo "$wanted") | grep '^[<>]' | sed 's/^</  only in Build-Depends:/; s/^>/  only in the lists:/' >&2
fi

if [ $failures -ne 0 ]; then
  echo "check-deb: $failures problem(s) in $deb" >&2
  exit 1
fi
echo "check-deb: $deb installs what it should"
