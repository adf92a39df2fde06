#!/usr/bin/env bash
# Builds the Debian source and binary packages the way Debian does, from a
# copy of the source files (so that dpkg-buildpackage's output, written
# beside the source, stays in the scratch folder), runs lintian on all of
# them and checks what the binary package installs.
#   scripts/deb.sh [folder]     (default build-deb)
# Leaves in folder verbed_VERSION.dsc and .tar.xz, verbed_VERSION_ARCH.deb
# and .changes.  Works in a git checkout and in an unpacked source tarball.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-build-deb}
mkdir -p "$out"
out=$(cd "$out" && pwd)
version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
source=$out/verbed-$version

rm -rf "$source" "$out"/verbed_* "$out"/verbed-dbgsym_*
mkdir -p "$source"

# In a git checkout: the working tree's files that git tracks or would track
# (a tracked file deleted there is left out).  A checkout is only one whose
# top is this folder: a tarball unpacked inside another checkout is not.
tracked_files() {
  git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' f; do
    [ -e "$f" ] && printf '%s\0' "$f"
  done
}
# Elsewhere: every file present but what .gitignore names (build folders,
# the demo) and this script's output folder.  Patterns with a slash hold
# from the top, the others anywhere, as in git; "!" lines are not used here.
present_files() {
  local excludes=(--anchored) loose=(--no-anchored) pattern
  while IFS= read -r pattern || [ -n "$pattern" ]; do
    pattern=${pattern%/}
    case $pattern in
      "" | "#"* | "!"*) ;;
      */*) excludes+=("--exclude=./${pattern#/}") ;;
      *) loose+=("--exclude=$pattern") ;;
    esac
  done < <(cat .gitignore 2>/dev/null)
  case $out/ in "$root"/*) excludes+=("--exclude=./${out#"$root"/}") ;; esac
  tar --wildcards --exclude-vcs "${excludes[@]}" "${loose[@]}" -cf - .
}
if [ "$(git -C "$root" rev-parse --show-toplevel 2>/dev/null)" = "$root" ]; then
  (cd "$root" && tracked_files | tar --null -T - -cf -) | tar -xf - -C "$source"
else
  echo "deb.sh: no git checkout at $root: packaging the files present"
  (cd "$root" && present_files) | tar -xf - -C "$source"
fi

echo "dpkg-buildpackage: log in $out/build.log"
if ! (cd "$source" && dpkg-buildpackage -us -uc -j"${JOBS:-$(nproc)}") >"$out/build.log" 2>&1; then
  tail -n 60 "$out/build.log"
  exit 1
fi
deb=$(ls "$out"/verbed_"$version"_*.deb)
echo "built $deb and the source package $out/verbed_$version.dsc"

# lintian on the .changes: the source package (.dsc) and the binary ones.
# Errors fail the build; warnings, notes and experimental tags are shown,
# and those overridden with a reason (debian/source/lintian-overrides,
# debian/verbed.lintian-overrides) are not.
lintian --fail-on error --display-info --display-experimental --pedantic --tag-display-limit 0 \
  "$out"/verbed_"$version"_*.changes
bash "$root/scripts/check-deb.sh" "$deb"
