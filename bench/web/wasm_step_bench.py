#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""build-web/wasm_step_bench (the web build's step, timed) in headless
Chromium, whose V8 is the page's: Node's older V8 ranks variants of the
kernels differently, so a change is judged here. Prints what the
benchmark prints.

    bench/web/wasm_step_bench.py [REPETITIONS [GENERATIONS [PATTERN]]]

(defaults 5, 20000, soup-160; the other pattern built in is r-pentomino).
Needs build-web/ (scripts/web). A benchmark, not a test: it asserts nothing.
"""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "web"))
import page_driver  # noqa: E402

PAGE = """<!doctype html><html><body><script>
window.lines = []; window.done = false;
var Module = {arguments: %s, print: line => lines.push(line), printErr: line => lines.push(line),
              onExit: () => { window.done = true; }};
</script><script src="wasm_step_bench.js"></script></body></html>
"""


def main():
    arguments = (sys.argv[1:] + ["5", "20000", "soup-160"][len(sys.argv) - 1:])[:3]
    folder = tempfile.mkdtemp(prefix="wasm-step-bench-")
    try:
        for name in ("wasm_step_bench.js", "wasm_step_bench.wasm"):
            shutil.copy(os.path.join(page_driver.WEB_BUILD, name), folder)
        with open(os.path.join(folder, "index.html"), "w") as file:
            file.write(PAGE % repr(arguments).replace("'", '"'))
        page_driver.SITE = folder
        server = page_driver.PageServer()
        try:
            page = page_driver.Page(server)
            try:
                page.driver.get(server.address + "/index.html")
                page.wait_for(lambda: page.js("return window.done"), "the benchmark to end")
                print("\n".join(page.js("return window.lines")))
            finally:
                page.close()
        finally:
            server.stop()
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
