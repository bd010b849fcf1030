#!/usr/bin/env python3
"""Prints the medians of a result-paint line and their ratio: summary.py ENGINE < line"""
import json
import statistics
import sys

line = sys.stdin.read().strip()
figures = json.loads(line.split(" ", 1)[1])
result, floor = statistics.median(figures["result"]), statistics.median(figures["static"])
pairs = sorted(r / s for r, s in zip(figures["result"], figures["static"]) if s > 0)
print(f"{sys.argv[1]}: result layout {result:.1f} ms, static page {floor:.1f} ms (median of {len(figures['result'])}; "
      f"{figures['images']} pictures); ratio {result / floor:.2f} (pairs {pairs[0]:.2f} to {pairs[-1]:.2f}; target at most 1.50)")
