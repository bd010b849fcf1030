#!/usr/bin/env bash
# A start with everything cached and unchanged, from exec to a ready settings screen ("Settings
# ready" on the page's console: the screen drawn with "Done" enabled), against a bare WebKitGTK window loading the same page from a folder (exec
# to the page's load), in turn A B A B ... Before the rounds, one start signs in, picks the facility
# and syncs the per-user folder; every round starts from that folder as the sync left it, at its own
# path, with localcloud answering. Prints the medians and the ratio (target: at most 1.6 times the
# bare window).
#   BUILD  C++ build folder with localcloud and bench_bare_window (default: build); ROUNDS (default 7)
#   BASELINE_SRC  another source tree (an earlier commit's worktree), built and measured in the same
#          rounds (before and after in one run); BASELINE_READY_LINE  the console line that says its
#          settings screen is ready (default "Settings ready"; "Loading done" for builds before it)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
build=$(readlink -f "${BUILD:-$src/build}")
work=$(mktemp -d /tmp/veltrano-bench-start.XXXXXX)
. "$here/../kiosk-common.sh"
trap 'kc_stop_host 2>/dev/null; kc_cleanup' EXIT
bare="$build/bin/bench_bare_window"
[ -x "$bare" ] || kc_fail "bench_bare_window not found in $build/bin"
kc_setup

# The synced per-user folders.
kc_sync_profiles

start_line() {
  kc_restore_synced "$1"
  # shellcheck disable=SC2046
  python3 "$src/bench/line_timer.py" 120 "$(kc_ready_line "$1")" $(kc_profile_env "$kc_round") VELTRANO_CONSOLE_STDERR=1 -- "$1"
}

host=(); yardstick=(); baseline=()
for round in $(seq "${ROUNDS:-7}"); do
  a=$(start_line "$kc_exe")
  b=$(python3 "$src/bench/line_timer.py" 120 "BENCH-READY" $(kc_profile_env bare) -- "$bare" --ready-on-load "$work/page")
  [ "$a" = timeout ] || [ "$b" = timeout ] && kc_fail "round $round: no ready signal (kiosk $a, bare window $b)"
  host+=("$a"); yardstick+=("$b")
  line="round $round: kiosk ${a} ms, bare window ${b} ms"
  if [ -n "${kc_baseline_exe:-}" ]; then
    c=$(start_line "$kc_baseline_exe")
    [ "$c" = timeout ] && kc_fail "round $round: the baseline's settings screen was not ready"
    baseline+=("$c"); line+=", baseline kiosk ${c} ms"
  fi
  echo "$line"
done
mapfile -t ratios < <(kc_ratios host yardstick)
echo "kiosk start to a ready settings screen: median $(kc_median "${host[@]}") ms"
echo "bare window start to the page loaded:   median $(kc_median "${yardstick[@]}") ms"
echo "ratio kiosk / bare window, pair by pair: median $(kc_median "${ratios[@]}") (target at most 1.6)"
if [ -n "${kc_baseline_exe:-}" ]; then
  mapfile -t before < <(kc_ratios baseline yardstick)
  echo "baseline kiosk to a ready settings screen: median $(kc_median "${baseline[@]}") ms, ratio $(kc_median "${before[@]}")"
fi
