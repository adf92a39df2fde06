#!/usr/bin/env bash
# Runs ctest in a build folder and shows what matters: a progress line on a
# terminal, every test that failed or did not run with its output in full,
# and ctest's summary, instead of two lines for each test that passed.
#   scripts/test.sh FOLDER [CTEST-ARGS...]      (JOBS: tests at once)
# Exits with ctest's status.
set -uo pipefail
folder=$1
shift

progress=0
[ -t 2 ] && progress=1
shown=0
clear_progress() {
  [ $shown = 1 ] && printf '\r\033[K' >&2
  shown=0
}

# ctest's line as a test starts, and as one passes ("12/572 Test #40: ...")
started='^ +Start +[0-9]+: '
passed='^ *([0-9]+/[0-9]+) Test +#[0-9]+: .* Passed +[0-9.]+ sec$'

cd "$folder" || exit 1
ctest --output-on-failure --no-tests=error --no-label-summary -j "${JOBS:-$(nproc 2>/dev/null || echo 2)}" "$@" 2>&1 | {
  while IFS= read -r line; do
    [[ $line =~ $started ]] && continue
    if [[ $line =~ $passed ]]; then
      if [ $progress = 1 ]; then
        printf '\r\033[Ktests in %s: %s done' "$folder" "${BASH_REMATCH[1]}" >&2
        shown=1
      fi
      continue
    fi
    clear_progress
    printf '%s\n' "$line"
  done
  clear_progress
}
