#!/usr/bin/env python3
"""A loopback stand-in for the usage-analytics service: accepts event batches as the analytics
browser library posts them and writes one JSON line per event (name and properties) to a file.

  collector.py PORT OUT_FILE
"""
import json
import sys
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

port, out_path = int(sys.argv[1]), sys.argv[2]


class Handler(BaseHTTPRequestHandler):
    def _cors(self):
        self.send_header("Access-Control-Allow-Origin", "*")
        self.send_header("Access-Control-Allow-Headers", "*")
        self.send_header("Access-Control-Allow-Methods", "POST, OPTIONS")

    def do_OPTIONS(self):
        self.send_response(204)
        self._cors()
        self.end_headers()

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length)
        events = []
        try:
            events = json.loads(body or b"{}").get("events", [])
        except ValueError:
            pass
        with open(out_path, "a") as out:
            for event in events:
                out.write(json.dumps({"name": event.get("event_type"), "properties": event.get("event_properties", {})}) + "\n")
        answer = json.dumps({"code": 200, "events_ingested": len(events), "payload_size_bytes": length, "server_upload_time": 0}).encode()
        self.send_response(200)
        self._cors()
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(answer)))
        self.end_headers()
        self.wfile.write(answer)

    def log_message(self, *args):
        pass


ThreadingHTTPServer(("127.0.0.1", port), Handler).serve_forever()
