#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The page's Contact sheet button in headless Chromium: the library tool's
sheet of the library the page keeps, pixel for pixel the native tool's.
Needs build-web/site/ (scripts/web) and build/; scripts/test-web runs it."""
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from page_driver import ROOT, PageTest  # noqa: E402

BUILD = os.path.join(ROOT, "build")
LIBRARY_TOOL = os.path.join(BUILD, "ostrl115-lib")


def setUpModule():
    PageTest.start_server()


def tearDownModule():
    PageTest.stop_server()


class ContactSheet(PageTest):
    def test_the_button_downloads_the_tools_sheet_of_the_pages_library(self):
        page = self.new_page()
        self.start_interactive(page)
        page.driver.find_element("id", "contact-sheet").click()
        sheet = page.downloaded("ostrl115-sheet.png")
        self.assertEqual(page.messages()[-1], "24 images on a sheet of 1056 x 544 pixels, downloaded as ostrl115-sheet.png")
        with tempfile.TemporaryDirectory(prefix="ostrel-sheet-") as directory:
            downloaded = os.path.join(directory, "page.png")
            with open(downloaded, "wb") as file:
                file.write(sheet)
            native = os.path.join(directory, "native.png")
            subprocess.run([LIBRARY_TOOL, "--dir", BUILD, "sheet", "-o", native], check=True, capture_output=True,
                           timeout=60)
            # ImageMagick counts the pixels that differ.
            compared = subprocess.run(["compare", "-metric", "AE", downloaded, native, "null:"], capture_output=True,
                                      text=True, timeout=60)
            self.assertEqual(compared.stderr.strip(), "0", compared.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
