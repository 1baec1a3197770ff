#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""What the web page costs to leave open, in headless Chromium: the CPU time
of the renderer that runs the program (and of all the browser's processes
together), over a measured stretch, running at the default speed, paused
(P), on a text screen (the help page) and in a hidden tab. With --window,
the window (bench/window-cost, software renderer) is measured in the same
state just before the page, so that whatever else the machine does weighs
on both alike. Both start on the same field, the first image of the page's
starter library, and each is measured with what it needs to draw: the
window with its X server, the page's renderer with the browser's GPU
process (which composites the canvas); the page is given as a multiple of
the window. Needs build-web/ (scripts/web), and build/ for --window.
A benchmark: it asserts nothing.

    bench/page_cost.py [--seconds N] [--window]
"""
import argparse
import os
import subprocess
import sys
import time

BENCH = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(BENCH, "..", "tests", "web"))
from page_driver import WEB_BUILD, Page, PageServer  # noqa: E402
from web_speed import cpu_ticks, descendants, is_renderer, TICKS_PER_SECOND  # noqa: E402

from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402

# The page's states, and the window's case for the same state where it has one.
STATES = (("running", "70:running"), ("paused", "70:paused"), ("help screen", "70:help"), ("hidden tab", None))
# A state's first seconds are left out: hiding a tab sets off a burst of
# the browser's own work (collecting, compacting) that is no cost of staying.
SETTLE_SECONDS = 3
# The library the page starts with, which the window is given too.
STARTER = os.path.join(WEB_BUILD, "data", "starter")


def is_gpu_process(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as file:
            return b"--type=gpu-process" in file.read()
    except OSError:
        return False


def shares(page, seconds):
    """The renderer's (with the GPU process's) and all the browser's processes' CPU over the
    stretch, each in cores."""
    processes = descendants(page.driver.service.process.pid)
    renderers = [pid for pid in processes if is_renderer(pid)]
    before = {pid: cpu_ticks(pid) for pid in processes}
    started = time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - started
    used = {pid: cpu_ticks(pid) - ticks for pid, ticks in before.items()}
    renderer = max(used[pid] for pid in renderers) + sum(used[pid] for pid in processes if is_gpu_process(pid))
    return renderer / TICKS_PER_SECOND / elapsed, sum(used.values()) / TICKS_PER_SECOND / elapsed


def measure_page(server, state, seconds):
    page = Page(server)
    try:
        page.open()
        page.wait_for(lambda: page.js("return ostrel.status") == "running", "the program")
        page.wait_for(lambda: page.js("return ostrel.videoMode()") == 0x13, "the field")
        time.sleep(2)  # past start-up
        canvas = page.canvas()
        if state == "paused":
            ActionChains(page.driver).send_keys_to_element(canvas, "p").perform()
        elif state == "help screen":
            ActionChains(page.driver).send_keys_to_element(canvas, "h").perform()
        elif state == "hidden tab":
            page.driver.switch_to.new_window("tab")
        time.sleep(SETTLE_SECONDS)
        return shares(page, seconds)
    finally:
        page.close()


def measure_window(case, seconds):
    """The window's and its X server's CPU share in one case of bench/window-cost, in cores."""
    table = subprocess.run([os.path.join(BENCH, "window-cost"), "--seconds", str(seconds), "--renderers", "software",
                            "--library", STARTER, "--cases", case], check=True, capture_output=True,
                           text=True).stdout
    row = [line for line in table.splitlines() if line.startswith("| software")][-1]
    window, server = (float(row.split("|")[column].strip().rstrip("%").strip()) / 100 for column in (4, 5))
    return window + server


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--window", action="store_true", help="the window beside the page, state by state")
    arguments = parser.parse_args()
    print(f"{os.cpu_count()} cores; {arguments.seconds:g} s a state; load {os.getloadavg()[0]:.1f}")
    if arguments.window:
        print("| state       | window + X | page renderer + GPU | page, all processes | page / window |")
        print("|-------------|------------|---------------------|---------------------|---------------|")
    else:
        print("| state       | page renderer + GPU | page, all processes |")
        print("|-------------|---------------------|---------------------|")
    server = PageServer()
    try:
        for state, window_case in STATES:
            window = measure_window(window_case, arguments.seconds) if arguments.window and window_case else None
            renderer, everything = measure_page(server, state, arguments.seconds)
            row = f"| {state:11s} |"
            if arguments.window:
                row += f" {window:9.1%} |" if window is not None else "         - |"
            row += f" {renderer:18.1%} | {everything:18.1%} |"
            if arguments.window:
                row += f" {renderer / window:12.1f}x |" if window else "             - |"
            print(row, flush=True)
    finally:
        server.stop()


if __name__ == "__main__":
    main()
