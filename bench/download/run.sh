#!/usr/bin/env bash
# Download benchmark: the download core (through a small driver that runs each call as a task on
# the shell's bounded runtime, as the host does) against curl on the same loopback server, run in
# turn, medians of RUNS runs.
#   throughput: one 512 MiB file, driver vs `curl -s -o`          (target: ratio >= 0.95)
#   memory:     the driver's resident-size growth during that download (target: <= 8 MiB)
#   concurrency: 100 files of 1 MiB at once vs `curl --parallel --parallel-max 100`
#                                                                  (target: wall ratio <= 1.0)
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${BUILD:-build}
RUNS=${RUNS:-5}
server=$BUILD/bin/download_bench_server
driver=$BUILD/bin/download_bench_driver
for exe in "$server" "$driver"; do
  [ -x "$exe" ] || { echo "missing $exe: build the bench component first"; exit 1; }
done

work=$(mktemp -d /tmp/download-bench-XXXXXX)
server_pid=
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
"$server" >"$work/port" &
server_pid=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
port=$(cat "$work/port")
big=http://127.0.0.1:$port/bytes/536870912
small=http://127.0.0.1:$port/bytes/1048576
mkdir -p "$work/ours" "$work/curl"

# Wall seconds of one command, from a monotonic-enough clock with microsecond resolution.
wall() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  local end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f\n", a / b }'; }
clean() { rm -rf "$work/ours"/* "$work/curl"/*; }

echo "throughput and memory: 512 MiB from 127.0.0.1, $RUNS runs each, in turn (after one warm-up)"
wall "$driver" one "$big" "$work/ours/big" >/dev/null; wall curl -s -o "$work/curl/big" "$big" >/dev/null; clean
: >"$work/t_ours"; : >"$work/t_curl"; : >"$work/r_tp"; : >"$work/growth"; : >"$work/peak"
for _ in $(seq "$RUNS"); do
  a=$(wall "$driver" one "$big" "$work/ours/big"); clean
  b=$(wall curl -s -o "$work/curl/big" "$big"); clean
  echo "$a" >>"$work/t_ours"; echo "$b" >>"$work/t_curl"; ratio "$b" "$a" >>"$work/r_tp"
  /usr/bin/time -f "%M" -o "$work/time_v" "$driver" one "$big" "$work/ours/big" >"$work/growth_line"; clean
  cat "$work/time_v" >>"$work/peak"
  sed -n 's/.*growth \([0-9-]*\) KiB.*/\1/p' "$work/growth_line" >>"$work/growth"
done
to=$(median <"$work/t_ours"); tc=$(median <"$work/t_curl")
echo "  download core: median $to s ($(awk -v t="$to" 'BEGIN { printf "%.0f", 512 / t }') MiB/s)"
echo "  curl -s -o:    median $tc s ($(awk -v t="$tc" 'BEGIN { printf "%.0f", 512 / t }') MiB/s)"
echo "  throughput ratio (core / curl), median of pairs: $(median <"$work/r_tp")   target >= 0.95"
echo "  resident growth during the download, median: $(median <"$work/growth") KiB   target <= 8192 KiB"
echo "  driver peak resident size, median: $(median <"$work/peak") KiB"

echo "concurrency: 100 files of 1 MiB at once, $RUNS runs each, in turn (after one warm-up)"
wall "$driver" many 100 "$small" "$work/ours" >/dev/null
wall curl -s --parallel --parallel-max 100 "$small/[0-99]" -o "$work/curl/#1" >/dev/null; clean
: >"$work/c_ours"; : >"$work/c_curl"; : >"$work/r_c"
for _ in $(seq "$RUNS"); do
  a=$(wall "$driver" many 100 "$small" "$work/ours"); clean
  b=$(wall curl -s --parallel --parallel-max 100 "$small/[0-99]" -o "$work/curl/#1"); clean
  echo "$a" >>"$work/c_ours"; echo "$b" >>"$work/c_curl"; ratio "$a" "$b" >>"$work/r_c"
done
echo "  download core, 100 tasks:   median $(median <"$work/c_ours") s"
echo "  curl --parallel-max 100:    median $(median <"$work/c_curl") s"
echo "  wall ratio (core / curl), median of pairs: $(median <"$work/r_c")   target <= 1.0"
