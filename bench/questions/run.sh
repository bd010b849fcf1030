#!/usr/bin/env bash
# Question screen benchmark: the slide between two grid questions (frame intervals against the
# refresh interval) in headless Chromium and in the real host under an X server of its own, and
# the cost of a tap on a 30-answer list against a plain kit list, in one run.
#   BUILD  build folder (default: build; the host for this benchmark is built in BUILD/bench-questions)
#   TAPS   taps on each list (default 40)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
build=$(readlink -f "${BUILD:-build}")
hostbuild="$build/bench-questions"
work=$(mktemp -d /tmp/veltrano-bench-questions.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

(cd frontend && npx vite build --config vite.gallery.config.ts --logLevel error --outDir "$work/gallery" --emptyOutDir)

# The host's page: the gallery, opened on the question screen running its slide benchmark.
mkdir -p "$hostbuild/page"
rm -rf "$hostbuild/page"/*
cp -r "$work/gallery"/. "$hostbuild/page/"
sed 's#<head>#<head><script>history.replaceState(null, "", "?section=trait-selection\&step=1\&bench=slide")</script>#' \
  "$work/gallery/gallery/index.html" >"$hostbuild/page/index.html"
cmake -S "$root" -B "$hostbuild" -G Ninja -DVELTRANO_COMPONENTS="shell;host" -DVELTRANO_FRONTEND_DIST="$hostbuild/page" >"$work/cmake.log" 2>&1 ||
  { cat "$work/cmake.log" >&2; exit 1; }
ninja -C "$hostbuild" tessarine-veltrano >"$work/ninja.log" 2>&1 || { tail -30 "$work/ninja.log" >&2; exit 1; }

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
mkdir -p "$work/home"
(
  export DISPLAY=":$(head -n1 "$work/display")" HOME="$work/home" XDG_DATA_HOME="$work/home/data" \
    XDG_CONFIG_HOME="$work/home/config" XDG_CACHE_HOME="$work/home/cache" VELTRANO_CONSOLE_STDERR=1
  exec "$hostbuild/bin/tessarine-veltrano" >"$work/host.out" 2>"$work/host.err"
) &
pids+=($!)
for _ in $(seq 240); do grep -q "BENCH slide " "$work/host.err" 2>/dev/null && break; sleep 0.5; done
kill "${pids[1]}" 2>/dev/null || true

cd frontend
node "$root/bench/questions/measure.mjs" "$work/gallery" "${TAPS:-40}" "$work/host.err"
