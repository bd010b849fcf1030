#!/usr/bin/env python3
"""Milliseconds from exec to a line on standard error, with one action on the way.

  time_through.py TIMEOUT_S FIRST ACTION LAST [NAME=VALUE ...] -- COMMAND [ARG ...]

Runs COMMAND in a session of its own; when a line holding FIRST arrives, runs ACTION (a shell
command, e.g. a click); then waits for a line holding LAST. Prints "FIRST_MS LAST_MS" (both from
exec), or "timeout". The session is ended once LAST came or the time ran out.
"""
import os
import signal
import subprocess
import sys
import threading
import time


def main(argv):
    timeout, first, action, last = float(argv[1]), argv[2], argv[3], argv[4]
    rest = argv[5:]
    split = rest.index("--")
    env = dict(os.environ)
    for pair in rest[:split]:
        name, _, value = pair.partition("=")
        env[name] = value
    start = time.monotonic()
    child = subprocess.Popen(rest[split + 1:], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                             start_new_session=True)
    first_ms = last_ms = None
    # Also when the command goes quiet: the time bound ends its session.
    def end_session():
        try:
            os.killpg(child.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
    watchdog = threading.Timer(timeout, end_session)
    watchdog.daemon = True
    watchdog.start()
    try:
        for raw in child.stderr:
            line = raw.decode("utf-8", "replace")
            now = (time.monotonic() - start) * 1000
            if first_ms is None and first in line:
                first_ms = now
                subprocess.run(action, shell=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
            elif first_ms is not None and last in line:
                last_ms = now
                break
            if now > timeout * 1000:
                break
    finally:
        watchdog.cancel()
        try:
            os.killpg(child.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            child.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(child.pid, signal.SIGKILL)
            child.wait()
    print(f"{first_ms:.0f} {last_ms:.0f}" if last_ms is not None else "timeout")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
