#!/usr/bin/env python3
"""A stand-in for the release server: HTTPS on 127.0.0.1, with certificate authorities made at
start-up by openssl, so that the tests reach it with verification on.

usage: forge_server.py FOLDER [--name NAME]

The server's certificate is for 127.0.0.1, and with --name for the host name NAME as well (WinHTTP
under Wine checks only names, so the Windows tests ask for localhost).

Writes into FOLDER:
  ca.pem        the authority that signed the server's certificate
  other-ca.pem  an authority that signed nothing this server presents
  port          the port, written once the server accepts connections
  proxy-port    the port of a CONNECT proxy in front of the server
  requests.log  one line per request: path, user agent and Accept header, tab-separated
  proxy.log     one line per tunnel the proxy opened: its CONNECT target
and serves the files of FOLDER/www. It ends when its parent process ends.

Paths:
  /files/NAME          NAME with its Content-Length
  /nolength/NAME       NAME without Content-Length; the end of the stream ends the body
  /chunked/NAME        NAME in chunked transfer coding
  /chunked-cut/NAME    the first half of NAME in chunks, then a clean close without the last chunk
  /chunked-cut-inside/NAME
                       one chunk of NAME's length holding its first half, then a clean close
  /short/NAME          announces NAME's length, sends one byte less and closes cleanly
  /broken/NAME         announces NAME's length, sends half and resets the connection
  /big/N               N bytes of a repeating pattern (bytes 0 to 250 over and over)
  /endless/NAME        NAME without Content-Length, then blanks as fast as the client takes them,
                       until it leaves (at most ENDLESS_SECONDS)
  /drip/NAME           announces NAME's length, then sends it one byte every DRIP_SECONDS
  /nolength-cut/NAME   the first half of NAME without Content-Length, then the connection ends
                       without TLS's closing message
  /keepalive/NAME      NAME with its Content-Length over HTTP/1.1, the connection kept open after it
  /late/NAME           NAME with its Content-Length, after LATE_SECONDS of silence
  /status/CODE         answers CODE
  /redirect/PATH       302 to https://HOST/PATH, HOST as the request's Host header names it
  /redirect-http/PATH  302 to http://HOST/PATH
  /slow-redirect/PATH  after SLOW_REDIRECT_SECONDS, 302 to itself, without end
"""
import http.server
import os
import socket
import ssl
import struct
import subprocess
import sys
import threading
import time

FOLDER = sys.argv[1]
NAME = sys.argv[3] if len(sys.argv) == 4 and sys.argv[2] == "--name" else None
LOG_LOCK = threading.Lock()
# The answers that never end still stop by themselves, whatever the client does.
ENDLESS_SECONDS = 60
DRIP_SECONDS = 0.25
LATE_SECONDS = 4
SLOW_REDIRECT_SECONDS = 0.5


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, capture_output=True)


def make_certificates():
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    for name in ("ca", "other-ca"):
        openssl("req", "-x509", *ec, "-keyout", f"{FOLDER}/{name}.key", "-out",
                f"{FOLDER}/{name}.pem", "-days", "2", "-subj", f"/CN=Test forge {name}",
                "-addext", "basicConstraints=critical,CA:TRUE",
                "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    openssl("req", *ec, "-keyout", f"{FOLDER}/server.key", "-out", f"{FOLDER}/server.csr",
            "-subj", "/CN=127.0.0.1")
    with open(f"{FOLDER}/server.ext", "w") as ext:
        names = "IP:127.0.0.1" + (f",DNS:{NAME}" if NAME else "")
        ext.write(f"subjectAltName={names}\nbasicConstraints=CA:FALSE\n"
                  "extendedKeyUsage=serverAuth\n")
    openssl("x509", "-req", "-in", f"{FOLDER}/server.csr", "-CA", f"{FOLDER}/ca.pem",
            "-CAkey", f"{FOLDER}/ca.key", "-CAcreateserial", "-days", "2",
            "-extfile", f"{FOLDER}/server.ext", "-out", f"{FOLDER}/server.pem")


