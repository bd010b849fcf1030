#!/usr/bin/env bash
# A start with everything cached and unchanged, from exec to a ready settings screen ("Loading done"
# on the page's console), against a bare WebKitGTK window loading the same page from a folder (exec
# to the page's load), in turn A B A B ... Before the rounds, one start signs in, picks the facility
# and syncs the per-user folder; every round starts from a copy of it, with localcloud answering.
# Prints the medians and the ratio (target: at most 1.6 times the bare window).
#   BUILD  C++ build folder with localcloud and bench_bare_window (default: build); ROUNDS (default 7)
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

# The synced per-user folder.
kc_start_host synced "$work/sync.err"
kc_wait_for 180 kc_sign_in_shown || kc_fail "no sign-in screen"
sleep 2
kc_sign_in 100 || kc_fail "no settings screen after sign-in"
kc_wait_for 60 kc_pick_facility || kc_fail "the facility list did not open"
kc_wait_for 300 grep -q "Loading done" "$work/sync.err" || kc_fail "the first sync did not finish"
sleep 3
kc_stop_host

host=(); yardstick=()
for round in $(seq "${ROUNDS:-7}"); do
  rm -rf "$work/profiles/round"
  cp -a "$work/profiles/synced" "$work/profiles/round"
  # shellcheck disable=SC2046
  a=$(python3 "$here/time_to_line.py" "Loading done" 120 $(kc_profile_env round) VELTRANO_CONSOLE_STDERR=1 -- "$kc_exe")
  b=$(python3 "$here/time_to_line.py" "BENCH-READY" 120 $(kc_profile_env bare) -- "$bare" --ready-on-load "$work/page")
  [ "$a" = timeout ] || [ "$b" = timeout ] && kc_fail "round $round: no ready signal (kiosk $a, bare window $b)"
  host+=("$a"); yardstick+=("$b")
  echo "round $round: kiosk ${a} ms, bare window ${b} ms"
done
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratios=(); for i in "${!host[@]}"; do ratios+=("$(awk -v a="${host[$i]}" -v b="${yardstick[$i]}" 'BEGIN { printf "%.3f", a / b }')"); done
echo "kiosk start to a ready settings screen: median $(median "${host[@]}") ms"
echo "bare window start to the page loaded:   median $(median "${yardstick[@]}") ms"
echo "ratio kiosk / bare window, pair by pair: median $(median "${ratios[@]}") (target at most 1.6)"
