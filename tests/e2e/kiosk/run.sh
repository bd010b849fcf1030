#!/usr/bin/env bash
# The kiosk page inside the real host under an X server of its own, against localcloud seeded with
# the demo content: sign-in and the facility pick driven with xdotool, then the media cache across
# restarts (fresh start, restart, a changed file, offline, a download cut off halfway). Results
# are read from the files on disk, the web view's local storage and the page's console (stderr).
#   run.sh [BUILD_DIR]   (default: a temporary folder; the host is built there with this test's page)
# Settings: LOCALCLOUD_BIN (default build/bin/localcloud), KIOSK_E2E_OUT (screenshots and logs).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../../.." && pwd)
localcloud=$(readlink -f "${LOCALCLOUD_BIN:-$src/build/bin/localcloud}")
work=$(mktemp -d /tmp/veltrano-kiosk-e2e.XXXXXX)
build=${1:-$work/build}
out=${KIOSK_E2E_OUT:-$work/out}
mkdir -p "$out"
pids=()
cloud_pid=""
host_pid=""
cleanup() {
  for pid in $host_pid $cloud_pid "${pids[@]}"; do [ -n "$pid" ] && kill "$pid" 2>/dev/null; done
  for pid in $host_pid $cloud_pid "${pids[@]}"; do [ -n "$pid" ] && wait "$pid" 2>/dev/null; done
  [ -n "${KIOSK_E2E_KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "kiosk end-to-end: $*" >&2; exit 1; }
say() { echo "kiosk end-to-end: $*"; }
[ -x "$localcloud" ] || fail "localcloud not found at $localcloud (set LOCALCLOUD_BIN)"

# Waits up to $1 seconds for the command after it to succeed (generous: the machine may be busy).
wait_for() {
  local limit=$1; shift
  local end=$((SECONDS + limit))
  until "$@"; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.5
  done
}

# A free loopback port; the page is built for it, so every localcloud of this run serves on it.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
say "localcloud port $port"

# The kiosk page for that port, compiled into a host of this run's own.
(cd "$src/frontend" && VITE_CLOUD_EMULATOR_HOST="127.0.0.1:$port" VITE_FONTS_API_URL="http://127.0.0.1:$port/fonts/" \
  npx vite build --mode demo --logLevel error --outDir "$work/page" --emptyOutDir) || fail "the page did not build"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$src" -B "$build" -G Ninja -DVELTRANO_COMPONENTS="shell;host" -DVELTRANO_FRONTEND_DIST="$work/page" \
    >"$work/cmake.log" 2>&1 || { cat "$work/cmake.log" >&2; fail "cmake failed"; }
else
  cmake "$build" -DVELTRANO_FRONTEND_DIST="$work/page" >"$work/cmake.log" 2>&1 || { cat "$work/cmake.log" >&2; fail "cmake failed"; }
fi
ninja -C "$build" -j4 tessarine-veltrano >"$work/ninja.log" 2>&1 || { tail -30 "$work/ninja.log" >&2; fail "the host did not build"; }
exe="$build/bin/tessarine-veltrano"

# The demo content with this run's passwords.
export LOCALCLOUD_DEMO_OPERATOR_PASSWORD=operator-kiosk-e2e LOCALCLOUD_DEMO_ADMIN_PASSWORD=admin-kiosk-e2e
"$src/demo/generate-media.sh" "$work/seed" >/dev/null || fail "the demo seed could not be generated"
"$localcloud" seed "$work/seed" --data "$work/cloud" >/dev/null || fail "the demo seed could not be imported"

start_cloud() {
  "$localcloud" serve --port "$port" --data "$work/cloud" >"$work/cloud.out" 2>>"$work/cloud.err" &
  cloud_pid=$!
  wait_for 60 grep -q "listening on" "$work/cloud.out" || fail "localcloud did not start: $(cat "$work/cloud.err")"
}
stop_cloud() { kill "$cloud_pid" 2>/dev/null; wait "$cloud_pid" 2>/dev/null; cloud_pid=""; }

# An X server on a display number it picks itself.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1366x1024x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
wait_for 30 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"

export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" \
  XDG_STATE_HOME="$work/state"
mkdir -p "$HOME"
appdata="$XDG_DATA_HOME/com.brindova.desktop-application-veltrano"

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

# The colour of one screen pixel as "R G B".
pixel() {
  import -window root -crop "1x1+$1+$2" txt:- 2>/dev/null | sed -n 's/.*(\([0-9.]*\),\([0-9.]*\),\([0-9.]*\).*/\1 \2 \3/p' | head -n1 |
    awk '{ printf "%d %d %d\n", $1, $2, $3 }'
}
# Whether the pixel at x y is darker (sum of channels) than a limit, or lighter.
is_dark() { local c; c=$(pixel "$1" "$2"); [ -n "$c" ] && [ $(echo $c | awk '{print $1+$2+$3}') -lt "$3" ]; }
is_light() { local c; c=$(pixel "$1" "$2"); [ -n "$c" ] && [ $(echo $c | awk '{print $1+$2+$3}') -gt "$3" ]; }
# Waits until a screen region (x y width height) looks the same over two seconds.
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
# Whether a screen region (x y width height) holds light text: its brightest pixel.
has_light() { local m; m=$(import -window root -crop "${3}x${4}+${1}+${2}" -colorspace Gray -format "%[fx:maxima]" info: 2>/dev/null); awk -v m="$m" 'BEGIN { exit !(m > 0.7) }'; }
offline_mark() { has_light 1250 975 100 30; }
user_box() { has_light 520 968 330 40; }

start_cloud
start_host
# The sign-in form (light) fills the screen; the e-mail field sits on its left half.
wait_for 180 is_light 20 20 600 || { shot no-form; fail "no sign-in form"; }
shot sign-in
# Typing into a form that is still settling can be lost: fill both fields afresh until it takes.
sign_in() {
  # The page draws slowly without a GPU and works through key presses long after they were sent:
  # let each field settle before the focus moves on.
  click 304 563; xdotool key ctrl+a BackSpace; xdotool type --delay 100 "operator@veltrano.test"
  settle 100 520 400 140
  click 304 643; xdotool key ctrl+a BackSpace; xdotool type --delay 100 "$LOCALCLOUD_DEMO_OPERATOR_PASSWORD"
  settle 100 600 400 140
  xdotool key Return
  # The settings screen (dark) follows.
  wait_for 60 is_dark 20 20 300
}
signed_in=""
for attempt in 1 2 3; do
  if sign_in; then signed_in=1; break; fi
  shot "sign-in-attempt-$attempt"
done
[ -n "$signed_in" ] || fail "the settings screen did not come after sign-in"
shot settings

# The facility picker, then "Main Lobby" in its list (East Annex comes first).
menu_open() { [ "$(pixel 487 606)" != "$before" ]; }
pick_facility() {
  before=$(pixel 487 606)
  click 473 520
  wait_for 30 menu_open || return 1
  sleep 1   # the list's opening animation
  shot facility-menu
  click 487 606
}
wait_for 120 pick_facility || { shot no-menu; fail "the facility list did not open"; }

check="python3 $here/check.py"
# "Done" turns white once loading is done.
done_enabled() { is_light 968 766 690; }
files_ok() { $check files "$work/seed" "$appdata" >"$work/files-$run.txt" 2>"$work/files.err"; }
cache_ok() { $check cache "$work/seed" "$appdata" >/dev/null 2>"$work/cache.err"; }

# A fresh start downloads every media file to its path; the local copy names the local files.
wait_for 300 files_ok || { shot fresh-start; fail "fresh start: $(cat "$work/files.err")"; }
wait_for 120 done_enabled || { shot fresh-start; fail "fresh start: loading did not reach done"; }
wait_for 60 cache_ok || fail "fresh start: $(cat "$work/cache.err")"
shot loaded
offline_mark && fail "fresh start: the Offline mark shows while the cloud answers"
say "fresh start: every media file downloaded, the local copy holds local-file URLs"
stop_host

# A later start finds the operator signed in (the web view keeps its storage) and the facility chosen.
restart_to_done() {
  start_host
  wait_for 180 is_dark 20 20 300 || { shot "run-$run"; fail "$1: no settings screen (is the sign-in kept?)"; }
  wait_for 180 done_enabled || { shot "run-$run"; fail "$1: loading did not reach done"; }
  wait_for 60 files_ok || { shot "run-$run"; fail "$1: $(cat "$work/files.err")"; }
  wait_for 60 cache_ok || fail "$1: $(cat "$work/cache.err")"
  shot "run-$run"
  stop_host
}

restart_to_done "restart"
$check same "$work/files-1.txt" "$work/files-2.txt" || fail "restart: files were downloaded again"
say "restart: signed in still, nothing downloaded"

# A file changed in the cloud (another size) is downloaded again; the others stay.
changed=media/images/med-photo-marine.jpg
head -c 4096 /dev/urandom >>"$work/seed/media/photo-marine.jpg"
"$localcloud" seed "$work/seed" --data "$work/cloud" >/dev/null || fail "the changed seed could not be imported"
restart_to_done "changed file"
$check same "$work/files-2.txt" "$work/files-3.txt" "$changed" || fail "changed file: wrong downloads"
say "changed file: downloaded again, nothing else"

# Offline (localcloud stopped): the start reaches done from the local copy and the files on disk.
stop_cloud
restart_to_done "offline"
$check same "$work/files-3.txt" "$work/files-4.txt" || fail "offline: the files changed"
say "offline restart: done from the cache"

# A cloud that the system reaches but that never answers (localcloud paused, the network up): after the
# 10 s wait the settings screen shows what it shows offline, and the workspace font draws from disk.
start_cloud
kill -STOP "$cloud_pid"
start_host
wait_for 180 is_dark 20 20 300 || { shot "run-$run"; fail "silent cloud: no settings screen"; }
wait_for 120 done_enabled || { shot "run-$run"; fail "silent cloud: loading did not reach done"; }
wait_for 60 offline_mark || { shot "run-$run"; fail "silent cloud: no Offline mark"; }
wait_for 60 user_box || { shot "run-$run"; fail "silent cloud: no user box"; }
shot "silent-cloud"
font_json="$appdata/fonts/DejaVu Serif/font.json"
[ -f "$font_json" ] || fail "silent cloud: the workspace font was never stored"
grep -q "Font DejaVu Serif not loaded" "$work/host-$run.err" && fail "silent cloud: the workspace font was not loaded from disk"
stop_host
kill -CONT "$cloud_pid" 2>/dev/null
stop_cloud
say "silent cloud: settings screen offline with the cached names and the kept sign-in"

# A download cut off halfway leaves the earlier copy: localcloud behind a pass-through on the
# page's port that cuts the changed file's transfer.
cp "$appdata/$changed" "$work/earlier-copy"
head -c 4096 /dev/urandom >>"$work/seed/media/photo-marine.jpg"
"$localcloud" seed "$work/seed" --data "$work/cloud" >/dev/null || fail "the changed seed could not be imported"
inner=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
page_port=$port
port=$inner
start_cloud
port=$page_port
# The page's port may still be held a while by connections of the stopped localcloud.
start_proxy() {
  python3 "$here/cut-proxy.py" "$port" "$inner" "Workspaces/ws-demo/${changed%.jpg}" >"$work/proxy.out" 2>"$work/proxy.err" &
  proxy_pid=$!
  pids+=($proxy_pid)
  wait_for 10 curl -s -o /dev/null "http://127.0.0.1:$port/static/" && kill -0 "$proxy_pid" 2>/dev/null
}
wait_for 240 start_proxy || fail "the pass-through did not start: $(tail -1 "$work/proxy.err"); $(ss -tanp | grep ":$port " | head -5)"
start_host
sync_failed() { grep -q "Media sync failed" "$work/host-$run.err"; }
wait_for 300 grep -q "^cut " "$work/proxy.out" || { shot "run-$run"; fail "cut download: the changed file was not fetched"; }
wait_for 180 sync_failed || { shot "run-$run"; fail "cut download: the page reported no failure"; }
shot "run-$run"
cmp -s "$appdata/$changed" "$work/earlier-copy" || fail "cut download: the earlier copy of $changed was not kept"
$check files "$work/seed" "$appdata" >/dev/null 2>"$work/files.err"
[ "$(cat "$work/files.err")" = "$changed differs from the seeded photo-marine.jpg" ] || fail "cut download: $changed should be the only stale file: $(cat "$work/files.err")"
stop_host
say "cut download: the earlier copy stays"
