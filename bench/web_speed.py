#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The web page's speed against the native headless host, in one run:

1. Passes per second at max speed on the same field (the 160 x 100 soup of
   the starter library), in headless Chromium and in build/ostrl115-headless:
   each runs the same script with a short and a long wait, and the rate is
   the difference in passes over the difference in time, so that start-up
   costs drop out. Best of three for each. --passes N sets the long wait
   (30000 by default, about 50 ms of the page's time; 300000 is steadier).
2. The CPU the page uses at the default speed (70 passes a second), over
   10 seconds: the renderer process that runs the program, and all of the
   browser's processes together.

Needs build/ and build-web/ (scripts/test-web builds both). A benchmark,
not a test: it asserts nothing.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "web"))
from page_driver import ROOT, Page, PageServer  # noqa: E402

SOUP = "Soup 160x100"
SHORT, LONG = 2000, 30000
TICKS_PER_SECOND = os.sysconf("SC_CLK_TCK")


def picker_index(name):
    """Where the picker shows `name`: the library tool lists the starter library (the page's
    own, built from the same patterns) in the picker's order."""
    listing = subprocess.run([os.path.join(ROOT, "build", "ostrl115-lib"), "--dir", os.path.join(ROOT, "build"),
                              "list"], check=True, capture_output=True, text=True).stdout
    for line in listing.splitlines():
        match = re.match(r"\s*(\d+)  (.+?)\s{2,}", line)
        if match and match.group(2) == name:
            return int(match.group(1))
    raise SystemExit(f"web_speed: no image {name!r} in the starter library")


def script(passes):
    # Right moves one name on (Down moves a whole row of the picker), so the
    # index of the image is the number of presses.
    return "key R\n" + "key Right\n" * picker_index(SOUP) + f"key Return\nwait {passes}\n"


def native_seconds(passes):
    build = os.path.join(ROOT, "build")
    with tempfile.TemporaryDirectory() as directory:
        program = os.path.join(directory, "ostrl115-headless")
        os.symlink(os.path.join(build, "ostrl115-headless"), program)
        for name in ("OSTRL.DAT", "OSTRL.NDX"):
            with open(os.path.join(build, name), "rb") as source, open(os.path.join(directory, name), "wb") as copy:
                copy.write(source.read())
        with open(os.path.join(directory, "s.txt"), "w") as file:
            file.write(script(passes))
        start = time.perf_counter()
        subprocess.run([program, "--script", "s.txt", "--time", "1000"], cwd=directory, capture_output=True,
                       timeout=300)
        return time.perf_counter() - start


def page_seconds(page, passes):
    page.open({"script": script(passes), "time": "1000"})
    page.wait_until_ended()
    return page.js("return (ostrel.endedAt - ostrel.startedAt) / 1000")


def rate(seconds_of, passes):
    best = 0.0
    for _ in range(3):
        short, long = seconds_of(SHORT), seconds_of(passes)
        best = max(best, (passes - SHORT) / (long - short))
    return best


def descendants(root):
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as file:
                    parent = int(file.read().rsplit(")", 1)[1].split()[1])
                children.setdefault(parent, []).append(int(entry))
            except OSError:
                pass
    found, stack = [], [root]
    while stack:
        for child in children.get(stack.pop(), []):
            found.append(child)
            stack.append(child)
    return found


def cpu_ticks(pid):
    try:
        with open(f"/proc/{pid}/stat") as file:
            fields = file.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])
    except OSError:
        return 0


def is_renderer(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as file:
            return b"--type=renderer" in file.read()
    except OSError:
        return False


def default_speed_cpu(server):
    page = Page(server)
    try:
        page.open()
        page.wait_for(lambda: page.js("return ostrel.status") == "running", "the program")
        time.sleep(2)  # past start-up
        processes = descendants(page.driver.service.process.pid)
        before = {pid: cpu_ticks(pid) for pid in processes}
        time.sleep(10)
        used = {pid: cpu_ticks(pid) - ticks for pid, ticks in before.items()}
        renderer = max((used[pid] for pid in processes if is_renderer(pid)), default=0)
        return renderer / TICKS_PER_SECOND / 10, sum(used.values()) / TICKS_PER_SECOND / 10
    finally:
        page.close()


def main():
    parser = argparse.ArgumentParser(description="The page's speed against the native headless host.")
    # The default long run lasts about 50 ms in the page; a longer one
    # gives a steadier rate.
    parser.add_argument("--passes", type=int, default=LONG, help=f"passes of the long run (default {LONG})")
    passes = parser.parse_args().passes
    if passes <= SHORT:
        parser.error(f"--passes must be more than {SHORT}")
    server = PageServer()
    try:
        page = Page(server)
        try:
            web = rate(lambda count: page_seconds(page, count), passes)
        finally:
            page.close()
        native = rate(native_seconds, passes)
        print(f"max speed, soup 160x100: page {web:,.0f} passes/s, native headless {native:,.0f} passes/s,"
              f" page/native {web / native:.2f}")
        renderer, everything = default_speed_cpu(server)
        print(f"default speed (70 passes/s), acorn: renderer {renderer:.1%} of a core,"
              f" all browser processes {everything:.1%}")
    finally:
        server.stop()


if __name__ == "__main__":
    main()
