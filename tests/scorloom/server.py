#!/usr/bin/env python3
"""A scripted HTTPS server on 127.0.0.1 for the leaderboard client tests.

It answers requests from a queue of replies read from a JSON file and writes one JSON line per request
(method, path, headers, body) to standard output, after a first line "PORT <n>". It ends by itself after
--lifetime seconds; the tests stop it earlier by its pid.

A reply is an object with "status", optional "headers" (an object), and "body" (text) or "body_hex"
(raw bytes). {"hang": true} reads the request and never answers. --silent accepts connections and never
speaks TLS at all.
"""
import argparse
import http.server
import json
import socket
import ssl
import sys
import threading
import time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--script", required=True)
    parser.add_argument("--lifetime", type=float, default=60.0)
    parser.add_argument("--silent", action="store_true")
    args = parser.parse_args()

    # Ends the whole process after the lifetime, whatever the threads are doing.
    timer = threading.Timer(args.lifetime, lambda: __import__("os")._exit(0))
    timer.daemon = True
    timer.start()

    with open(args.script, encoding="utf-8") as f:
        replies = json.load(f)
    lock = threading.Lock()
    out_lock = threading.Lock()

    def emit(line):
        with out_lock:
            sys.stdout.write(line + "\n")
            sys.stdout.flush()

    if args.silent:
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.bind(("127.0.0.1", 0))
        listener.listen(16)
        emit("PORT %d" % listener.getsockname()[1])
        held = []
        while True:
            connection, _ = listener.accept()
            held.append(connection)

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *_):
            pass

        def handle_any(self):
            length = int(self.headers.get("Content-Length", "0") or "0")
            body = self.rfile.read(length) if length > 0 else b""
            emit(json.dumps({
                "method": self.command,
                "path": self.path,
                "headers": [[name, value] for name, value in self.headers.items()],
                "body": body.decode("utf-8", "replace"),
            }))
            with lock:
                reply = replies.pop(0) if replies else {"status": 599, "body": "no scripted reply"}
            if reply.get("hang"):
                while True:
                    time.sleep(1)
            if "body_hex" in reply:
                payload = bytes.fromhex(reply["body_hex"])
            else:
                payload = reply.get("body", "").encode("utf-8")
            self.send_response(reply["status"])
            for name, value in reply.get("headers", {}).items():
                self.send_header(name, value)
            self.send_header("Content-Length", str(len(payload)))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(payload)
            self.wfile.flush()
            self.close_connection = True

        do_GET = do_POST = do_PATCH = do_PUT = do_DELETE = handle_any

    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)

    class Server(http.server.ThreadingHTTPServer):
        daemon_threads = True

        def get_request(self):
            connection, address = self.socket.accept()
            # The handshake happens in the handler's thread, so a client that refuses the certificate
            # cannot stall the listener.
            return context.wrap_socket(connection, server_side=True, do_handshake_on_connect=False), address

        def handle_error(self, request, client_address):
            pass

    server = Server(("127.0.0.1", 0), Handler)
    emit("PORT %d" % server.server_address[1])
    server.serve_forever()


if __name__ == "__main__":
    main()
