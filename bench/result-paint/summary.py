#!/usr/bin/env python3
"""Prints the medians of result-paint lines and their ratio: summary.py ENGINE < lines

Every line that starts with "result-paint " adds its rounds (several runs of the page may be given)."""
import json
import statistics
import sys

runs = [json.loads(line.split(" ", 1)[1]) for line in sys.stdin.read().splitlines() if line.startswith("result-paint ")]
if not runs:
    sys.exit(f"{sys.argv[1]}: no figures")
results = [r for run in runs for r in run["result"]]
floors = [s for run in runs for s in run["static"]]
result, floor = statistics.median(results), statistics.median(floors)
pairs = sorted(r / s for run in runs for r, s in zip(run["result"], run["static"]) if s > 0)
print(f"{sys.argv[1]}: result layout {result:.1f} ms, static page {floor:.1f} ms (median of {len(results)}"
      f"{f' in {len(runs)} runs' if len(runs) > 1 else ''}; {runs[0]['images']} pictures); ratio {result / floor:.2f} "
      f"(pairs {pairs[0]:.2f} to {pairs[-1]:.2f}, pair median {statistics.median(pairs):.2f}; target at most 1.50)")
