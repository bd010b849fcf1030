#!/usr/bin/env bash
# A visitor's tap to the next screen painted, in the real host (WebKitGTK under an X server of its
# own) driven over WebDriver on the demo content: Next on a question → the next question in place
# and the screen at rest; Next on the last question → the done panel in place, its checkmark drawn,
# the result screen shown and the question screen faded out. Times come from the page's own clock
# (the tap's pointer event, then the frames), side by side with the time each step is built to take
# (panel slide 500 ms, background 400 + 400 ms, checkmark 400 + 500 ms, result 1300 ms + 500 ms
# fade). Prints median and p95 per milestone and the overhead beyond the choreography (target: its
# median at most 50 ms), then where the time goes (the click's script work, the frames).
#   BUILD   C++ build folder holding localcloud (default: build); the host with automation for this
#           benchmark is built in BUILD/bench-visitor-tap
#   VISITOR_TAP_ROUNDS (sessions per window shape, default 10), VISITOR_TAP_SCREENS (default
#   "1920x1080,1080x1920")
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
build=$(readlink -f "${BUILD:-$src/build}")
[ -x "$build/bin/localcloud" ] || { echo "visitor-tap: localcloud not found in $build/bin" >&2; exit 1; }
out="$build/bench-visitor-tap/out"
mkdir -p "$out"
rm -f "$out/visitor-tap.txt"
status=0
(cd "$src/frontend" && LOCALCLOUD_BIN="$build/bin/localcloud" WEBDRIVER_E2E_BUILD="$build/bench-visitor-tap" \
  WEBDRIVER_E2E_OUT="$out" VISITOR_TAP_OUT="$out" \
  npx vitest run --config vitest.bench.config.ts visitor-tap >"$out/vitest.log" 2>&1) || status=$?
if [ -s "$out/visitor-tap.txt" ]; then
  cat "$out/visitor-tap.txt"
  echo "(samples: $out/samples.json)"
else
  echo "visitor-tap: no figures; see $out/vitest.log" >&2
  tail -30 "$out/vitest.log" >&2
  exit 1
fi
exit $status
