#!/usr/bin/env bash
# Screenshots of the result screen in the real host (WebKitGTK under an X server of its own) on the
# demo template, for looking at: every demo result, the video dialog playing, the PDF dialog paged,
# the carousel swiped, a tab changed, the tool window, Back to the question and Next to the result
# again, at 1920 × 1080 and 1080 × 1920. Taps are given in design units of the screen's layout area.
# The page is the kiosk's with scene keys (frontend/tests/realhost/scenePage.tsx): F5 layout 1,
# F6 layout 21, F7 the missing layout 99, F9 ends the session. Sign-in and the facility pick are
# driven with xdotool at 1366 × 1024 as in tests/e2e/kiosk/run.sh; each size then starts the host
# again (signed in still) and confirms "Done".
#   shots.sh [OUT]   (default: a temporary folder, printed)
# Settings: LOCALCLOUD_BIN (default build/bin/localcloud), RESULT_SHOTS_BUILD (a build folder to reuse).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../../.." && pwd)
localcloud=$(readlink -f "${LOCALCLOUD_BIN:-$src/build/bin/localcloud}")
work=$(mktemp -d /tmp/veltrano-result-shots.XXXXXX)
out=${1:-$work/out}
build=${RESULT_SHOTS_BUILD:-$work/build}
mkdir -p "$out"
pids=()
host_pid=""
xvfb_pid=""
cleanup() {
  for pid in $host_pid $xvfb_pid "${pids[@]}"; do [ -n "$pid" ] && kill "$pid" 2>/dev/null; done
  for pid in $host_pid $xvfb_pid "${pids[@]}"; do [ -n "$pid" ] && wait "$pid" 2>/dev/null; done
  [ -n "${1:-}" ] || rm -rf "$work/seed" "$work/cloud" "$work/page"
}
trap cleanup EXIT
fail() { echo "result shots: $*" >&2; exit 1; }
say() { echo "result shots: $*"; }
[ -x "$localcloud" ] || fail "localcloud not found at $localcloud (set LOCALCLOUD_BIN)"

wait_for() {
  local limit=$1; shift
  local end=$((SECONDS + limit))
  until "$@"; do [ $SECONDS -lt $end ] || return 1; sleep 0.5; done
}
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

port=$(free_port)
(cd "$src/frontend" && VITE_CLOUD_EMULATOR_HOST="127.0.0.1:$port" VITE_FONTS_API_URL="http://127.0.0.1:$port/fonts/" \
  npx vite build --config tests/realhost/vite.config.ts --mode demo --logLevel error --outDir "$work/page" --emptyOutDir) ||
  fail "the page did not build"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$src" -B "$build" -G Ninja -DVELTRANO_COMPONENTS="shell;host" -DVELTRANO_FRONTEND_DIST="$work/page" >"$work/cmake.log" 2>&1 ||
    fail "cmake failed: $(tail -5 "$work/cmake.log")"
else
  cmake "$build" -DVELTRANO_FRONTEND_DIST="$work/page" >"$work/cmake.log" 2>&1 || fail "cmake failed"
fi
ninja -C "$build" -j4 tessarine-veltrano >"$work/ninja.log" 2>&1 || fail "the host did not build: $(tail -5 "$work/ninja.log")"

export LOCALCLOUD_DEMO_OPERATOR_PASSWORD=operator-result-shots LOCALCLOUD_DEMO_ADMIN_PASSWORD=admin-result-shots
"$src/demo/generate-media.sh" "$work/seed" >/dev/null || fail "the demo seed could not be generated"
"$localcloud" seed "$work/seed" --data "$work/cloud" >/dev/null || fail "the demo seed could not be imported"
"$localcloud" serve --port "$port" --data "$work/cloud" >"$work/cloud.out" 2>"$work/cloud.err" &
pids+=($!)
wait_for 60 grep -q "listening on" "$work/cloud.out" || fail "localcloud did not start"
# The demo tool's address names port 8787: a pass-through there, when it is free, lets its page load.
if ! ss -ltn | grep -q ':8787 '; then
  python3 - "$port" >"$work/fwd.log" 2>&1 <<'EOF' &
import asyncio, sys
target = int(sys.argv[1])
async def pipe(reader, writer):
    try:
        while data := await reader.read(65536):
            writer.write(data)
            await writer.drain()
    finally:
        writer.close()
async def handle(reader, writer):
    r, w = await asyncio.open_connection("127.0.0.1", target)
    await asyncio.gather(pipe(reader, w), pipe(r, writer), return_exceptions=True)
async def main():
    async with await asyncio.start_server(handle, "127.0.0.1", 8787) as server:
        await server.serve_forever()
asyncio.run(main())
EOF
  pids+=($!)
fi

export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" \
  XDG_STATE_HOME="$work/state"
mkdir -p "$HOME"

