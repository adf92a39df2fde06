#!/usr/bin/env bash
# Builds in a configured build folder, showing one progress line on a
# terminal instead of the build tool's line per file (and nothing in a log):
#   scripts/build.sh FOLDER [TARGET...]      (JOBS: parallel jobs)
# Every other line the build prints (warnings, errors, the failed command)
# is shown in full, and a failed build exits with the build's status.
set -uo pipefail
shopt -s extglob
folder=$1
shift
targets=()
[ $# -eq 0 ] || targets=(--target "$@")

# The progress line only where a person watches: stderr is a terminal.
progress=0
[ -t 2 ] && progress=1
width=$(tput cols 2>/dev/null || echo 80)
[ "$width" -gt 20 ] 2>/dev/null || width=80

shown=0
show() {
  [ $progress = 1 ] || return 0
  local text="building $folder: $1"
  printf '\r\033[K%s' "${text:0:$((width - 1))}" >&2
  shown=1
}
clear_progress() {
  [ $shown = 1 ] && printf '\r\033[K' >&2
  shown=0
}

compiled=0
cmake --build "$folder" -j "${JOBS:-$(nproc 2>/dev/null || echo 2)}" "${targets[@]}" 2>&1 | {
  while IFS= read -r line; do
    # make's progress lines may come coloured
    plain=${line//$'\e'\[+([0-9;])m/}
    case $plain in
      # ninja: "[3/120] Building CXX object ...", and "[0/2] Re-checking
      # globbed directories..." on every run of a build with globs.
      \[[0-9]*/[0-9]*\]\ *)
        counter=${plain%%]*}
        show "${counter:1}: ${plain#*] }"
        ;;
      # make: "[ 45%] Building ...", whose percentages start again for each
      # target, so a count of the files compiled stands in for them.
      \[*%\]\ *)
        case $plain in *"] Building "*) compiled=$((compiled + 1)) ;; esac
        show "$compiled compiled: ${plain#*] }"
        ;;
      "ninja: no work to do." | "Scanning dependencies of target "* | "Consolidate compiler generated dependencies of target "*) ;;
      *)
        clear_progress
        printf '%s\n' "$line"
        ;;
    esac
  done
  clear_progress
}
