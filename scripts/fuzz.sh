#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each for a
# bounded time from the seed corpus in fuzz/corpus/.  Exits non-zero when a
# target crashes, leaks, trips a sanitizer or stops on an input.
#   scripts/fuzz.sh [seconds per target]     (default 60; FUZZ_SECONDS too)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-${FUZZ_SECONDS:-60}}
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
targets=(editor_fuzz key_decoder_fuzz)

for tool in clang clang++ cmake; do
  command -v "$tool" >/dev/null || { echo "fuzz.sh: $tool is missing (scripts/packages.txt)" >&2; exit 2; }
done

# Every library the targets link carries the fuzzer's coverage hooks and the
# sanitizers; only the targets link the fuzzer itself.
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g"
CC=clang CXX=clang++ CFLAGS="$flags" CXXFLAGS="$flags" LDFLAGS="-fsanitize=address,undefined" \
  cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVERBED_FUZZ=ON \
  -DVERBED_TESTS=OFF -DVERBED_TOOLS=OFF -DVERBED_BENCH=OFF >/dev/null
if ! cmake --build "$build" --target "${targets[@]}" --parallel >"$build/build.log" 2>&1; then
  tail -n 60 "$build/build.log"
  exit 1
fi

status=0
for target in "${targets[@]}"; do
  work="$build/fuzz-work/$target"
  mkdir -p "$work/corpus" "$work/artifacts"
  log="$work/log.txt"
  echo "== $target: ${seconds}s"
  # New inputs go to the work corpus; the shipped seeds are only read.
  set +e
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "$work/corpus" "$root/fuzz/corpus/$target" >"$log" 2>&1
  rc=$?
  set -e
  runs=$(grep -oE '^Done [0-9]+ runs' "$log" | grep -oE '[0-9]+' | tail -1 || true)
  [[ -n "$runs" ]] || runs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$' | tail -1 || true)
  echo "$target: ${runs:-?} executions, exit status $rc"
  if [[ $rc -ne 0 ]]; then
    status=1
    echo "$target FAILED; the end of its log ($log):"
    tail -n 40 "$log"
    ls "$work/artifacts" 2>/dev/null | sed 's/^/  artifact: /'
  fi
done
exit $status
