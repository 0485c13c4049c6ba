"""A time-stamp server for tests: answers RFC 3161 requests over HTTP on a free local port, with
replies that `openssl ts` signs as the configuration given says. Prints its port, then serves
until it is ended.

usage: timestamp-server.py OPENSSL_TS_CONFIG
"""
import http.server
import subprocess
import sys


class TimeStampHandler(http.server.BaseHTTPRequestHandler):
    config = None

    def do_POST(self):
        query = self.rfile.read(int(self.headers["Content-Length"]))
        stamp = subprocess.run(["openssl", "ts", "-reply", "-config", self.config, "-queryfile", "/dev/stdin",
                                "-out", "/dev/stdout"], input=query, capture_output=True)
        if stamp.returncode != 0:
            self.send_error(500, stamp.stderr.decode(errors="replace"))
            return
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(stamp.stdout)))
        self.end_headers()
        self.wfile.write(stamp.stdout)

    def log_message(self, *args):
        pass


def main(argv):
    if len(argv) != 2:
        print("usage: timestamp-server.py OPENSSL_TS_CONFIG", file=sys.stderr)
        return 2
    TimeStampHandler.config = argv[1]
    server = http.server.HTTPServer(("127.0.0.1", 0), TimeStampHandler)
    print(server.server_port, flush=True)
    server.serve_forever()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
