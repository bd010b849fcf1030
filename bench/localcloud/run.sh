#!/usr/bin/env bash
# localcloud benchmarks (medians; see localcloud_bench.cpp):
#   getDocs over 1,000, 10,000 and 50,000 documents with two constraints, a sort and three fields,
#   warm and cold (the collection's view dropped before each call): at most 2x SQLite building the
#   same JSON (checked equal), measured side by side, paired A B A B;
#   50 open listeners: an update reaches all of them within 50 ms (p95); 1,000 open listeners,
#   shown with the same figures and a plain read beside them.
#   ROUNDS=N sets the number of measured rounds (default 21).
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${BUILD:-build}
ROUNDS=${ROUNDS:-21}
bench=$BUILD/bin/localcloud_bench
[ -x "$bench" ] || { echo "missing $bench: build the localcloud and bench components first"; exit 1; }
"$bench" all "$ROUNDS"
