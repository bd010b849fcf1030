#!/usr/bin/env bash
# Starts the kiosk on the local demo back end: seeds localcloud from demo/ (idempotent), serves it on
# 127.0.0.1:8787 (the address the demo build of the front end talks to), and starts the host.
# With a display the kiosk opens there and runs until it is closed or Ctrl+C.
# Without one (DISPLAY unset) the kiosk runs under an X server of its own; after DEMO_WAIT seconds
# (default 20) a screenshot is saved, its path printed, and everything stops.
#   BUILD      build folder (default: build)
#   DEMO_WAIT  seconds before the screenshot in headless mode
#   LOCALCLOUD_DEMO_OPERATOR_PASSWORD, LOCALCLOUD_DEMO_ADMIN_PASSWORD   demo account passwords
set -uo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
host="$build/bin/tessarine-veltrano"
cloud="$build/bin/localcloud"
for bin in "$host" "$cloud"; do
  [ -x "$bin" ] || { echo "demo: $bin is not built (run make build)" >&2; exit 1; }
done

out="$build/demo"
data="$out/localcloud-data"
mkdir -p "$out"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  [ -n "${work:-}" ] && rm -rf "$work"
}
trap cleanup EXIT

if (exec 3<>/dev/tcp/127.0.0.1/8787) 2>/dev/null; then
  echo "demo: port 8787 is already in use; stop whatever listens there first" >&2
  exit 1
fi
echo "demo: seeding localcloud in $data"
LOCALCLOUD_BIN="$cloud" bash demo/seed.sh "$data" >"$out/seed.log" 2>&1 || {
  echo "demo: seeding failed; see $out/seed.log" >&2; exit 1; }
"$cloud" serve --data "$data" --port 8787 >"$out/localcloud.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q "listening on" "$out/localcloud.log" 2>/dev/null && break; sleep 0.1; done
grep -q "listening on" "$out/localcloud.log" || { echo "demo: localcloud did not start; see $out/localcloud.log" >&2; exit 1; }
echo "demo: localcloud on http://127.0.0.1:8787 (sign in as operator@veltrano.test / ${LOCALCLOUD_DEMO_OPERATOR_PASSWORD:-operator-demo-pass})"

# The kiosk's own per-user folders (application data, web storage) for the demo.
export XDG_DATA_HOME="$PWD/$out/home/data" XDG_CONFIG_HOME="$PWD/$out/home/config" \
  XDG_CACHE_HOME="$PWD/$out/home/cache" XDG_STATE_HOME="$PWD/$out/home/state"
# Made beforehand: the graphics stack complains about a shader cache folder it cannot create.
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME"

if [ -n "${DISPLAY:-}" ]; then
  "$host"
  exit $?
fi

work=$(mktemp -d /tmp/veltrano-demo.XXXXXX)
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1366x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "demo: Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

echo "demo: no display; running the kiosk under Xvfb on $DISPLAY"
VELTRANO_CONSOLE_STDERR=1 "$host" 2>"$out/host.stderr.log" &
host_pid=$!
pids+=($host_pid)
sleep "${DEMO_WAIT:-20}"
if ! kill -0 "$host_pid" 2>/dev/null; then
  echo "demo: the host stopped early; see $out/host.stderr.log" >&2
  exit 1
fi
import -window root "$out/screenshot.png"
echo "demo: screenshot saved to $(readlink -f "$out/screenshot.png") (host messages: $out/host.stderr.log)"
