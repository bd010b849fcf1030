#!/usr/bin/env bash
# The attract screen, the logo, the footer and the layout shortcut in the real host under an X
# server of its own, against localcloud seeded with the demo content and a loopback stand-in of
# the analytics service. Driven with xdotool at 1920x1080 and 1080x1920:
#   - operator with the facility "Main Lobby": after "Done" the cover shows, then the video;
#     a tap starts a session; the feedback popover sends "Feedback Opened"; the shortcut opens
#     and closes; "End Session" sends "Session Ended" (early-button) and the attract screen
#     returns; the cog returns to the settings screen ("Session Ended", settings);
#   - administrator with a template chosen directly (no facility): the attract screen with the
#     help line and the hand, and the logo.
# Screenshots of every step are kept in KIOSK_E2E_OUT to be looked at.
#   run.sh [BUILD_DIR]   (default: a temporary folder; the host is built there with this test's page)
# Settings: LOCALCLOUD_BIN (default build/bin/localcloud), KIOSK_E2E_OUT (screenshots and logs),
# KIOSK_E2E_KEEP (keep the work folder), ATTRACT_E2E_SIZES (default "1920x1080 1080x1920").
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../../.." && pwd)
localcloud=$(readlink -f "${LOCALCLOUD_BIN:-$src/build/bin/localcloud}")
work=$(mktemp -d /tmp/veltrano-attract-e2e.XXXXXX)
build=${1:-$work/build}
out=${KIOSK_E2E_OUT:-$work/out}
sizes=${ATTRACT_E2E_SIZES:-1920x1080 1080x1920}
mkdir -p "$out"
pids=()
cloud_pid=""
host_pid=""
xvfb_pid=""
cleanup() {
  for pid in $host_pid $cloud_pid $xvfb_pid "${pids[@]}"; do [ -n "$pid" ] && kill "$pid" 2>/dev/null; done
  for pid in $host_pid $cloud_pid $xvfb_pid "${pids[@]}"; do [ -n "$pid" ] && wait "$pid" 2>/dev/null; done
  [ -n "${KIOSK_E2E_KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "attract end-to-end: $*" >&2; exit 1; }
say() { echo "attract end-to-end: $*"; }
[ -x "$localcloud" ] || fail "localcloud not found at $localcloud (set LOCALCLOUD_BIN)"

wait_for() {
  local limit=$1; shift
  local end=$((SECONDS + limit))
  until "$@"; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.5
  done
}
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

port=$(free_port)
analytics_port=$(free_port)
say "localcloud port $port, analytics collector port $analytics_port"

# The kiosk page for those ports, compiled into a host of this run's own.
(cd "$src/frontend" && VITE_CLOUD_EMULATOR_HOST="127.0.0.1:$port" VITE_FONTS_API_URL="http://127.0.0.1:$port/fonts/" \
  VITE_ANALYTICS_KEY_FACILITIES=0123456789abcdef0123456789abcdef VITE_ANALYTICS_SERVER_URL="http://127.0.0.1:$analytics_port/2/httpapi" \
  VITE_SITE_NAME="Attract test site" \
  npx vite build --mode demo --logLevel error --outDir "$work/page" --emptyOutDir) || fail "the page did not build"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$src" -B "$build" -G Ninja -DVELTRANO_COMPONENTS="shell;host" -DVELTRANO_FRONTEND_DIST="$work/page" \
    >"$work/cmake.log" 2>&1 || { cat "$work/cmake.log" >&2; fail "cmake failed"; }
else
  cmake "$build" -DVELTRANO_FRONTEND_DIST="$work/page" >"$work/cmake.log" 2>&1 || { cat "$work/cmake.log" >&2; fail "cmake failed"; }
fi
ninja -C "$build" -j4 tessarine-veltrano >"$work/ninja.log" 2>&1 || { tail -30 "$work/ninja.log" >&2; fail "the host did not build"; }
exe="$build/bin/tessarine-veltrano"

export LOCALCLOUD_DEMO_OPERATOR_PASSWORD=operator-attract-e2e LOCALCLOUD_DEMO_ADMIN_PASSWORD=admin-attract-e2e
"$src/demo/generate-media.sh" "$work/seed" >/dev/null || fail "the demo seed could not be generated"
"$localcloud" seed "$work/seed" --data "$work/cloud" >/dev/null || fail "the demo seed could not be imported"
"$localcloud" serve --port "$port" --data "$work/cloud" >"$work/cloud.out" 2>>"$work/cloud.err" &
cloud_pid=$!
wait_for 60 grep -q "listening on" "$work/cloud.out" || fail "localcloud did not start: $(cat "$work/cloud.err")"

events="$work/events.jsonl"
: >"$events"
python3 "$here/collector.py" "$analytics_port" "$events" 2>"$work/collector.err" &
pids+=($!)
wait_for 20 curl -s -o /dev/null -X OPTIONS "http://127.0.0.1:$analytics_port/" || fail "the collector did not start"

# One X server per window size; the host's full-screen window takes the screen's size.
W=0 H=0
start_x() {
  W=${1%x*} H=${1#*x}
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 "${W}x${H}x24" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  wait_for 30 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(head -n1 "$work/display")"
}
stop_x() { kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; xvfb_pid=""; rm -f "$work/display"; }

# Each account keeps its own web data (sign-in, the chosen facility or template).
use_profile() {
  export HOME="$work/$1/home" XDG_DATA_HOME="$work/$1/data" XDG_CONFIG_HOME="$work/$1/config" \
    XDG_CACHE_HOME="$work/$1/cache" XDG_STATE_HOME="$work/$1/state"
  mkdir -p "$HOME"
}

run=0
start_host() {
  run=$((run + 1))
  VELTRANO_CONSOLE_STDERR=1 "$exe" >"$work/host-$run.out" 2>"$work/host-$run.err" &
  host_pid=$!
  wait_for 120 grep -q "app data directory: " "$work/host-$run.err" || { cat "$work/host-$run.err" >&2; fail "the page did not start (run $run)"; }
}
stop_host() {
  kill -TERM "$host_pid" 2>/dev/null; wait "$host_pid" 2>/dev/null; host_pid=""
  cp "$work/host-$run.err" "$out/host-$run.stderr.log"
}
shot() { import -window root "$out/$1.png" && say "screenshot $out/$1.png"; }

pixel() {
  import -window root -crop "1x1+$1+$2" txt:- 2>/dev/null | sed -n 's/.*(\([0-9.]*\),\([0-9.]*\),\([0-9.]*\).*/\1 \2 \3/p' | head -n1 |
    awk '{ printf "%d %d %d\n", $1, $2, $3 }'
}
brightness() { pixel "$1" "$2" | awk '{ print $1 + $2 + $3 }'; }
is_dark() { local b; b=$(brightness "$1" "$2"); [ -n "$b" ] && [ "$b" -lt "$3" ]; }
is_light() { local b; b=$(brightness "$1" "$2"); [ -n "$b" ] && [ "$b" -gt "$3" ]; }
settle() {
  local last="" now end=$((SECONDS + 120))
  while [ $SECONDS -lt $end ]; do
    now=$(import -window root -crop "${3}x${4}+${1}+${2}" rgb:- 2>/dev/null | md5sum)
    [ "$now" = "$last" ] && return 0
    last=$now
    sleep 2
  done
}
click() { xdotool mousemove "$1" "$2" click 1; }
# A region's checksum, to tell whether it changed.
region() { import -window root -crop "${3}x${4}+${1}+${2}" rgb:- 2>/dev/null | md5sum | cut -d' ' -f1; }

# Design units to pixels for the current window: the largest 1366:1024 box's height / 1000.
u() { python3 -c "w,h=$W,$H; s=(h if w/h>1366/1024 else w/(1366/1024))/1000; print(round($1*s))"; }

# The analytics events received, as "name method status" lines.
received() { python3 - "$events" <<'PY'
import json, sys
for line in open(sys.argv[1]):
    e = json.loads(line)
    p = e["properties"]
    print(e["name"], p.get("method", "-"), p.get("status", "-"), p.get("facility", "-"))
PY
}
has_event() { received | grep -qx "$1"; }

# ---- Sign-in and the choice of content, at the size the settings screen was laid out for ----

# The settings screen's "Done": 635 px right of the 700 px column's left edge, 530 px below its top.
done_x() { echo $(((W - 700) / 2 + 635)); }
done_y() { echo $((586 + (H - 664) / 2)); }
done_enabled() { is_light "$(done_x)" "$(done_y)" 690; }

sign_in() {
  local email=$1 password=$2
  click 304 563; xdotool key ctrl+a BackSpace; xdotool type --delay 100 "$email"
  settle 100 520 400 140
  click 304 643; xdotool key ctrl+a BackSpace; xdotool type --delay 100 "$password"
  settle 100 600 400 140
  xdotool key Return
  wait_for 60 is_dark 20 20 300
}
sign_in_until_settings() {
  wait_for 180 is_light 20 20 600 || { shot "$1-no-form"; fail "$1: no sign-in form"; }
  for attempt in 1 2 3; do
    sign_in "$2" "$3" && return 0
    shot "$1-sign-in-attempt-$attempt"
  done
  fail "$1: the settings screen did not come after sign-in"
}

# The footer's buttons, in design units from the window's edges (their default size: 40 high,
# the icon-only ones 48 wide, "End Session" about 149).
footer_y() { echo $((H - $(u 60))); }
cog_x() { u 64; }
feedback_x() { u 127; }
shortcut_x() { echo $((W - $(u 228))); }
end_x() { echo $((W - $(u 100))); }

# The cover (the demo's is light at the top edge) and the video (it moves; the cover does not).
centre() { region $((W / 2 - 150)) $((H / 2 - 150)) 300 300; }
cover_shown() { is_light $((W / 2)) 3 250; }
moving() { local a b; a=$(centre); sleep 0.7; b=$(centre); [ "$a" != "$b" ]; }
changed_from() { [ "$(centre)" != "$1" ]; }

# From the settings screen at this size: "Done", then the attract screen and a whole session.
attract_round() {
  local tag=$1 checks=$2
  wait_for 180 is_dark 20 20 300 || { shot "$tag-start"; fail "$tag: no settings screen (is the sign-in kept?)"; }
  wait_for 300 done_enabled || { shot "$tag-start"; fail "$tag: loading did not reach done"; }
  shot "$tag-settings"
  : >"$events"
  click "$(done_x)" "$(done_y)"
  wait_for 20 cover_shown || { shot "$tag-no-cover"; fail "$tag: the cover did not show after Done"; }
  local shown=$SECONDS
  sleep 1
  shot "$tag-cover"
  local still; still=$(centre)
  sleep 2
  [ "$(centre)" = "$still" ] || { shot "$tag-early"; fail "$tag: something moved on the attract screen before the video"; }
  wait_for 20 moving || { shot "$tag-no-video"; fail "$tag: the video did not show"; }
  [ $((SECONDS - shown)) -ge 4 ] || fail "$tag: the video showed after $((SECONDS - shown)) s, before its 5 s"
  # Its black box comes first; then the frames change while it plays.
  sleep 2
  wait_for 30 moving || { shot "$tag-still-video"; fail "$tag: the video does not play"; }
  shot "$tag-video"
  say "$tag: the cover, then the video"
  [ "$checks" = "full" ] || return 0

  # A tap starts a session; the footer comes with it.
  local attract; attract=$(centre)
  click $((W / 2)) $((H / 2))
  wait_for 20 changed_from "$attract" || { shot "$tag-no-session"; fail "$tag: the tap started no session"; }
  sleep 1
  shot "$tag-session"

  click "$(feedback_x)" "$(footer_y)"
  wait_for 20 has_event "Feedback Opened - active Attract test site" ||
    { shot "$tag-no-feedback"; fail "$tag: no \"Feedback Opened\" reached the collector: $(received)"; }
  sleep 0.5
  shot "$tag-feedback"
  click "$(feedback_x)" "$(footer_y)"
  sleep 1
  say "$tag: feedback popover opened, its event received"

  local session; session=$(centre)
  click "$(shortcut_x)" "$(footer_y)"
  wait_for 20 changed_from "$session" || { shot "$tag-no-shortcut"; fail "$tag: the shortcut did not open"; }
  sleep 1
  shot "$tag-shortcut"
  local overlay; overlay=$(centre)
  click "$(shortcut_x)" "$(footer_y)"
  wait_for 20 changed_from "$overlay" || { shot "$tag-shortcut-stays"; fail "$tag: Done did not close the shortcut"; }
  say "$tag: the shortcut opened and closed"

  click "$(end_x)" "$(footer_y)"
  wait_for 20 has_event "Session Ended early-button screensaver Attract test site" ||
    { shot "$tag-not-ended"; fail "$tag: End Session sent no \"Session Ended\": $(received)"; }
  wait_for 20 cover_shown || { shot "$tag-no-return"; fail "$tag: End Session did not return to the attract screen"; }
  shot "$tag-ended"
  say "$tag: End Session sent its event and the attract screen returned"

  attract=$(centre)
  click $((W / 2)) $((H / 2))
  wait_for 20 changed_from "$attract" || { shot "$tag-no-session-2"; fail "$tag: the second tap started no session"; }
  sleep 1
  click "$(cog_x)" "$(footer_y)"
  wait_for 20 has_event "Session Ended settings init Attract test site" ||
    { shot "$tag-no-cog"; fail "$tag: the cog sent no \"Session Ended\": $(received)"; }
  wait_for 30 done_enabled || { shot "$tag-no-settings"; fail "$tag: the cog did not return to the settings screen"; }
  shot "$tag-back-to-settings"
  say "$tag: the cog returned to the settings screen"
}

# The operator signs in at the size the sign-in form was measured at and picks "Main Lobby".
use_profile operator
start_x 1366x1024
start_host
sign_in_until_settings operator operator@veltrano.test "$LOCALCLOUD_DEMO_OPERATOR_PASSWORD"
menu_open() { [ "$(pixel 487 606)" != "$before" ]; }
pick_facility() {
  before=$(pixel 487 606)
  click 473 520
  wait_for 30 menu_open || return 1
  sleep 1
  click 487 606
}
wait_for 120 pick_facility || { shot operator-no-menu; fail "the facility list did not open"; }
wait_for 300 done_enabled || { shot operator-loading; fail "operator: loading did not reach done"; }
stop_host
stop_x

for size in $sizes; do
  start_x "$size"
  start_host
  attract_round "facility-$size" full
  stop_host
  stop_x
done

# The administrator picks the template "Discovery Tour" directly: a kiosk without a facility.
use_profile admin
start_x 1366x1024
start_host
sign_in_until_settings admin admin@veltrano.test "$LOCALCLOUD_DEMO_ADMIN_PASSWORD"
click 503 522   # Source: Standalone
sleep 1
pick_template() {
  before=$(pixel 489 664)
  click 473 612
  wait_for 30 menu_open_at 489 664 || return 1
  sleep 1
  click 489 664
}
menu_open_at() { [ "$(pixel "$1" "$2")" != "$before" ]; }
wait_for 120 pick_template || { shot admin-no-menu; fail "the template list did not open"; }
wait_for 300 done_enabled || { shot admin-loading; fail "admin: loading did not reach done"; }
stop_host
stop_x

for size in $sizes; do
  start_x "$size"
  start_host
  attract_round "no-facility-$size" cover
  stop_host
  stop_x
done
say "passed; screenshots in $out"
