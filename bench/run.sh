#!/usr/bin/env bash
# The benchmark suite (`make bench`): verbed next to vim and nano on one
# pseudo-terminal harness, then the record-sort benchmark.  Writes the
# report to bench/results.md (generated; not meant to be committed).
#
# Environment:
#   VERBED_BIN          measure this binary instead of building one
#   BENCH_BUILD         build folder (default build-bench, optimised)
#   BENCH_ARGS          extra options for bench/harness/run_bench.py,
#                       e.g. "--keys 300 --idle-seconds 3"
#   BENCH_QUICK=1       a quick look: fewer keys, runs and repetitions, no
#                       verbtool sections (about a fifth of the full run)
#   BENCH_CPUS          run everything on these CPUs (taskset -c list, e.g.
#                       "8-11"), away from the rest of a busy machine
#   SORT_BENCH_ARGS     "skip" leaves the record-sort benchmark out
# Arguments go to the record-sort benchmark program, e.g.
#   bash bench/run.sh --benchmark_filter=32767
# (default: --benchmark_min_time=0.05 --benchmark_color=false).
set -uo pipefail
started=$SECONDS
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source_dir="$(dirname "$here")"
build_dir="${BENCH_BUILD:-$source_dir/build-bench}"
# Absolute: the harness runs its programs from other folders.
case "$build_dir" in /*) ;; *) build_dir="$PWD/$build_dir" ;; esac

# --- what the suite needs from Debian --------------------------------------
# vim and nano are the editors measured beside verbed; python3 runs the
# harness and python3-pyte is its terminal emulator; libbenchmark-dev
# builds the record-sort benchmark; GNU time (package time) gives
# verbtool's peak memory.
missing=()
command -v python3 >/dev/null 2>&1 || missing+=(python3)
# Debian's own python3 is the one that sees python3-pyte.
pick_python() {
  for candidate in /usr/bin/python3 python3; do
    if command -v "$candidate" >/dev/null 2>&1 && "$candidate" -c "import pyte" >/dev/null 2>&1; then
      echo "$candidate"
      return
    fi
  done
  echo python3
}
python="$(pick_python)"
"$python" -c "import pyte" >/dev/null 2>&1 || missing+=(python3-pyte)
[ -x /usr/bin/time ] || missing+=(time)
command -v vim >/dev/null 2>&1 || missing+=(vim)
command -v nano >/dev/null 2>&1 || missing+=(nano)
dpkg-query -W -f='${Status}' libbenchmark-dev 2>/dev/null | grep -q 'install ok installed' \
  || missing+=(libbenchmark-dev)
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null 2>&1; then
    echo "installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null \
      || echo "could not install ${missing[*]}; the suite skips what is missing" >&2
  else
    echo "missing Debian packages: ${missing[*]} (sudo apt-get install ${missing[*]});" \
         "the suite skips what is missing" >&2
  fi
fi
python="$(pick_python)"
if ! "$python" -c "import pyte" >/dev/null 2>&1; then
  echo "python3 with python3-pyte is needed to run the benchmarks" >&2
  exit 1
fi

# --- an optimised verbed ----------------------------------------------------
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
have_gbench=OFF
dpkg-query -W -f='${Status}' libbenchmark-dev 2>/dev/null | grep -q 'install ok installed' && have_gbench=ON
verbed="${VERBED_BIN:-}"
mkdir -p "$build_dir"
log="$build_dir/bench-build.log"
if [ -z "$verbed" ]; then
  verbed="$build_dir/verbed"
  echo "building verbed (optimised) in $build_dir ..."
  # Warnings do not stop the optimised build: GCC 12 at -O3 warns where
  # the normal builds do not (-Wrestrict inside std::string), and the
  # figures should not wait for that.
  if cmake -S "$source_dir" -B "$build_dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
       -DVERBED_TESTS=OFF -DVERBED_BENCH="$have_gbench" -DVERBED_WERROR=OFF >"$log" 2>&1 \
     && cmake --build "$build_dir" --target verbed >>"$log" 2>&1; then
    :
  else
    echo "verbed did not build (see $log); its rows are skipped" >&2
    rm -f "$verbed"
  fi
fi
version="$(git -C "$source_dir" describe --always --dirty 2>/dev/null || echo unknown)"
quick="${BENCH_QUICK:-}"
[ "$quick" = 0 ] && quick=
pin=()
if [ -n "${BENCH_CPUS:-}" ]; then
  if command -v taskset >/dev/null 2>&1; then
    pin=(taskset -c "$BENCH_CPUS")
  else
    echo "taskset is missing (util-linux): BENCH_CPUS ignored" >&2
  fi
fi
gbench_time=--benchmark_min_time=0.05
[ -n "$quick" ] && gbench_time=--benchmark_min_time=0.01

# --- lookup against list size, in process (Google Benchmark) ----------------
lookup_bench=()
if [ "$have_gbench" = ON ] && [ -f "$build_dir/CMakeCache.txt" ] \
   && cmake --build "$build_dir" --target bench_verb_lookup >>"$log" 2>&1; then
  lookup_bench=(--lookup-bench "$build_dir/bench/bench_verb_lookup")
else
  echo "in-process lookup benchmark skipped (needs libbenchmark-dev and a build; see $log)" >&2
fi

# --- verbed, vim and nano on the pseudo-terminal -----------------------------
export PYTHONDONTWRITEBYTECODE=1
# shellcheck disable=SC2086  # BENCH_ARGS is a list of options
"${pin[@]}" "$python" "$here/harness/run_bench.py" --verbed "$verbed" --verbed-version "$version" \
  --out "$here/results.md" "${lookup_bench[@]}" ${quick:+--quick} ${BENCH_ARGS:-}
status=$?

# --- record sort (Google Benchmark) ------------------------------------------
sort_args=("$@")
[ ${#sort_args[@]} -gt 0 ] || sort_args=("$gbench_time" --benchmark_color=false)
if [ "${SORT_BENCH_ARGS:-}" != skip ]; then
  if [ "$have_gbench" = ON ] && [ -f "$build_dir/CMakeCache.txt" ] \
     && cmake --build "$build_dir" --target bench_record_sort >>"$log" 2>&1; then
    echo
    echo "record sort:"
    "${pin[@]}" "$build_dir/bench/bench_record_sort" "${sort_args[@]}" | tee "$build_dir/record_sort.txt"
    {
      echo
      echo "## Record sort (Google Benchmark)"
      echo
      echo '```'
      cat "$build_dir/record_sort.txt"
      echo '```'
    } >>"$here/results.md"
  else
    echo "record-sort benchmark skipped (needs libbenchmark-dev and a build; see $log)" >&2
  fi
fi
# --- verbtool on the largest files -------------------------------------------
if [ -n "$quick" ]; then
  echo "verbtool sections skipped (quick mode)"
  { echo; echo "## verbtool"; echo; echo "Not measured in the quick mode."; } >>"$here/results.md"
elif [ -f "$build_dir/CMakeCache.txt" ] && cmake --build "$build_dir" --target verbtool >>"$log" 2>&1 \
   && [ -x /usr/bin/time ]; then
  # Every command against cat on one named data set, alternating runs,
  # each ratio with its interval; peak memory; the writers; linear growth.
  echo
  echo "verbtool against cat:"
  "${pin[@]}" "$python" "$here/verbtool/verbtool_bench.py" --verbtool "$build_dir/verbtool" \
      --out "$build_dir/verbtool.md" >/dev/null \
    && { echo; cat "$build_dir/verbtool.md"; } | tee -a "$here/results.md"
else
  echo "verbtool figures skipped (needs a verbtool build and /usr/bin/time; see $log)" >&2
fi

# --- Google Benchmark programs that other parts of the project add ----------
# Each runs when its target exists in bench/CMakeLists.txt and is skipped
# (with a line in the report) until then.  Add a new one to this list.
#   bench_save_cost: the cost of one durable save.
for target in bench_save_cost; do
  if [ "$have_gbench" = ON ] && [ -f "$build_dir/CMakeCache.txt" ] \
     && cmake --build "$build_dir" --target "$target" >>"$log" 2>&1 && [ -x "$build_dir/bench/$target" ]; then
    echo
    echo "$target:"
    "${pin[@]}" "$build_dir/bench/$target" "$gbench_time" --benchmark_color=false | tee "$build_dir/$target.txt"
    { echo; echo "## $target (Google Benchmark)"; echo; echo '```'; cat "$build_dir/$target.txt"; echo '```'; } \
      >>"$here/results.md"
  else
    { echo; echo "## $target"; echo; echo "Not measured: no \`$target\` benchmark in this tree yet."; } \
      >>"$here/results.md"
  fi
done

elapsed=$((SECONDS - started))
{ echo; echo "The whole run (build included) took $elapsed s."; } >>"$here/results.md"
echo "report: $here/results.md (the whole run took $elapsed s)"
exit $status
