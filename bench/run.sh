#!/usr/bin/env bash
# Runs every benchmark topic (bench/<topic>/run.sh) against the optimised build (BUILD, default
# ./build-release, made by `make build-release`).
set -uo pipefail
cd "$(dirname "$0")/.."
export BUILD=${BUILD:-build-release}
status=0
for script in bench/*/run.sh; do
  [ -f "$script" ] || continue
  echo "== ${script%/run.sh}"
  bash "$script" || status=1
done
exit $status
