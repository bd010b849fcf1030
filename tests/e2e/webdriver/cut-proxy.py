#!/usr/bin/env python3
"""A loopback pass-through to localcloud that cuts one file's download off halfway, for media-cache.test.ts.

  cut-proxy.py PORT UPSTREAM_PORT STORE_PATH

Every request goes to 127.0.0.1:UPSTREAM_PORT and its answer streams back (server-sent events
included), except a download (alt=media) of STORE_PATH: its headers pass, then only half of its
bytes, then the connection closes. Prints "cut STORE_PATH" for each download it cut.
"""
import http.client
import sys
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

PORT, UPSTREAM, STORE_PATH = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
HOP = {"connection", "keep-alive", "transfer-encoding", "proxy-connection", "upgrade"}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def relay(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else None
        upstream = http.client.HTTPConnection("127.0.0.1", UPSTREAM, timeout=600)
        headers = {k: v for k, v in self.headers.items() if k.lower() not in HOP}
        upstream.request(self.command, self.path, body=body, headers=headers)
        answer = upstream.getresponse()
        url = urllib.parse.urlsplit(self.path)
        cut = "alt=media" in url.query and urllib.parse.unquote(url.path).endswith("/o/" + STORE_PATH)
        self.send_response(answer.status, answer.reason)
        for key, value in answer.getheaders():
            if key.lower() not in HOP:
                self.send_header(key, value)
        self.send_header("Connection", "close")
        self.end_headers()
        if cut:
            data = answer.read()
            self.wfile.write(data[: len(data) // 2])
            self.wfile.flush()
            print(f"cut {STORE_PATH}", flush=True)
        else:
            while True:
                chunk = answer.read1(65536)
                if not chunk:
                    break
                self.wfile.write(chunk)
                self.wfile.flush()
        self.close_connection = True
        upstream.close()

    do_GET = do_POST = do_PATCH = do_OPTIONS = do_PUT = do_DELETE = do_HEAD = relay


ThreadingHTTPServer.daemon_threads = True
ThreadingHTTPServer(("127.0.0.1", PORT), Handler).serve_forever()
