#!/usr/bin/env bash
# Asset serving benchmark: lookup plus decompression of the largest script against plain brotli.
#   BUILD  build folder (default: build); RUNS  number of paired runs (default 31)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD:-build}
exec "$build/bin/bench_assets" "${RUNS:-31}"
