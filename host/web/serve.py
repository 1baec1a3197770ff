# SPDX-License-Identifier: MIT
"""Serves the page's site folder on 127.0.0.1 and prints its address, as a
static web host would: the precompressed .gz copy of a file to a browser that
takes gzip, and every file revalidated on each visit (no-cache with an ETag),
so a rebuilt page never meets an old .wasm in the browser's cache. A copy the
browser has already (its If-None-Match or If-Modified-Since) gets 304.

    python3 serve.py DIRECTORY [PORT]     (PORT 0: any free one)
"""
import datetime
import email.utils
import functools
import http.server
import os
import sys
import urllib.parse

TYPES = {".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css",
         ".wasm": "application/wasm", ".data": "application/octet-stream", ".png": "image/png"}


class Handler(http.server.SimpleHTTPRequestHandler):
    def send_head(self):
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        if path.endswith("/"):
            path += "index.html"
        relative = os.path.normpath(path.lstrip("/"))
        if relative.startswith("..") or os.path.isabs(relative):
            self.send_error(404)
            return None
        full = os.path.join(self.directory, relative)
        if not os.path.isfile(full):
            self.send_error(404)
            return None
        chosen, encoding = full, None
        if os.path.isfile(full + ".gz") and "gzip" in self.headers.get("Accept-Encoding", ""):
            chosen, encoding = full + ".gz", "gzip"
        status = os.stat(chosen)
        tag = f'"{status.st_size:x}-{status.st_mtime_ns:x}{"-gz" if encoding else ""}"'
        modified = email.utils.formatdate(status.st_mtime, usegmt=True)
        if self.unchanged(tag, status.st_mtime):
            self.send_response(304)
            self.send_header("ETag", tag)
            self.send_header("Last-Modified", modified)
            self.send_header("Cache-Control", "no-cache")
            self.send_header("Vary", "Accept-Encoding")
            self.end_headers()
            return None
        file = open(chosen, "rb")
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(os.path.splitext(full)[1], "application/octet-stream"))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(status.st_size))
        self.send_header("Last-Modified", modified)
        self.send_header("ETag", tag)
        self.send_header("Cache-Control", "no-cache")
        self.end_headers()
        return file

    def unchanged(self, tag, mtime):
        """Whether the browser's copy is this file, by either validator: the
        ETag when it sends one (which then decides alone), else the date."""
        matches = self.headers.get("If-None-Match")
        if matches is not None:
            return matches.strip() == "*" or tag in [word.strip() for word in matches.split(",")]
        since = self.headers.get("If-Modified-Since")
        if since is None:
            return False
        try:
            date = email.utils.parsedate_to_datetime(since)
        except (TypeError, ValueError):
            return False
        if date.tzinfo is None:
            date = date.replace(tzinfo=datetime.timezone.utc)
        # The header has whole seconds; the file's date is cut to them as sent.
        return date.timestamp() >= int(mtime)

    def log_message(self, format, *args):
        pass


def main():
    directory = sys.argv[1]
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8018
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(Handler, directory=directory))
    print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
