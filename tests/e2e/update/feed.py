#!/usr/bin/env python3
"""The update test's release feed: HTTPS on 127.0.0.1:PORT with a certificate of the test's own
authority, serving the files of FOLDER. While FOLDER/.fail exists every request is answered 500.
Each request is logged to standard output as "GET <path>".
    feed.py FOLDER PORT CERT KEY"""
import http.server
import os
import ssl
import sys

root, port, cert, key = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]


class Feed(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=root, **kwargs)

    def do_GET(self):
        print("GET", self.path, flush=True)
        if os.path.exists(os.path.join(root, ".fail")):
            self.send_error(500)
            return
        super().do_GET()

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Feed)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print("listening on", port, flush=True)
server.serve_forever()
