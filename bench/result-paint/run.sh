#!/usr/bin/env bash
# Cost of drawing the demo's largest result layout: the time from its layout step to its first
# complete paint (every picture decoded), beside the same pictures and texts drawn as one static page
# of plain elements, in one page that alternates the two, in headless Chromium and in the real host
# (WebKitGTK under an X server of its own). Prints the medians and their ratio (target: at most 1.5).
#   run.sh [BUILD_DIR]   (default: a temporary folder; the host is built there with the bench page)
# Settings: ROUNDS (Chromium rounds, default 9; the real host runs 9), REAL_HOST=0 skips the real host.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
src="$(cd "$here/../.." && pwd)"
work="$(mktemp -d /tmp/veltrano-result-paint.XXXXXX)"
build="${1:-$work/build}"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

"$src/demo/generate-media.sh" "$work/seed" >/dev/null
(cd "$src/frontend" && npx vite build --config tests/bench/vite.config.ts --mode demo --logLevel error --outDir "$work/page" --emptyOutDir)
python3 "$here/make-docs.py" "$work/seed" "$work/page"

(cd "$src/frontend" && node "$here/measure.mjs" "$work/page" "${ROUNDS:-9}") | python3 "$here/summary.py" "headless Chromium"

[ "${REAL_HOST:-1}" = 0 ] && exit 0
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$src" -B "$build" -G Ninja -DVELTRANO_COMPONENTS="shell;host" -DVELTRANO_FRONTEND_DIST="$work/page" >"$work/cmake.log" 2>&1 ||
    { cat "$work/cmake.log" >&2; exit 1; }
else
  cmake "$build" -DVELTRANO_FRONTEND_DIST="$work/page" >"$work/cmake.log" 2>&1 || { cat "$work/cmake.log" >&2; exit 1; }
fi
ninja -C "$build" tessarine-veltrano >"$work/ninja.log" 2>&1 || { tail -30 "$work/ninja.log" >&2; exit 1; }

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 60); do [ -s "$work/display" ] && break; sleep 0.5; done
export DISPLAY=":$(head -n1 "$work/display")"
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME"
VELTRANO_CONSOLE_STDERR=1 "$build/bin/tessarine-veltrano" >"$work/host.out" 2>"$work/host.err" &
pids+=($!)
for _ in $(seq 360); do grep -qs "result-paint " "$work/host.err" && break; sleep 0.5; done
line=$(grep -o "result-paint .*" "$work/host.err" | head -n1)
[ -n "$line" ] || { echo "the real host gave no figures:" >&2; tail -20 "$work/host.err" >&2; exit 1; }
echo "$line" | python3 "$here/summary.py" "real host (WebKitGTK)"
