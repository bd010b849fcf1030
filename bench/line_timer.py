#!/usr/bin/env python3
"""Milliseconds from exec to lines on a command's standard error.

  line_timer.py TIMEOUT_S PATTERN [NAME=VALUE ...] -- COMMAND [ARG ...]
  line_timer.py TIMEOUT_S FIRST --then ACTION LAST [NAME=VALUE ...] -- COMMAND [ARG ...]

Runs COMMAND in a session of its own (its child processes with it), with the NAME=VALUE pairs added
to its environment, and prints the milliseconds from exec to the first line holding PATTERN, or
"timeout". With --then, runs ACTION (a shell command, e.g. a click) once a line holding FIRST came,
then waits for a line holding LAST, and prints "FIRST_MS LAST_MS". The session is ended once the last
line came or the time ran out, also when the command goes quiet.
"""
import os
import signal
import subprocess
import sys
import threading
import time


def parse(argv):
    timeout, patterns, rest = float(argv[1]), [argv[2]], argv[3:]
    action = None
    if rest[:1] == ["--then"]:
        action, patterns, rest = rest[1], patterns + [rest[2]], rest[3:]
    split = rest.index("--")
    env = dict(os.environ)
    for pair in rest[:split]:
        name, _, value = pair.partition("=")
        env[name] = value
    return timeout, patterns, action, env, rest[split + 1:]


def end_session(child):
    try:
        os.killpg(child.pid, signal.SIGTERM)
    except ProcessLookupError:
        pass


def main(argv):
    timeout, patterns, action, env, command = parse(argv)
    start = time.monotonic()
    child = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                             start_new_session=True)
    watchdog = threading.Timer(timeout, end_session, (child,))
    watchdog.daemon = True
    watchdog.start()
    found = []
    try:
        for raw in child.stderr:
            now = (time.monotonic() - start) * 1000
            if patterns[len(found)] in raw.decode("utf-8", "replace"):
                found.append(now)
                if len(found) == len(patterns):
                    break
                subprocess.run(action, shell=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
            if now > timeout * 1000:
                break
    finally:
        watchdog.cancel()
        end_session(child)
        try:
            child.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(child.pid, signal.SIGKILL)
            child.wait()
    print(" ".join(f"{ms:.0f}" for ms in found) if len(found) == len(patterns) else "timeout")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
