#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz and runs every target for a
# bounded time from its corpus in fuzz/corpus/<target>.  Exits non-zero when
# a target crashes, leaks, trips a sanitizer, fails one of the properties it
# asserts, runs out of its memory or time bounds, or stops on an input.
#
#   scripts/fuzz.sh [SECONDS]   every target for SECONDS (default 180; or
#                               FUZZ_SECONDS), up to FUZZ_JOBS at once
#                               (default: the number of processors)
#   scripts/fuzz.sh --merge     fold the inputs the last runs found into
#                               fuzz/corpus/<target>, minimised (-merge=1)
#   FUZZ_TARGETS="a b"          only these targets
#
# Bounds per input (property 3 of the verbtool targets, and the same kind of
# bound for the editor's): libFuzzer stops with "out-of-memory" when the
# process grows past -rss_limit_mb or one allocation passes -malloc_limit_mb,
# and with "timeout" when one input runs longer than -timeout seconds.  The
# verbtool targets take inputs of up to -max_len bytes.
#   target            max_len  rss_limit_mb  malloc_limit_mb  timeout
#   editor_fuzz       corpus       2048           2048           30 s
#   key_decoder_fuzz  corpus       2048           2048           10 s
#   tsv_import_fuzz   16384        2048            512           10 s
#   json_import_fuzz  16384        2048            512           10 s
#   csv_import_fuzz   16384        2048            512           10 s
#   data_files_fuzz   16384        2048            512           10 s
#   command_line_fuzz  1024        2048            512           10 s
# ("corpus": libFuzzer's own choice, the largest seed.)  The editor repaints
# a note of up to 999 bytes after every key, which takes up to 5 s under the
# sanitizers for one input here (line feeds in a note scroll the screen), so
# its bound is 30 s: still far from a hang.  An input of 16 KiB
# may stand for up to 16 MiB of export (an entry shows up to 32767 bytes of
# note), so 512 MiB for one allocation is out of any proportion; over the
# inputs of an hour's runs of each, no input took a second and no process
# grew past 450 MiB.  fuzz/README.md says more.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
jobs=${FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}
all_targets=(editor_fuzz key_decoder_fuzz tsv_import_fuzz json_import_fuzz csv_import_fuzz data_files_fuzz
             command_line_fuzz)
read -r -a targets <<<"${FUZZ_TARGETS:-${all_targets[*]}}"

merge=0
if [[ "${1:-}" == "--merge" ]]; then
  merge=1
  shift
fi
seconds=${1:-${FUZZ_SECONDS:-180}}
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "usage: scripts/fuzz.sh [SECONDS] | --merge" >&2; exit 2; }

# libFuzzer flags of a target: the bounds in the table above.
bounds() {
  case "$1" in
    editor_fuzz) echo "-rss_limit_mb=2048 -timeout=30" ;;
    key_decoder_fuzz) echo "-rss_limit_mb=2048 -timeout=10" ;;
    command_line_fuzz) echo "-max_len=1024 -rss_limit_mb=2048 -malloc_limit_mb=512 -timeout=10" ;;
    *) echo "-max_len=16384 -rss_limit_mb=2048 -malloc_limit_mb=512 -timeout=10" ;;
  esac
}

for tool in clang clang++ cmake; do
  command -v "$tool" >/dev/null || { echo "fuzz.sh: $tool is missing (scripts/packages/fuzz.txt; make fuzz installs it)" >&2; exit 2; }
done

# Every library the targets link carries the fuzzer's coverage hooks and the
# sanitizers; only the targets link the fuzzer itself.
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g"
mkdir -p "$build"
CC=clang CXX=clang++ CFLAGS="$flags" CXXFLAGS="$flags" LDFLAGS="-fsanitize=address,undefined" \
  cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVERBED_FUZZ=ON \
  -DVERBED_TESTS=OFF -DVERBED_TOOLS=ON -DVERBED_BENCH=OFF >/dev/null
if ! cmake --build "$build" --target "${targets[@]}" --parallel "$jobs" >"$build/build.log" 2>&1; then
  tail -n 60 "$build/build.log"
  exit 1
fi

# --merge: the kept corpus becomes a small set of inputs that reaches every
# branch (edge) that it reached together with the inputs of the last runs;
# hit counts and comparison values are not kept apart here, or the corpus
# would grow by hundreds of files a run.  Named seeds (the findings,
# "note-at-the-last-position" and the like) always stay; libFuzzer's
# hash-named ones are chosen again.
if [[ $merge -eq 1 ]]; then
  for target in "${targets[@]}"; do
    kept="$root/fuzz/corpus/$target"
    found="$build/fuzz-work/$target/corpus"
    next="$build/fuzz-work/$target/merged"
    hashed="$build/fuzz-work/$target/hashed"
    rm -rf "$next" "$hashed"
    mkdir -p "$kept" "$found" "$next" "$hashed"
    for seed in "$kept"/*; do
      [[ -e "$seed" ]] || continue
      if [[ "$(basename "$seed")" =~ ^[0-9a-f]{40}$ ]]; then cp "$seed" "$hashed/"; else cp "$seed" "$next/"; fi
    done
    # shellcheck disable=SC2046
    "$build/fuzz/$target" -merge=1 -use_counters=0 -use_cmp=0 $(bounds "$target") "$next" "$hashed" "$found" >"$build/fuzz-work/$target/merge.log" 2>&1 || {
      echo "$target: merge failed; see $build/fuzz-work/$target/merge.log" >&2
      exit 1
    }
    find "$kept" -maxdepth 1 -type f -regextype posix-extended -regex '.*/[0-9a-f]{40}' -delete
    cp -n "$next"/* "$kept"/ 2>/dev/null || true
    echo "$target: $(find "$kept" -type f | wc -l) seeds, $(du -sk "$kept" | cut -f1) KiB"
  done
  exit 0
fi

run_target() {
  local target=$1 work="$build/fuzz-work/$1"
  mkdir -p "$work/corpus" "$work/artifacts"
  rm -f "$work/artifacts"/*
  # New inputs go to the work corpus; the kept seeds are only read.
  # shellcheck disable=SC2046
  "$build/fuzz/$target" -max_total_time="$seconds" $(bounds "$target") -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "$work/corpus" "$root/fuzz/corpus/$target" >"$work/log.txt" 2>&1
}

report() {
  local target=$1 rc=$2 work="$build/fuzz-work/$1"
  local log="$work/log.txt" runs
  runs=$(grep -oE '^Done [0-9]+ runs' "$log" | grep -oE '[0-9]+' | tail -1 || true)
  [[ -n "$runs" ]] || runs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$' | tail -1 || true)
  echo "$target: ${runs:-?} executions, exit status $rc"
  if [[ $rc -ne 0 ]]; then
    echo "$target FAILED; the end of its log ($log):"
    tail -n 60 "$log"
    ls "$work/artifacts" 2>/dev/null | sed 's/^/  artifact: /'
  fi
}

echo "== ${#targets[@]} targets, ${seconds}s each, up to $jobs at once"
declare -A pid_of=()
status=0
finish_one() {
  local done_pid rc target
  set +e
  wait -n -p done_pid "${!pid_of[@]}"
  rc=$?
  set -e
  target=${pid_of[$done_pid]}
  unset "pid_of[$done_pid]"
  report "$target" "$rc"
  [[ $rc -eq 0 ]] || status=1
}
for target in "${targets[@]}"; do
  while [[ ${#pid_of[@]} -ge $jobs ]]; do finish_one; done
  run_target "$target" &
  pid_of[$!]=$target
done
while [[ ${#pid_of[@]} -gt 0 ]]; do finish_one; done
exit $status
