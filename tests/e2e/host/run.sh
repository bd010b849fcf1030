#!/usr/bin/env bash
# End-to-end test of the host in a real window under an X server of its own.
#   run.sh <host executable built with tests/e2e/host/page as its front end>
# Starts Xvfb on a free display, a loopback server for the outside page, runs the host four ways
# (the full page, a restart that must find its local storage, a page that leaves for another, a
# context that fails) and checks what the pages reported. Saves a screenshot and prints where.
# Builds nothing.
set -uo pipefail
exe=$(readlink -f "$1")
here=$(cd "$(dirname "$0")" && pwd)
out=${VELTRANO_E2E_OUT:-$(dirname "$exe")/../e2e-host}
mkdir -p "$out"
work=$(mktemp -d /tmp/veltrano-e2e-host.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "host end-to-end: $*" >&2; exit 1; }

# An X server on a display number it picks itself.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1366x1024x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"

node "$here/server.mjs" "$work/port" >"$work/server.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
[ -s "$work/port" ] || fail "the test server did not start: $(cat "$work/server.log")"
port=$(cat "$work/port")

# Per-user folders of the run.
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" \
  XDG_STATE_HOME="$work/state"
appdata="$XDG_DATA_HOME/com.brindova.desktop-application-veltrano"
mkdir -p "$HOME/Documents" "$appdata/media/videos"
echo "private" >"$HOME/Documents/letter.txt"
ln -s "$HOME/Documents" "$appdata/docs"
head -c 1000 /dev/urandom >"$appdata/media/videos/clip.bin"
# A two-second H.264 clip for the media engine.
ffmpeg -loglevel error -y -f lavfi -i testsrc=duration=2:size=160x120:rate=10 -pix_fmt yuv420p -c:v libx264 \
  "$appdata/media/videos/clip.mp4" || fail "ffmpeg could not make the test video"

# Runs the host until the page reported; leaves its results in $work/<mode>.json.
run_page() {
  local mode=$1
  printf '{"port": %s, "letter": "%s", "mode": "%s"}\n' "$port" "$HOME/Documents/letter.txt" "$mode" >"$appdata/e2e-config.json"
  VELTRANO_CONSOLE_STDERR=1 "$exe" >"$work/$mode.out" 2>"$work/$mode.err" &
  local host=$!
  pids+=($host)
  local line=""
  for _ in $(seq 1200); do
    line=$(grep -m1 '^console.log \[main\] E2E-RESULT ' "$work/$mode.err" || true)
    [ -n "$line" ] && break
    kill -0 "$host" 2>/dev/null || break
    if [ "$mode" = full ] && [ -z "${shot:-}" ] && curl -s "http://127.0.0.1:$port/state" | grep -q '"toolShown":true'; then
      import -window root "$out/tool-window.png" && echo "host end-to-end: tool window screenshot saved to $out/tool-window.png"
      curl -s "http://127.0.0.1:$port/report?toolShot=1"
      shot=1
    fi
    sleep 0.1
  done
  [ -n "$line" ] || { cat "$work/$mode.err" >&2; fail "the page did not report ($mode)"; }
  printf '%s' "${line#console.log \[main\] E2E-RESULT }" >"$work/$mode.json"
  curl -s "http://127.0.0.1:$port/state" >"$work/$mode-state.json"
  if [ "$mode" = full ]; then
    import -window root "$out/screenshot.png" && echo "host end-to-end: screenshot saved to $out/screenshot.png"
  fi
  sleep 1   # let the web process write local storage
  kill -TERM "$host" 2>/dev/null
  wait "$host" 2>/dev/null
  cp "$work/$mode.err" "$out/$mode.stderr.log"
}

status=0
run_page full
node "$here/check.mjs" "$work/full.json" "$work/full-state.json" full || status=1
run_page restart
node "$here/check.mjs" "$work/restart.json" "$work/restart-state.json" restart || status=1
run_page leave
node "$here/check.mjs" "$work/leave.json" "$work/leave-state.json" leave || status=1
# The web view's storage lies outside the application-data folder (the local-file listener serves that).
if [ -e "$appdata/webview" ] || [ ! -d "$XDG_DATA_HOME/com.brindova.desktop-application-veltrano-webview" ]; then
  echo "host end-to-end: the web storage is not kept outside the application-data folder: $(ls -a "$appdata" "$XDG_DATA_HOME")" >&2
  status=1
fi

# A context that cannot be built: status 101 after one line, no window.
VELTRANO_TEST_FAIL_CONTEXT=1 "$exe" >"$work/fail.out" 2>"$work/fail.err"
code=$?
if [ "$code" != 101 ] || [ "$(wc -l <"$work/fail.err")" != 1 ] || ! grep -q 'application context failed' "$work/fail.err"; then
  echo "host end-to-end: a failing context gave status $code and: $(cat "$work/fail.err")" >&2
  status=1
elif xwininfo -root -tree | grep -q 'Tessarine Veltrano'; then
  echo "host end-to-end: a window is left open" >&2
  status=1
else
  echo "host end-to-end (failing context): exit status 101, one line on standard error"
fi

# No display: the loop cannot start.
DISPLAY=:nosuch "$exe" >"$work/nodisplay.out" 2>"$work/nodisplay.err"
code=$?
if [ "$code" != 101 ] || ! grep -q 'running the application' "$work/nodisplay.err"; then
  echo "host end-to-end: without a display the status was $code: $(cat "$work/nodisplay.err")" >&2
  status=1
else
  echo "host end-to-end (no display): exit status 101"
fi
exit $status
