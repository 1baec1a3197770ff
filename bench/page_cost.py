#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""What the web page costs to leave open, in headless Chromium: the CPU time
of the renderer that runs the program, over a measured stretch, running at
the default speed, paused (P), on a text screen (the help page) and in a
hidden tab. bench/page-cost prints it beside the window's cost in the same
run. Needs build-web/site/ (scripts/web). A benchmark: it asserts nothing.

    bench/page_cost.py [--seconds N]
"""
import argparse
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "web"))
from page_driver import Page, PageServer  # noqa: E402
from web_speed import cpu_ticks, descendants, is_renderer, TICKS_PER_SECOND  # noqa: E402

from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402


def renderer_share(page, seconds):
    processes = [pid for pid in descendants(page.driver.service.process.pid) if is_renderer(pid)]
    before = {pid: cpu_ticks(pid) for pid in processes}
    time.sleep(seconds)
    return max(cpu_ticks(pid) - ticks for pid, ticks in before.items()) / TICKS_PER_SECOND / seconds


def measure(server, state, seconds):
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
        time.sleep(1)
        return renderer_share(page, seconds)
    finally:
        page.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=float, default=10)
    arguments = parser.parse_args()
    server = PageServer()
    try:
        for state in ("running", "paused", "help screen", "hidden tab"):
            share = measure(server, state, arguments.seconds)
            print(f"page, {state}: renderer {share:.1%} of a core")
    finally:
        server.stop()


if __name__ == "__main__":
    main()
