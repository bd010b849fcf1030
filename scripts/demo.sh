#!/usr/bin/env bash
# Starts the kiosk on the local demo back end: seeds localcloud from demo/ (idempotent), serves it on
# 127.0.0.1:DEMO_PORT (default 8787: the address the page was built to talk to), and starts the host.
# With a display the kiosk opens there and runs until it is closed or Ctrl+C.
# Without one (DISPLAY unset) the kiosk runs under an X server of its own and the demo tour is walked
# through WebDriver (scripts/demo/tour.ts): sign-in, facility, Done, the attract screen, a question of
# each kind, a result, End Session. A picture of each step is saved under BUILD/demo/tour/ (the kiosk's folders there too, fresh each time), the paths
# are printed, and everything stops.
#   BUILD      build folder (default: build; its host must be built with VELTRANO_AUTOMATION=ON)
#   DEMO_PORT  localcloud's port (default 8787; the page must be built for the same port)
#   LOCALCLOUD_DEMO_OPERATOR_PASSWORD, LOCALCLOUD_DEMO_ADMIN_PASSWORD   demo account passwords
set -uo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
port=${DEMO_PORT:-8787}
[[ "$port" =~ ^[0-9]+$ ]] && (( port > 0 && port < 65536 )) || { echo "demo: DEMO_PORT must be a port number" >&2; exit 1; }
host="$build/bin/tessarine-veltrano"
cloud="$build/bin/localcloud"
for bin in "$host" "$cloud"; do
  [ -x "$bin" ] || { echo "demo: $bin is not built (run make demo)" >&2; exit 1; }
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

if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
  echo "demo: port $port is already in use; stop whatever listens there first (or pick another DEMO_PORT)" >&2
  exit 1
fi
echo "demo: seeding localcloud in $data"
DEMO_PORT="$port" LOCALCLOUD_BIN="$cloud" bash demo/seed.sh "$data" >"$out/seed.log" 2>&1 || {
  echo "demo: seeding failed; see $out/seed.log" >&2; exit 1; }
"$cloud" serve --data "$data" --port "$port" >"$out/localcloud.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q "listening on" "$out/localcloud.log" 2>/dev/null && break; sleep 0.1; done
grep -q "listening on" "$out/localcloud.log" || { echo "demo: localcloud did not start; see $out/localcloud.log" >&2; exit 1; }
echo "demo: localcloud on http://127.0.0.1:$port (sign in as operator@veltrano.test / ${LOCALCLOUD_DEMO_OPERATOR_PASSWORD:-operator-demo-pass})"

# The kiosk's own per-user folders (application data, web storage) for the demo, made beforehand:
# the graphics stack complains about a shader cache folder it cannot create. With a display they
# are kept from one demo to the next (build/demo/home); the tour starts from fresh ones each time.
tour="$PWD/$out/tour"
if [ -n "${DISPLAY:-}" ]; then
  profile="$PWD/$out/home"
else
  rm -rf "$tour"
  profile="$tour/home"
fi
export XDG_DATA_HOME="$profile/data" XDG_CONFIG_HOME="$profile/config" \
  XDG_CACHE_HOME="$profile/cache" XDG_STATE_HOME="$profile/state"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME" "$profile/home"

if [ -n "${DISPLAY:-}" ]; then
  "$host"
  exit $?
fi

work=$(mktemp -d /tmp/veltrano-demo.XXXXXX)
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "demo: Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

echo "demo: no display; walking the demo tour through WebDriver under Xvfb on $DISPLAY"
(cd frontend && DEMO_HOST="$PWD/../$host" DEMO_PROFILE="$profile" DEMO_OUT="$tour" WEBDRIVER_E2E_OUT="$tour" \
  npx vitest run --config vitest.demo.config.ts >"$tour/vitest.log" 2>&1)
status=$?
if [ -s "$tour/tour.txt" ]; then
  echo "demo: pictures of the tour:"
  sed 's/^/  /' "$tour/tour.txt"
fi
if [ "$status" -ne 0 ]; then
  echo "demo: the tour stopped early; see $tour/vitest.log (driver and host messages: $tour/kiosk.log)" >&2
  exit 1
fi
echo "demo: tour done (driver and host messages: $tour/kiosk.log)"
