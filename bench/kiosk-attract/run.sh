#!/usr/bin/env bash
# A cached, unchanged start to the attract screen: from exec, through the settings screen ("Settings
# ready" on the page's console, then a click on "Done" at once), to the attract screen's cover
# picture drawn ("Attract screen shown"), against a bare WebKitGTK window loading the same page from
# a folder (exec to the page's load), in turn A B A B ... Before the rounds, one start signs in,
# picks the facility and syncs the per-user folder; every round starts from that folder as the sync
# left it, at its own path, with localcloud answering. Prints the medians and the ratio (target: at
# most 2 times the bare window).
#   BUILD     C++ build folder with localcloud and bench_bare_window (default: build)
#   ROUNDS    rounds (default 7)
#   BASELINE_SRC  another source tree (an earlier commit's worktree), built and measured in the
#             same rounds (before and after in one run); BASELINE_READY_LINE as for kiosk-start
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
build=$(readlink -f "${BUILD:-$src/build}")
work=$(mktemp -d /tmp/veltrano-bench-attract.XXXXXX)
. "$here/../kiosk-common.sh"
trap 'kc_stop_host 2>/dev/null; kc_cleanup' EXIT
bare="$build/bin/bench_bare_window"
[ -x "$bare" ] || kc_fail "bench_bare_window not found in $build/bin"
kc_setup
kc_sync_profiles

# "Done" on the settings screen (the window fills the 1366x1024 screen of kc_setup).
done_click="xdotool mousemove 968 766 click 1"
attract() {
  kc_restore_synced "$1"
  # shellcheck disable=SC2046
  python3 "$src/bench/line_timer.py" 120 "$(kc_ready_line "$1")" --then "$done_click" "Attract screen shown" \
    $(kc_profile_env "$kc_round") VELTRANO_CONSOLE_STDERR=1 -- "$1"
}

host=(); ready=(); yardstick=(); baseline=()
for round in $(seq "${ROUNDS:-7}"); do
  read -r r a <<<"$(attract "$kc_exe")"
  b=$(python3 "$src/bench/line_timer.py" 120 "BENCH-READY" $(kc_profile_env bare) -- "$bare" --ready-on-load "$work/page")
  { [ "$r" = timeout ] || [ -z "$a" ] || [ "$b" = timeout ]; } && kc_fail "round $round: no ready signal (kiosk $r $a, bare window $b)"
  host+=("$a"); ready+=("$r"); yardstick+=("$b")
  line="round $round: kiosk ${a} ms (settings ready at ${r} ms), bare window ${b} ms"
  if [ -n "${kc_baseline_exe:-}" ]; then
    read -r _ c <<<"$(attract "$kc_baseline_exe")"
    [ -z "$c" ] && kc_fail "round $round: the baseline reached no attract screen"
    baseline+=("$c"); line+=", baseline kiosk ${c} ms"
  fi
  echo "$line"
done
mapfile -t ratios < <(kc_ratios host yardstick)
echo "kiosk start to the attract screen's cover: median $(kc_median "${host[@]}") ms (settings screen ready: $(kc_median "${ready[@]}") ms)"
echo "bare window start to the page loaded:      median $(kc_median "${yardstick[@]}") ms"
echo "ratio kiosk / bare window, pair by pair:    median $(kc_median "${ratios[@]}") (target at most 2)"
if [ -n "${kc_baseline_exe:-}" ]; then
  mapfile -t before < <(kc_ratios baseline yardstick)
  echo "baseline kiosk to the attract screen:       median $(kc_median "${baseline[@]}") ms, ratio $(kc_median "${before[@]}")"
fi
