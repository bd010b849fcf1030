#!/usr/bin/env bash
# Before and after: the result-paint figures of the page of an earlier revision and of this tree,
# in one run. Each engine runs the two pages in turn, one process each time (A B A B ...), timed
# side by side by TIMER (a command that takes `--vs 'B' -- A`; default: none, the pages simply
# alternate RUNS times), so both meet the same machine load.
#   compare.sh BASE_REV [BUILD_DIR]
# Settings: RUNS (processes of each page and engine, default 5), ROUNDS (rounds a process, default 9),
# REAL_HOST=0 skips the real host.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
src="$(cd "$here/../.." && pwd)"
base_rev="$1"
work="$(mktemp -d /tmp/veltrano-result-compare.XXXXXX)"
build="${2:-$work/build}"
runs="${RUNS:-5}" rounds="${ROUNDS:-9}"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# The earlier revision's front end, built with this tree's packages and benchmark page.
mkdir -p "$work/base"
git -C "$src" archive "$base_rev" frontend | tar -x -C "$work/base"
# Both pages are measured by this tree's benchmark page.
rm -rf "$work/base/frontend/tests/bench"
cp -r "$src/frontend/tests/bench" "$work/base/frontend/tests/bench"
ln -s "$src/frontend/node_modules" "$work/base/frontend/node_modules"
"$src/demo/generate-media.sh" "$work/seed" >/dev/null
for side in base new; do
  dir="$src/frontend"; [ "$side" = base ] && dir="$work/base/frontend"
  (cd "$dir" && npx vite build --config tests/bench/vite.config.ts --mode demo --logLevel error --outDir "$work/page-$side" --emptyOutDir)
  python3 "$here/make-docs.py" "$work/seed" "$work/page-$side"
done

# Runs the two commands in turn, each RUNS times (through TIMER when set).
alternate() {
  if [ -n "${TIMER:-}" ]; then
    $TIMER -n "$runs" --timeout 3000 --vs "$1" -- $2
  else
    for _ in $(seq "$runs"); do $1; $2; done
  fi
}

cat >"$work/chromium-once.sh" <<ONCE
#!/usr/bin/env bash
cd "$src/frontend" && node "$here/measure.mjs" "$work/page-\$1" "$rounds" >>"$work/chromium-\$1.txt"
ONCE
alternate "bash $work/chromium-once.sh base" "bash $work/chromium-once.sh new"
python3 "$here/summary.py" "headless Chromium, before ($base_rev)" <"$work/chromium-base.txt"
python3 "$here/summary.py" "headless Chromium, after" <"$work/chromium-new.txt"

[ "${REAL_HOST:-1}" = 0 ] && exit 0
for side in base new; do
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$src" -B "$build" -G Ninja -DVELTRANO_COMPONENTS="shell;host" -DVELTRANO_FRONTEND_DIST="$work/page-$side" >"$work/cmake.log" 2>&1 ||
      { cat "$work/cmake.log" >&2; exit 1; }
  else
    cmake "$build" -DVELTRANO_FRONTEND_DIST="$work/page-$side" >"$work/cmake.log" 2>&1 || { cat "$work/cmake.log" >&2; exit 1; }
  fi
  ninja -C "$build" tessarine-veltrano >"$work/ninja.log" 2>&1 || { tail -30 "$work/ninja.log" >&2; exit 1; }
  cp "$build/bin/tessarine-veltrano" "$work/host-$side"
done

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 60); do [ -s "$work/display" ] && break; sleep 0.5; done
cat >"$work/host-once.sh" <<ONCE
#!/usr/bin/env bash
# One host process with the page of side \$1: its figures, then it is closed.
set -u
home="$work/home-\$1-\$\$"; mkdir -p "\$home"
export DISPLAY=":$(head -n1 "$work/display")" HOME="\$home" XDG_DATA_HOME="\$home/data" XDG_CONFIG_HOME="\$home/config" XDG_CACHE_HOME="\$home/cache"
VELTRANO_CONSOLE_STDERR=1 "$work/host-\$1" >/dev/null 2>"\$home/err" &
pid=\$!
for _ in \$(seq 360); do grep -qs "result-paint " "\$home/err" && break; sleep 0.5; done
kill \$pid 2>/dev/null; wait \$pid 2>/dev/null
grep -o "result-paint .*" "\$home/err" | head -n1 >>"$work/host-\$1.txt"
rm -rf "\$home"
ONCE
alternate "bash $work/host-once.sh base" "bash $work/host-once.sh new"
python3 "$here/summary.py" "real host (WebKitGTK), before ($base_rev)" <"$work/host-base.txt"
python3 "$here/summary.py" "real host (WebKitGTK), after" <"$work/host-new.txt"
