#!/usr/bin/env bash
# Question screen benchmark: the slide between two grid questions (frame intervals against the
# refresh interval) in headless Chromium and in the real host under an X server of its own, and
# the cost of a tap on a 30-answer list against a plain kit list, in one run.
#   BUILD     build folder (default: build; the hosts for this benchmark are built in BUILD/bench-questions*)
#   TAPS      taps on each list (default 40)
#   BASELINE  a git revision to measure beside the working tree in the same run (its slide in
#             Chromium, page loads alternating, and in the real host), e.g. BASELINE=main
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
build=$(readlink -f "${BUILD:-build}")
work=$(mktemp -d /tmp/veltrano-bench-questions.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# The gallery of a front-end source folder, built into $2.
build_gallery() {
  (cd "$1" && npx vite build --config vite.gallery.config.ts --logLevel error --outDir "$2" --emptyOutDir)
}

# A host serving gallery $1, opened on the question screen running its slide benchmark, built in $2.
build_host() {
  mkdir -p "$2/page"
  rm -rf "$2/page"/*
  cp -r "$1"/. "$2/page/"
  sed 's#<head>#<head><script>history.replaceState(null, "", "?section=trait-selection\&step=1\&bench=slide")</script>#' \
    "$1/gallery/index.html" >"$2/page/index.html"
  cmake -S "$root" -B "$2" -G Ninja -DVELTRANO_COMPONENTS="shell;host" -DVELTRANO_FRONTEND_DIST="$2/page" >"$work/cmake.log" 2>&1 ||
    { cat "$work/cmake.log" >&2; exit 1; }
  ninja -C "$2" tessarine-veltrano >"$work/ninja.log" 2>&1 || { tail -30 "$work/ninja.log" >&2; exit 1; }
}

# Runs host $1 under an X server of its own until the page reports its slide figures (into $2).
host_figures() {
  local display="$work/display.$$.$RANDOM" home="$work/home.$RANDOM" xvfb host
  exec 3>"$display"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  pids+=("$xvfb")
  exec 3>&-
  for _ in $(seq 100); do [ -s "$display" ] && break; sleep 0.1; done
  mkdir -p "$home"
  (
    export DISPLAY=":$(head -n1 "$display")" HOME="$home" XDG_DATA_HOME="$home/data" \
      XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" VELTRANO_CONSOLE_STDERR=1
    exec "$1/bin/tessarine-veltrano" >"$work/host.out" 2>"$2"
  ) &
  host=$!
  pids+=("$host")
  for _ in $(seq 240); do grep -q "BENCH slide " "$2" 2>/dev/null && break; sleep 0.5; done
  kill "$host" "$xvfb" 2>/dev/null || true
  wait "$host" "$xvfb" 2>/dev/null || true
}

build_gallery frontend "$work/gallery"
build_host "$work/gallery" "$build/bench-questions"
if [ -n "${BASELINE:-}" ]; then
  rev=$(git rev-parse --short "$BASELINE")
  mkdir -p "$work/baseline"
  git archive "$rev" frontend | tar -x -C "$work/baseline"
  ln -s "$root/frontend/node_modules" "$work/baseline/frontend/node_modules"
  build_gallery "$work/baseline/frontend" "$work/gallery-baseline"
  build_host "$work/gallery-baseline" "$build/bench-questions-baseline"
  export BASELINE_GALLERY="$work/gallery-baseline" BASELINE_HOST="$work/host-baseline.err" BASELINE_NAME="before ($rev)"
fi

# The hosts one after the other, each on its own X server.
host_figures "$build/bench-questions" "$work/host.err"
[ -n "${BASELINE:-}" ] && host_figures "$build/bench-questions-baseline" "$work/host-baseline.err"

cd frontend
node "$root/bench/questions/measure.mjs" "$work/gallery" "${TAPS:-40}" "$work/host.err"
