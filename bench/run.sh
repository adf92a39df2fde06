#!/usr/bin/env bash
# Builds the benchmarks optimised, in a folder of their own, and runs them.
# Extra arguments go to the benchmark program (e.g. --benchmark_filter=32767).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source_dir="$(dirname "$here")"
build_dir="${BENCH_BUILD:-$source_dir/build-bench}"
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S "$source_dir" -B "$build_dir" "${generator[@]}" \
    -DCMAKE_BUILD_TYPE=Release -DVERBED_BENCH=ON -DVERBED_TESTS=OFF >/dev/null
fi
cmake --build "$build_dir" --target bench_record_sort >/dev/null
"$build_dir/bench/bench_record_sort" "$@"
