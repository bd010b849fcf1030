#!/usr/bin/env bash
# Runs every benchmark topic (bench/<topic>/run.sh) against the build in ./build.
set -uo pipefail
cd "$(dirname "$0")/.."
status=0
for script in bench/*/run.sh; do
  [ -f "$script" ] || continue
  echo "== ${script%/run.sh}"
  bash "$script" || status=1
done
exit $status
