#!/usr/bin/env bash
# Makes sure what a make target needs is there:
#   scripts/ensure-deps.sh LIST...      (LIST: build tools test fuzz deb bench)
# Each list, scripts/packages/LIST.txt, names one Debian package a line with
# the way the build finds it.  Every need is checked by using it, so any
# system that has everything passes silently; only when something is missing
# does Debian come in: as root the missing packages are installed with
# apt-get, otherwise they are named and the script fails.
#
# Checks (the words after the package name):
#   cxx                  $CXX (default c++) compiles and links C++20
#   cmd NAME             the program NAME is on PATH
#   pc MODULE            pkg-config knows MODULE
#   lib HEADER FLAGS...  $CXX compiles a program including HEADER and links
#                        it with FLAGS
#   fuzzer COMPILER      COMPILER links a libFuzzer target
#   py MODULE            python3 imports MODULE
#   file PATH            PATH exists (data that no program stands for)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -gt 0 ] || { echo "usage: $0 LIST..." >&2; exit 2; }

cxx=${CXX:-c++}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Compiles and links stdin as C++ with the given compiler and flags.
links() {
  local compiler=$1
  shift
  "$compiler" -std=c++20 -x c++ - -o "$scratch/a.out" "$@" >/dev/null 2>&1
}

found() {
  local kind=$1
  shift
  case $kind in
    cxx) printf 'int main() { return 0; }\n' | links "$cxx" ;;
    cmd) type -P "$1" >/dev/null ;;
    pc) command -v pkg-config >/dev/null 2>&1 && pkg-config --exists "$1" ;;
    lib)
      local header=$1
      shift
      printf '#include <%s>\nint main() { return 0; }\n' "$header" | links "$cxx" "$@"
      ;;
    fuzzer)
      printf '#include <cstddef>\n#include <cstdint>\nextern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }\n' |
        links "$1" -fsanitize=fuzzer
      ;;
    py) python3 -c "import $1" >/dev/null 2>&1 ;;
    file) [ -e "$1" ] ;;
    *) echo "ensure-deps: unknown check '$kind'" >&2; exit 2 ;;
  esac
}

missing=()
for list in "$@"; do
  file=$here/packages/$list.txt
  [ -r "$file" ] || { echo "ensure-deps: no package list $file" >&2; exit 2; }
  while read -r line; do
    line=${line%%#*}
    read -r -a words <<<"$line"
    [ ${#words[@]} -ge 2 ] || continue
    found "${words[@]:1}" || missing+=("${words[0]}")
  done <"$file"
done
[ ${#missing[@]} -eq 0 ] && exit 0

# Each package once, in the order first seen.
declare -A seen=()
unique=()
for pkg in "${missing[@]}"; do
  [ -n "${seen[$pkg]:-}" ] || unique+=("$pkg")
  seen[$pkg]=1
done

if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null 2>&1; then
  echo "installing: ${unique[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${unique[@]}" >/dev/null
else
  echo "missing (Debian package names): ${unique[*]}" >&2
  command -v apt-get >/dev/null 2>&1 && echo "install them with: sudo apt-get install ${unique[*]}" >&2
  exit 1
fi
