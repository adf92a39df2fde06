#!/usr/bin/env bash
# Builds the Debian package the way Debian does, from a copy of the source
# files (so that dpkg-buildpackage's output, written beside the source, stays
# in the scratch folder), runs lintian on it and checks what it installs.
#   scripts/deb.sh [folder]     (default build-deb)
# Leaves folder/verbed_VERSION_ARCH.deb.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-build-deb}
mkdir -p "$out"
out=$(cd "$out" && pwd)
version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
source=$out/verbed-$version

rm -rf "$source" "$out"/verbed_*
mkdir -p "$source"
# The working tree's files that git tracks or would track (a tracked file
# deleted there is left out), never build folders or the demo.
(cd "$root" && git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
  tar --null -T - -cf -) | tar -xf - -C "$source"

echo "dpkg-buildpackage: log in $out/build.log"
if ! (cd "$source" && dpkg-buildpackage -us -uc -b -j"${JOBS:-$(nproc)}") >"$out/build.log" 2>&1; then
  tail -n 60 "$out/build.log"
  exit 1
fi
deb=$(ls "$out"/verbed_"$version"_*.deb)
echo "built $deb"

# lintian: errors fail the build, warnings are shown.
lintian --fail-on error --tag-display-limit 0 "$out"/verbed_"$version"_*.changes
bash "$root/scripts/check-deb.sh" "$deb"
