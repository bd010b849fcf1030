#!/usr/bin/env bash
# Start-up and memory benchmark: the host against a bare WebKitGTK window on the same page.
# Runs under an X server of its own when there is no display.
#   BUILD  build folder (default: build); RUNS  number of paired runs (default 9)
set -uo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD:-build}
xvfb=""
if [ -z "${DISPLAY:-}" ]; then
  work=$(mktemp -d /tmp/veltrano-bench-x.XXXXXX)
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1366x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  exec 3>&-
  trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$work"' EXIT
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -n1 "$work/display")"
fi
"$build/bin/bench_startup_runner" "${RUNS:-9}" "$(readlink -f "$build/bin/tessarine-veltrano-bench")" \
  "$(readlink -f "$build/bin/bench_bare_window")" "$(readlink -f bench/startup/page)"