start_x() {
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 "${1}x${2}x24" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  wait_for 30 test -s "$work/display" || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$work/display")"
  width=$1 height=$2
}
stop_x() { kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; xvfb_pid=""; : >"$work/display"; }
run=0
start_host() {
  run=$((run + 1))
  VELTRANO_CONSOLE_STDERR=1 "$build/bin/tessarine-veltrano" >"$work/host-$run.out" 2>"$work/host-$run.err" &
  host_pid=$!
  wait_for 120 grep -qs "app data directory: " "$work/host-$run.err" || fail "the page did not start (run $run)"
}
stop_host() {
  kill -TERM "$host_pid" 2>/dev/null; wait "$host_pid" 2>/dev/null; host_pid=""
  cp "$work/host-$run.err" "$out/host-$run.stderr.log"
}
shot() { import -window root "$out/$1.png" && say "$out/$1.png"; }
click() { xdotool mousemove "$1" "$2" click 1; }
# The screen point of a point of the result's layout area, given in design units: the area is
# 1000 × 704 units, centred in the window under the 45-unit row and its 15-unit gap.
at() {
  python3 - "$width" "$height" "$1" "$2" <<'EOF'
import sys
w, h, x, y = map(float, sys.argv[1:])
scale = min(h, w * 1024 / 1366) / 1000
left = (w - 1000 * scale) / 2
top = (h - 824 * scale) / 2 + 60 * scale
print(round(left + x * scale), round(top + y * scale))
EOF
}
tap() { click $(at "$1" "$2"); }
# The same for the question screen's column: 1200 units wide, 570 high (row, gap, 450, gap, row).
at_question() {
  python3 - "$width" "$height" "$1" "$2" <<'EOF'
import sys
w, h, x, y = map(float, sys.argv[1:])
scale = min(h, w * 1024 / 1366) / 1000
print(round((w - 1200 * scale) / 2 + x * scale), round((h - 570 * scale) / 2 + y * scale))
EOF
}
pixel_sum() {
  import -window root -crop "1x1+$1+$2" txt:- 2>/dev/null | sed -n 's/.*(\([0-9.]*\),\([0-9.]*\),\([0-9.]*\).*/\1 \2 \3/p' | head -n1 |
    awk '{ printf "%d\n", $1 + $2 + $3 }'
}
is_dark() { local c; c=$(pixel_sum "$1" "$2"); [ -n "$c" ] && [ "$c" -lt "$3" ]; }
is_light() { local c; c=$(pixel_sum "$1" "$2"); [ -n "$c" ] && [ "$c" -gt "$3" ]; }

# Sign-in and the facility pick at 1366 × 1024.
start_x 1366 1024
start_host
wait_for 180 is_light 20 20 600 || { shot no-form; fail "no sign-in form"; }
signed_in=""
for attempt in 1 2 3; do
  click 304 563; xdotool key ctrl+a BackSpace; xdotool type --delay 150 "operator@veltrano.test"; sleep 4
  click 304 643; xdotool key ctrl+a BackSpace; xdotool type --delay 150 "$LOCALCLOUD_DEMO_OPERATOR_PASSWORD"; sleep 4
  xdotool key Return
  if wait_for 60 is_dark 20 20 300; then signed_in=1; break; fi
done
[ -n "$signed_in" ] || { shot sign-in; fail "the settings screen did not come after sign-in"; }
sleep 3
click 473 520; sleep 3; click 487 606
wait_for 300 is_light 968 766 690 || { shot settings; fail "loading did not reach done"; }
stop_host
stop_x

# "Done" on the settings screen, by window size (the settings screen keeps fixed sizes).
declare -A done_at=([1920x1080]="1274 794" [1080x1920]="853 1214")
for size in 1920x1080 1080x1920; do
  start_x "${size%x*}" "${size#*x}"
  start_host
  sleep 20
  read -r dx dy <<<"${done_at[$size]}"
  wait_for 180 is_light "$dx" "$dy" 690 || { shot "$size-settings"; fail "$size: Done is not enabled"; }
  click "$dx" "$dy"; sleep 3
  xdotool key F5; sleep 12; shot "$size-result-1"
  tap 736 595; sleep 5; shot "$size-video-dialog"; sleep 2; shot "$size-video-dialog-later"
  click 20 $((height / 2)); sleep 2
  tap 490 180; sleep 8; shot "$size-pdf-dialog"
  click $(at 1078 665); sleep 3; shot "$size-pdf-dialog-page-2"
  click 20 $((height / 2)); sleep 2
  tap 175 292; sleep 6
  read -r sx sy <<<"$(at 680 360)"
  xdotool mousemove "$sx" "$sy" mousedown 1
  for step in 1 2 3 4 5 6 7 8 9 10; do xdotool mousemove $((sx - step * 40)) "$sy"; sleep 0.05; done
  xdotool mouseup 1; sleep 3; shot "$size-carousel-swiped"
  click 20 $((height / 2)); sleep 2
  tap 806 480; sleep 5; shot "$size-tab-changed"
  tap 820 272; sleep 8; shot "$size-tool-window"
  click 20 $((height / 2)); sleep 2
  xdotool key F6; sleep 10; shot "$size-result-21"
  tap 573 120; sleep 5; shot "$size-result-21-tab"
  xdotool key F7; sleep 8; shot "$size-missing-layout"
  xdotool key F5; sleep 8; click $(at 40 741); sleep 0.25; shot "$size-back-fading"; sleep 3; shot "$size-after-back"
  # Next on the question the visitor went back to (its answer kept) leads to the result again.
  click $(at_question 1153 547); sleep 5; shot "$size-next-to-result"
  stop_host
  stop_x
done
grep -h "could not be drawn" "$out"/host-*.stderr.log && fail "a layout failed to draw (see the logs in $out)"
say "done: $out"
