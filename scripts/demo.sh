#!/usr/bin/env bash
# Starts the kiosk host on whatever front end is built into it.
# With a display it opens the kiosk there and runs until the window is closed or Ctrl+C.
# Without one (DISPLAY unset) it runs the kiosk under an X server of its own, saves a screenshot
# after DEMO_WAIT seconds (default 15), prints where, and stops.
#   BUILD      build folder (default: build)
#   DEMO_WAIT  seconds before the screenshot in headless mode
set -uo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
host="$build/bin/tessarine-veltrano"
[ -x "$host" ] || { echo "demo: $host is not built (run make build)" >&2; exit 1; }

if [ -n "${DISPLAY:-}" ]; then
  exec "$host"
fi

work=$(mktemp -d /tmp/veltrano-demo.XXXXXX)
out="$build/demo"
mkdir -p "$out"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1366x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "demo: Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

echo "demo: no display; running the kiosk under Xvfb on $DISPLAY"
"$host" 2>"$out/host.stderr.log" &
pids+=($!)
sleep "${DEMO_WAIT:-15}"
if ! kill -0 "${pids[1]}" 2>/dev/null; then
  echo "demo: the host stopped early; see $out/host.stderr.log" >&2
  exit 1
fi
import -window root "$out/screenshot.png"
echo "demo: screenshot saved to $(readlink -f "$out/screenshot.png") (host messages: $out/host.stderr.log)"
