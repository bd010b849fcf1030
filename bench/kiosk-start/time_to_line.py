#!/usr/bin/env python3
"""Milliseconds from exec to the first line on standard error that holds PATTERN.

  time_to_line.py PATTERN TIMEOUT_S [NAME=VALUE ...] -- COMMAND [ARG ...]

The command runs in a session of its own (its child processes with it), which is ended once the
line came or the time ran out. Prints the milliseconds, or "timeout".
"""
import os
import signal
import subprocess
import sys
import threading
import time


def main(argv):
    pattern, timeout = argv[1], float(argv[2])
    rest = argv[3:]
    split = rest.index("--")
    env = dict(os.environ)
    for pair in rest[:split]:
        name, _, value = pair.partition("=")
        env[name] = value
    command = rest[split + 1:]
    start = time.monotonic()
    child = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, start_new_session=True)
    found = None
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
            if pattern in raw.decode("utf-8", "replace"):
                found = (time.monotonic() - start) * 1000
                break
            if time.monotonic() - start > timeout:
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
    print(f"{found:.0f}" if found is not None else "timeout")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
