#!/usr/bin/env python3
"""Checks of the kiosk's media cache on disk, for media-cache.test.ts.

  check.py files SEED APPDATA          every seeded media file lies at its local path with the
                                       seeded bytes; prints one "path inode mtime_ns" line per file
  check.py cache SEED APPDATA          the configuration copy in the web view's local storage
                                       points every media file (and video cover) at its local file
  check.py same BEFORE AFTER [PATH]    two "files" listings are equal, except PATH, which must differ
"""
import glob
import json
import os
import sqlite3
import sys
import urllib.parse

EXTENSIONS = {"image/svg+xml": ".svg", "image/jpeg": ".jpg", "image/png": ".png", "video/mp4": ".mp4"}


def expected_files(seed):
    """Local path (relative to the app data folder) -> seeded source, for every media file."""
    with open(os.path.join(seed, "files.json")) as f:
        files = json.load(f)
    out = {}
    for entry in files:
        parts = entry["path"].split("/")
        if len(parts) == 5 and parts[0] == "Workspaces" and parts[2] == "media":
            local = "/".join(parts[2:]) + EXTENSIONS.get(entry["contentType"], "")
            out[local] = os.path.join(seed, entry["source"])
    return out


def check_files(seed, appdata):
    problems = []
    lines = []
    for local, source in sorted(expected_files(seed).items()):
        path = os.path.join(appdata, local)
        if not os.path.isfile(path):
            problems.append(f"missing {local}")
            continue
        with open(path, "rb") as a, open(source, "rb") as b:
            if a.read() != b.read():
                problems.append(f"{local} differs from the seeded {os.path.basename(source)}")
                continue
        st = os.stat(path)
        lines.append(f"{local} {st.st_ino} {st.st_mtime_ns}")
    if problems:
        print("; ".join(problems), file=sys.stderr)
        return 1
    print("\n".join(lines))
    return 0


def read_local_storage(appdata, key):
    """The value of a local-storage key of the kiosk's origin, from WebKit's database files.

    The web view keeps its storage beside the application-data folder ("<appData>-webview"), not in it.
    """
    web_data = os.path.normpath(appdata) + "-webview"
    for db in glob.glob(os.path.join(web_data, "**", "*localstorage*"), recursive=True):
        if db.endswith(("-wal", "-shm", "-journal")) or not os.path.isfile(db):
            continue
        try:
            con = sqlite3.connect(f"file:{db}?mode=ro", uri=True)
            rows = con.execute("SELECT value FROM ItemTable WHERE key = ?", (key,)).fetchall()
            con.close()
        except sqlite3.Error:
            continue
        for (value,) in rows:
            return value.decode("utf-16-le") if isinstance(value, bytes) else value
    return None


def local_path_of(url):
    """The absolute path a local-file URL (http://127.0.0.1:PORT/SECRET/PATH) names, else None."""
    parsed = urllib.parse.urlsplit(url or "")
    if parsed.scheme != "http" or parsed.hostname != "127.0.0.1":
        return None
    _, _, rest = parsed.path.lstrip("/").partition("/")
    return urllib.parse.unquote("/" + rest)


def check_cache(seed, appdata):
    text = read_local_storage(appdata, "veltrano-cache")
    if text is None:
        print("no veltrano-cache in the web view's local storage", file=sys.stderr)
        return 1
    cache = json.loads(text)
    media = (cache.get("templateDocs") or {}).get("media") or []
    wanted = {local: False for local in expected_files(seed)}
    problems = []
    for item in media:
        pairs = [("url", item.get("url"))]
        if item.get("type") == "video":
            pairs.append(("coverUrl", item.get("coverUrl")))
        for field, url in pairs:
            path = local_path_of(url)
            real = os.path.realpath(appdata) + "/"
            if not path or not os.path.realpath(path).startswith(real):
                problems.append(f"{item.get('id')}.{field} is no local-file URL: {url}")
                continue
            local = os.path.realpath(path)[len(real):]
            if local not in wanted:
                problems.append(f"{item.get('id')}.{field} names an unexpected file {local}")
            else:
                wanted[local] = True
    problems += [f"no media points at {local}" for local, seen in wanted.items() if not seen]
    if problems:
        print("; ".join(problems), file=sys.stderr)
        return 1
    print(f"{len(media)} media with local-file URLs")
    return 0


def check_same(before, after, changed=None):
    def load(name):
        with open(name) as f:
            return dict(line.split(" ", 1) for line in f.read().splitlines() if line)
    a, b = load(before), load(after)
    problems = []
    if set(a) != set(b):
        problems.append(f"file lists differ: {sorted(set(a) ^ set(b))}")
    for path in sorted(set(a) & set(b)):
        if path == changed and a[path] == b[path]:
            problems.append(f"{path} was not downloaded again")
        elif path != changed and a[path] != b[path]:
            problems.append(f"{path} was written again")
    if problems:
        print("; ".join(problems), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    mode, *args = sys.argv[1:]
    sys.exit({"files": check_files, "cache": check_cache, "same": check_same}[mode](*args))
