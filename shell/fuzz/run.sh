#!/usr/bin/env bash
# Runs every fuzz target of the shell for a fixed time, side by side, from its committed corpus.
#   run.sh <fuzz build folder> [seconds per target, default 60]
# New inputs go to <build>/fuzz-corpus/<target> (the committed corpus is only read); a crash,
# sanitizer report, time-out or runaway memory fails the run and leaves its input in
# <build>/fuzz-artifacts/.
set -uo pipefail
build=$(readlink -f "$1")
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
mkdir -p "$build/fuzz-artifacts"
pids=()
names=()
for corpus in "$here"/corpus/*/; do
  target=$(basename "$corpus")
  exe=$build/bin/$target
  [ -x "$exe" ] || { echo "fuzz: missing $exe" >&2; exit 1; }
  mkdir -p "$build/fuzz-corpus/$target"
  (cd "$build" && "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
     -artifact_prefix="$build/fuzz-artifacts/$target-" "$build/fuzz-corpus/$target" "$corpus" \
     >"$build/fuzz-artifacts/$target.log" 2>&1) &
  pids+=($!)
  names+=("$target")
done
status=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/fuzz-artifacts/${names[$i]}.log")
    echo "fuzz ${names[$i]}: ${runs:-?} inputs in ${seconds} s, no fault"
  else
    echo "fuzz ${names[$i]}: FAILED, see $build/fuzz-artifacts/${names[$i]}.log" >&2
    tail -n 40 "$build/fuzz-artifacts/${names[$i]}.log" >&2
    status=1
  fi
done
exit $status
