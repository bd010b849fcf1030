#!/usr/bin/env bash
# The sign-in screen's CPU share at rest against the settings screen's, in the real host under Xvfb:
# each round starts the kiosk with an empty per-user folder, lets the sign-in screen settle, takes the
# share of one core that the host and its web processes use over 10 s, signs in, picks the facility,
# waits for loading to finish and takes the settings screen's share the same way. Prints both, their
# medians and the ratio (target: the sign-in screen at most 3 times the settings screen).
#   BUILD  C++ build folder with localcloud (default: build); ROUNDS (default 3); IDLE seconds (default 10);
#   SHOTS  a folder for screenshots of both screens (none by default)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
build=$(readlink -f "${BUILD:-$src/build}")
work=$(mktemp -d /tmp/veltrano-bench-signin.XXXXXX)
. "$here/../kiosk-common.sh"
trap 'kc_stop_host 2>/dev/null; kc_cleanup' EXIT
kc_setup
idle=${IDLE:-10}
signin=(); settings=()
for round in $(seq "${ROUNDS:-3}"); do
  kc_start_host "round-$round" "$work/host-$round.err"
  kc_wait_for 180 kc_sign_in_shown || kc_fail "round $round: no sign-in screen"
  sleep 3
  [ -n "${SHOTS:-}" ] && import -window root "$SHOTS/sign-in-$round.png"
  signin+=("$(kc_cpu_share "$kc_host" "$idle")")
  kc_say "round $round: sign-in screen ${signin[-1]} of a core"
  kc_sign_in 100 || kc_fail "round $round: no settings screen after sign-in"
  kc_wait_for 60 kc_pick_facility || kc_fail "round $round: the facility list did not open"
  kc_wait_for 300 kc_done_enabled || { [ -n "${SHOTS:-}" ] && import -window root "$SHOTS/stuck-$round.png"; kc_fail "round $round: loading did not finish"; }
  sleep 3
  [ -n "${SHOTS:-}" ] && import -window root "$SHOTS/settings-$round.png"
  settings+=("$(kc_cpu_share "$kc_host" "$idle")")
  kc_stop_host
  echo "round $round: sign-in ${signin[-1]} of a core, settings ${settings[-1]}"
done
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
a=$(median "${signin[@]}"); b=$(median "${settings[@]}")
echo "sign-in screen at rest:  median $a of a core over ${idle} s"
echo "settings screen at rest: median $b of a core over ${idle} s"
awk -v a="$a" -v b="$b" 'BEGIN { if (b > 0) printf "ratio sign-in / settings: %.2f (target at most 3)\n", a / b; else print "ratio: settings screen used no CPU" }'
