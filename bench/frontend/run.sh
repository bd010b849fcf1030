#!/usr/bin/env bash
# Front-end figures: built sizes (raw and brotli) of the two entry modules and the shared module,
# and the time to first render of the kit gallery in Chromium (median of several cold loads),
# printed beside the committed baseline (baseline.json). To take a new baseline on a quiet machine:
#   BASELINE=write bash bench/frontend/run.sh
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
frontend="$here/../../frontend"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$frontend"
NODE_ENV=production npx vite build --outDir "$work/dist" --emptyOutDir --logLevel error
NODE_ENV=production npx vite build --config vite.gallery.config.ts --outDir "$work/gallery" --emptyOutDir --logLevel error
node "$here/measure.mjs" "$work/dist" "$work/gallery" "$here/baseline.json" "${RUNS:-9}" ${BASELINE:+--write-baseline}
