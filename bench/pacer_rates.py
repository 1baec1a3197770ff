#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""What the speed setting delivers: for each step of Ctrl+F11/Ctrl+F12 and at
max speed, the generations per second the program runs, in the window (under
a virtual X server, read from its title) and in the page (headless Chromium,
read through ostrel.generation()), against the setting.

    bench/pacer_rates.py [--hosts "window page"] [--seconds N] [--speeds "70 3500 max"]
                         [--build DIR] [--web-build DIR]

A setting above what the machine can run (its rate at max speed) cannot be
kept; the table marks those. Needs build/ and, for the page, build-web/. A
benchmark, not a test: it asserts nothing.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
STEPS = "1 2 5 10 18 35 70 140 350 700 1400 3500 7000 14000 35000 70000 max"
# Past the start-up (the library opens, the first image shows) before counting.
SETTLE_SECONDS = 2


def xdotool(*arguments):
    result = subprocess.run(["xdotool", *arguments], capture_output=True, text=True, timeout=5)
    return result.stdout.strip()


def title_generation():
    title = xdotool("search", "--name", "^Ostrel Life", "getwindowname").splitlines()
    if not title:
        return None
    for part in title[0].split(" - "):
        if part.startswith("generation "):
            return int(part[len("generation "):].replace(",", ""))
    return None


class VirtualDisplay:
    def __init__(self):
        self.number = 200 + os.getpid() % 700
        self.server = subprocess.Popen(["Xvfb", f":{self.number}", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.environ["DISPLAY"] = f":{self.number}"
        for _ in range(100):
            if os.path.exists(f"/tmp/.X11-unix/X{self.number}"):
                break
            time.sleep(0.05)

    def stop(self):
        self.server.terminate()
        self.server.wait()


def window_rate(build, speed, seconds):
    """Generations per second of the window at this setting, from the title:
    the count and the time of its first and last change over the stretch."""
    with tempfile.TemporaryDirectory(prefix="ostrel-pacer-") as directory:
        for name in ("OSTRL.DAT", "OSTRL.NDX"):
            shutil.copy(os.path.join(build, name), directory)
        program = os.path.join(directory, "ostrl115")
        os.symlink(os.path.join(build, "ostrl115"), program)
        window = subprocess.Popen([program, "--speed", speed], cwd=directory, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        try:
            subprocess.run(["xdotool", "search", "--sync", "--name", "^Ostrel Life"], capture_output=True, timeout=20)
            time.sleep(SETTLE_SECONDS)
            # Only the moments the count is seen to change count: the title
            # shown at the start may be up to half a second old.
            shown = title_generation()
            first = last = None
            until = time.perf_counter() + seconds
            while time.perf_counter() < until:
                count = title_generation()
                now = time.perf_counter()
                if count is not None and count != shown:
                    shown = count
                    last = (count, now)
                    first = first or last
                time.sleep(0.02)
            if first is None or last[1] <= first[1]:
                return None
            return (last[0] - first[0]) / (last[1] - first[1])
        finally:
            window.terminate()
            window.wait()


def page_rate(page, speed, seconds):
    """Generations per second of the page at this setting, from the program's
    count and the page's clock read together at both ends of the stretch."""
    page.open({"speed": speed})
    page.wait_for(lambda: page.js("return ostrel.status") == "running", "the program")
    time.sleep(SETTLE_SECONDS)
    read = "return [ostrel.generation(), performance.now()]"
    count0, ms0 = page.js(read)
    time.sleep(seconds)
    count1, ms1 = page.js(read)
    return (count1 - count0) * 1000 / (ms1 - ms0)


def table(name, rates):
    limit = rates.get("max")
    print(f"\n{name}:  setting -> delivered gen/s (share of the setting)")
    print("| setting | delivered | share   |")
    print("|--------:|----------:|--------:|")
    for speed, rate in rates.items():
        if rate is None:
            print(f"| {speed:>7} | {'-':>9} | {'-':>7} |")
        elif speed == "max":
            print(f"| {speed:>7} | {rate:>9,.0f} | {'':>7} |")
        else:
            share = f"{rate * 100 / int(speed):.1f} %"
            beyond = " (above the machine's limit)" if limit is not None and int(speed) > limit else ""
            print(f"| {int(speed):>7,} | {rate:>9,.0f} | {share:>7} |{beyond}")
    sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--hosts", default="window page")
    parser.add_argument("--seconds", type=float, default=8)
    parser.add_argument("--speeds", default=STEPS)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--web-build", default=os.path.join(ROOT, "build-web"))
    arguments = parser.parse_args()
    speeds = arguments.speeds.split()
    print(f"{os.cpu_count()} cores; {arguments.seconds:g} s a setting; {os.getloadavg()[0]:.1f} load")
    if "window" in arguments.hosts.split():
        display = VirtualDisplay()
        try:
            table("window", {speed: window_rate(os.path.abspath(arguments.build), speed, arguments.seconds)
                             for speed in speeds})
        finally:
            display.stop()
    if "page" in arguments.hosts.split():
        sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
        import page_driver
        page_driver.WEB_BUILD = os.path.abspath(arguments.web_build)
        server = page_driver.PageServer()
        try:
            page = page_driver.Page(server)
            try:
                table("page", {speed: page_rate(page, speed, arguments.seconds) for speed in speeds})
            finally:
                page.close()
        finally:
            server.stop()


if __name__ == "__main__":
    main()