def pattern(size):
    unit = bytes(range(251))
    return (unit * (size // len(unit) + 1))[:size]


class Handler(http.server.BaseHTTPRequestHandler):
    def setup(self):
        self.request.do_handshake()
        super().setup()

    def log_message(self, *args):
        pass

    def record(self):
        line = "\t".join([self.path, self.headers.get("User-Agent", ""),
                          self.headers.get("Accept", "")])
        with LOG_LOCK, open(f"{FOLDER}/requests.log", "a") as log:
            log.write(line + "\n")

    def read_www(self, name):
        try:
            with open(os.path.join(FOLDER, "www", name), "rb") as f:
                return f.read()
        except OSError:
            return None

    def head(self, code, length=None, extra=()):
        self.send_response(code)
        if length is not None:
            self.send_header("Content-Length", str(length))
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()

    def close_cleanly(self):
        # Ends TLS with its closing message, so that the client sees a proper end of stream.
        self.wfile.flush()
        # As web servers do, the closing message is sent and the connection closed without waiting
        # for the client's own: Wine's HTTP stack never sends one and would keep the body open.
        self.request.settimeout(0.5)
        try:
            self.request.unwrap()
        except (OSError, ValueError):
            pass
        self.close_connection = True

    def send_quietly(self, data):
        try:
            self.wfile.write(data)
            self.wfile.flush()
            return True
        except OSError:
            return False

    def send_until(self, deadline, first, filler):
        if self.send_quietly(first):
            while time.monotonic() < deadline and self.send_quietly(filler):
                pass
        self.close_connection = True

    def do_GET(self):
        self.record()
        kind, _, rest = self.path[1:].partition("/")
        # Redirects stay on the name that the client asked for, which its certificate check knows.
        host = self.headers.get("Host") or f"127.0.0.1:{self.server.server_address[1]}"
        if kind == "status":
            self.head(int(rest), 2)
            self.wfile.write(b"no")
            return
        if kind == "redirect":
            self.head(302, 0, [("Location", f"https://{host}/{rest}")])
            return
        if kind == "redirect-http":
            self.head(302, 0, [("Location", f"http://{host}/{rest}")])
            return
        if kind == "slow-redirect":
            # A loop of redirects, each a while in coming: only a limit on the whole ends it.
            time.sleep(SLOW_REDIRECT_SECONDS)
            self.head(302, 0, [("Location", f"https://{host}/slow-redirect/{rest}")])
            return
        if kind == "big":
            data = pattern(int(rest))
            self.head(200, len(data))
            self.wfile.write(data)
            return
        data = self.read_www(rest)
        if data is None:
            self.head(404, 0)
        elif kind == "files":
            self.head(200, len(data))
            self.wfile.write(data)
        elif kind == "nolength":
            self.head(200)
            self.wfile.write(data)
            self.close_cleanly()
        elif kind == "chunked":
            self.protocol_version = "HTTP/1.1"
            self.head(200, None, [("Transfer-Encoding", "chunked"), ("Connection", "close")])
            for start in range(0, len(data), 1000):
                piece = data[start:start + 1000]
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            self.wfile.write(b"0\r\n\r\n")
            self.close_cleanly()
        elif kind == "chunked-cut":
            # The last chunk never comes: the connection ends cleanly after the first pieces.
            self.protocol_version = "HTTP/1.1"
            self.head(200, None, [("Transfer-Encoding", "chunked"), ("Connection", "close")])
            half = data[:len(data) // 2]
            for start in range(0, len(half), 1000):
                piece = half[start:start + 1000]
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            self.close_cleanly()
        elif kind == "chunked-cut-inside":
            # A chunk announced whole and ended halfway.
            self.protocol_version = "HTTP/1.1"
            self.head(200, None, [("Transfer-Encoding", "chunked"), ("Connection", "close")])
            self.wfile.write(b"%x\r\n%s" % (len(data), data[:len(data) // 2]))
            self.close_cleanly()
        elif kind == "keepalive":
            # HTTP/1.1 with its length: the connection stays open for a next request.
            self.protocol_version = "HTTP/1.1"
            self.head(200, len(data))
            self.wfile.write(data)
        elif kind == "nolength-cut":
            # No length, and the connection ends without TLS's closing message: a cut, not an end.
            self.head(200)
            self.wfile.write(data[:len(data) // 2])
            self.wfile.flush()
            self.request.shutdown(socket.SHUT_RDWR)
            self.close_connection = True
        elif kind == "late":
            time.sleep(LATE_SECONDS)
            self.head(200, len(data))
            self.send_quietly(data)
        elif kind == "endless":
            self.head(200)
            self.send_until(time.monotonic() + ENDLESS_SECONDS, data, b" " * 65536)
        elif kind == "drip":
            self.head(200, len(data))
            self.wfile.flush()
            for i in range(len(data)):
                time.sleep(DRIP_SECONDS)
                if not self.send_quietly(data[i:i + 1]):
                    break
            self.close_connection = True
        elif kind == "short":
            self.head(200, len(data))
            self.wfile.write(data[:-1])
            self.close_cleanly()
        elif kind == "broken":
            self.head(200, len(data))
            self.wfile.write(data[:len(data) // 2])
            time.sleep(0.2)  # lets the client take the head before the reset arrives
            self.request.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.request.close()
            self.close_connection = True
        else:
            self.head(404, 0)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # refused handshakes and reset connections are part of the tests


def pipe(source, target):
    try:
        while data := source.recv(65536):
            target.sendall(data)
    except OSError:
        pass
    finally:
        for end in (source, target):
            try:
                end.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


def tunnel(client):
    # One CONNECT request, then the bytes flow both ways untouched (TLS stays end to end).
    head = b""
    while b"\r\n\r\n" not in head:
        data = client.recv(4096)
        if not data:
            client.close()
            return
        head += data
    target = head.split(b" ")[1].decode()
    with LOG_LOCK, open(f"{FOLDER}/proxy.log", "a") as log:
        log.write(target + "\n")
    host, port = target.rsplit(":", 1)
    upstream = socket.create_connection((host, int(port)))
    client.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
    threading.Thread(target=pipe, args=(upstream, client), daemon=True).start()
    pipe(client, upstream)


def serve_proxy(listener):
    while True:
        client, _ = listener.accept()
        threading.Thread(target=tunnel, args=(client,), daemon=True).start()


def watch_parent():
    parent = os.getppid()
    while os.getppid() == parent:
        time.sleep(0.2)
    os._exit(0)


def main():
    os.makedirs(os.path.join(FOLDER, "www"), exist_ok=True)
    make_certificates()
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(f"{FOLDER}/server.pem", f"{FOLDER}/server.key")
    server = Server(("127.0.0.1", 0), Handler)
    server.socket = context.wrap_socket(server.socket, server_side=True,
                                        do_handshake_on_connect=False)
    threading.Thread(target=watch_parent, daemon=True).start()
    proxy = socket.create_server(("127.0.0.1", 0))
    threading.Thread(target=serve_proxy, args=(proxy,), daemon=True).start()
    with open(f"{FOLDER}/proxy-port", "w") as f:
        f.write(str(proxy.getsockname()[1]))
    with open(f"{FOLDER}/port.tmp", "w") as f:
        f.write(str(server.server_address[1]))
    os.rename(f"{FOLDER}/port.tmp", f"{FOLDER}/port")
    server.serve_forever()


if __name__ == "__main__":
    main()
