#!/usr/bin/env python3
"""Writes the demo template's documents as the kiosk holds them after caching, for the paint benchmark.

  make-docs.py SEED OUT    SEED: a generated demo seed (demo/generate-media.sh); OUT: the built page.
Media files are copied to OUT/bench-media/ and named there; OUT/bench-docs.json holds the template
documents (template, trait groups, media with their addresses, snippets; no tools, so no tool window
is opened) and the facility's company name.
"""
import json
import os
import shutil
import sys

seed, out = sys.argv[1], sys.argv[2]
docs_dir = os.path.join(seed, "documents")


def read(collection, name):
    with open(os.path.join(docs_dir, collection, name + ".json")) as f:
        return {"id": name, **json.load(f)}


def read_all(collection):
    return [read(collection, n[:-5]) for n in sorted(os.listdir(os.path.join(docs_dir, collection))) if n.endswith(".json")]


with open(os.path.join(seed, "files.json")) as f:
    files = json.load(f)
os.makedirs(os.path.join(out, "bench-media"), exist_ok=True)
addresses = {}
for entry in files:
    parts = entry["path"].split("/")
    if len(parts) != 5 or parts[2] != "media":
        continue
    kind, media_id = parts[3], parts[4]
    name = f"{kind}-{media_id}{os.path.splitext(entry['source'])[1]}"
    shutil.copyfile(os.path.join(seed, entry["source"]), os.path.join(out, "bench-media", name))
    addresses[(kind, media_id)] = "/bench-media/" + name

media = []
for doc in read_all("Media"):
    folder = {"image": "images", "video": "videos", "pdf": "pdfs"}[doc["type"]]
    url = addresses[(folder, doc["id"])]
    entry = {**doc, "url": url, "downloadUrl": url}
    if doc["type"] == "video" and ("images", doc["id"]) in addresses:
        entry["coverUrl"] = entry["coverDownloadUrl"] = addresses[("images", doc["id"])]
    media.append(entry)

facility = read("facilities", "fac-lobby")
bench = {
    "templateDocs": {
        "template": read("templates", "tpl-main"),
        "traits": read_all("traits2"),
        "media": media,
        "content": read_all("content"),
        "tools": [],
        "consents": [],
    },
    "companyName": facility.get("companyName"),
}
with open(os.path.join(out, "bench-docs.json"), "w") as f:
    json.dump(bench, f)
