#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The page on the screens it is opened on, in headless Chromium: laptop
sizes with the whole page in view, full screen, a phone held either way with
touch alone; the end of the program said where it is seen; the server's
answers to a browser that has the files already; which key combinations the
page takes from the browser; pasted patterns and the field taken away as RLE.
Needs build-web/site/ (scripts/web) and build/ (the library tool);
scripts/test-web runs it."""
import gzip
import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from page_driver import MODE_GRAPHICS, ROOT, SITE, PageTest  # noqa: E402

from selenium.webdriver.common.keys import Keys  # noqa: E402

LIBRARY_TOOL = os.path.join(ROOT, "build", "ostrl115-lib")


def setUpModule():
    PageTest.start_server()


def tearDownModule():
    PageTest.stop_server()


# Where things are, in CSS pixels of the viewport.
BOXES = """
    const box = element => { const r = element.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; };
    const screen = document.getElementById('screen');
    return {viewport: [innerWidth, innerHeight],
            page: [document.documentElement.scrollWidth, document.documentElement.scrollHeight],
            screen: box(screen), rendering: getComputedStyle(screen).imageRendering,
            message: box(document.getElementById('message')), controls: box(document.getElementById('controls')),
            figures: box(document.getElementById('figures'))};
"""


class FitTest(PageTest):
    def sized_page(self, width, height, touch=False, scale=1):
        """A page whose viewport is width x height CSS pixels; with touch, a phone's."""
        page = self.new_page()
        page.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": scale, "mobile": touch})
        if touch:
            page.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        return page

    def start(self, page, query=None):
        page.open(query)
        page.wait_for(lambda: page.js("return ostrel.status") == "running", "the program to start")
        page.wait_for(lambda: page.video_mode() == MODE_GRAPHICS, "the program's field")

    def boxes(self, page):
        return page.js(BOXES)

    def assertFourByThree(self, box):
        width, height = box[2], box[3]
        self.assertAlmostEqual(width * 3, height * 4, delta=4, msg=f"{width} x {height}")

    def assertInView(self, box, viewport, what):
        left, top, width, height = box
        self.assertGreaterEqual(left, -0.5, what)
        self.assertGreaterEqual(top, -0.5, what)
        self.assertLessEqual(left + width, viewport[0] + 0.5, what)
        self.assertLessEqual(top + height, viewport[1] + 0.5, what)


class Desktop(FitTest):
    SIZES = [(1024, 768), (1280, 800), (1366, 768), (1920, 1080)]

    def test_the_whole_page_shows_with_the_screen_at_a_whole_multiple_of_4_by_3(self):
        for width, height in self.SIZES:
            with self.subTest(size=f"{width}x{height}"):
                page = self.sized_page(width, height)
                self.start(page)
                boxes = self.boxes(page)
                self.assertEqual(boxes["viewport"], [width, height])
                self.assertLessEqual(boxes["page"][1], height, "no scrolling down")
                self.assertLessEqual(boxes["page"][0], width, "no scrolling across")
                for part in ("screen", "figures", "controls", "message"):
                    self.assertInView(boxes[part], boxes["viewport"], part)
                self.assertFourByThree(boxes["screen"])
                screen_width = boxes["screen"][2]
                self.assertEqual(screen_width % 320, 0, "a whole multiple of 320 x 240")
                self.assertGreaterEqual(screen_width, 640)
                # The next multiple would not fit in what the rest of the page leaves the screen.
                space = page.js("const area = document.getElementById('screen-area');"
                                "return [area.clientWidth, area.clientHeight]")
                self.assertTrue(screen_width + 320 > space[0] or (screen_width + 320) * 3 / 4 > space[1], space)
                self.assertGreaterEqual(space[1], boxes["screen"][3])
                self.assertEqual(boxes["rendering"], "pixelated")
                page.close()

    # What a laptop's browser leaves of its screen under its tabs and toolbar.
    LOW_VIEWPORTS = [(1024, 620), (1280, 657), (1366, 657)]

    def test_a_viewport_lower_than_the_page_scrolls_and_nothing_lies_over_anything(self):
        for width, height in self.LOW_VIEWPORTS:
            with self.subTest(size=f"{width}x{height}"):
                page = self.sized_page(width, height)
                self.start(page)
                # Ended, the page has a message under the screen and the figures line says so.
                page.canvas().click()
                self.type_keys(page, Keys.ESCAPE)
                page.wait_until_ended()
                boxes = self.boxes(page)
                self.assertGreater(boxes["message"][3], 0)
                self.assertGreaterEqual(boxes["screen"][2], 640)
                order = ("screen", "message", "figures", "controls")
                for upper, lower in zip(order, order[1:]):
                    upper_bottom = boxes[upper][1] + boxes[upper][3]
                    self.assertLessEqual(upper_bottom, boxes[lower][1] + 0.5, f"{upper} over {lower}: {boxes}")
                controls_bottom = boxes["controls"][1] + boxes["controls"][3]
                self.assertGreaterEqual(boxes["page"][1], controls_bottom, "the buttons are scrolled to")
                page.close()

    def test_full_screen_keeps_4_by_3_with_bars_and_locks_the_keyboard(self):
        page = self.sized_page(1280, 800)
        self.start(page)
        # Headless Chromium locks no real keyboard: the page's asking is what can be seen.
        page.js("""
            window.keyboardLocks = [];
            navigator.keyboard.lock = codes => { keyboardLocks.push(codes); return Promise.resolve(); };
            navigator.keyboard.unlock = () => { keyboardLocks.push('unlocked'); };
        """)
        page.driver.find_element("id", "fullscreen").click()
        page.wait_for(lambda: page.js("return document.fullscreenElement !== null"), "full screen")
        # Bars at the sides: the height is nearly the screen's.
        page.wait_for(lambda: page.js("return document.getElementById('screen').clientHeight > innerHeight * 0.85"),
                      "the screen to fill the full screen's height")
        boxes = self.boxes(page)
        self.assertFourByThree(boxes["screen"])
        self.assertInView(boxes["screen"], boxes["viewport"], "screen")
        self.assertTrue(page.js("return document.fullscreenElement.contains(document.getElementById('screen'))"))
        page.wait_for(lambda: page.js("return keyboardLocks.length") == 1, "the keyboard lock")
        self.assertIn("Escape", page.js("return keyboardLocks[0]"))
        page.js("document.exitFullscreen()")
        page.wait_for(lambda: page.js("return document.fullscreenElement === null"), "the page again")
        page.wait_for(lambda: page.js("return keyboardLocks.length") == 2, "the keyboard unlocked")


class Phone(FitTest):
    def key_boxes(self, page):
        return page.js("""
            return Array.from(document.querySelectorAll('#touch-keys button')).map(key => {
                const r = key.getBoundingClientRect();
                return [key.textContent, r.width, r.height, r.left, r.top];
            });
        """)

    def test_held_upright_the_screen_fits_the_width_and_every_key_is_a_finger_wide(self):
        page = self.sized_page(390, 844, touch=True, scale=3)
        self.start(page)
        boxes = self.boxes(page)
        self.assertLessEqual(boxes["page"][0], 390, "no scrolling across")
        self.assertAlmostEqual(boxes["screen"][2], 390, delta=1)
        self.assertAlmostEqual(boxes["screen"][0], 0, delta=1)
        self.assertFourByThree(boxes["screen"])
        keys = self.key_boxes(page)
        self.assertTrue(keys)
        for name, width, height, left, top in keys:
            self.assertGreaterEqual(min(width, height), 44, name)
            self.assertLessEqual(left + width, 390.5, name)
        self.assertFalse(page.driver.find_element("css selector", ".hint").is_displayed(), "no keyboard hint")
        self.assertTrue(page.driver.find_element("css selector", ".touch-hint").is_displayed())

    def test_held_sideways_the_screen_fits_the_height(self):
        page = self.sized_page(844, 390, touch=True, scale=3)
        self.start(page)
        boxes = self.boxes(page)
        self.assertFourByThree(boxes["screen"])
        self.assertInView(boxes["screen"], boxes["viewport"], "screen")
        self.assertAlmostEqual(boxes["screen"][3], 390, delta=1)
        for name, width, height, left, top in self.key_boxes(page):
            self.assertGreaterEqual(min(width, height), 44, name)

    def test_every_key_of_the_programs_modes_has_a_touch_key(self):
        page = self.sized_page(390, 844, touch=True, scale=3)
        self.start(page)
        page.js("document.querySelector('#touch-keys button[data-key=\"e\"]').click()")
        for label in ("Alt+G", "Ctrl+G", "Esc"):
            page.js("Array.from(document.querySelectorAll('#touch-keys button')).find(key => key.textContent == "
                    "arguments[0]).click()", label)
        # In edit mode: the two left gliders; Esc there is no key of edit mode's, so the program runs on.
        page.wait_for(lambda: len(page.js("return ostrel.typedKeystrokes()")) == 4, "the keys")
        self.assertEqual([hex(k) for k in page.js("return ostrel.typedKeystrokes()")],
                         [hex(k) for k in (0x1265, 0x2200, 0x2207, 0x011B)])

    def test_full_screen_holds_the_touch_keys(self):
        page = self.sized_page(844, 390, touch=True, scale=3)
        self.start(page)
        page.driver.find_element("id", "fullscreen").click()
        page.wait_for(lambda: page.js("return document.fullscreenElement !== null"), "full screen")
        boxes = self.boxes(page)
        self.assertFourByThree(boxes["screen"])
        self.assertInView(boxes["screen"], boxes["viewport"], "screen")
        self.assertTrue(page.js("return document.fullscreenElement.contains(document.getElementById('touch-keys'))"))
        for name, width, height, left, top in self.key_boxes(page):
            self.assertGreaterEqual(min(width, height), 44, name)
            self.assertInView([left, top, width, height], boxes["viewport"], name)


class EndAndStart(FitTest):
    def test_the_ended_program_says_so_in_the_title_and_over_the_screen(self):
        page = self.sized_page(1280, 800)
        self.start(page)
        page.canvas().click()
        self.type_keys(page, Keys.ESCAPE)
        page.wait_until_ended()
        self.assertEqual(page.js("return document.title"), "Ostrel Life - ended")
        self.assertEqual(page.js("return document.getElementById('figures').textContent"), "The program has ended.")
        restart = page.driver.find_element("id", "restart-button")
        self.assertTrue(restart.is_displayed())
        boxes = self.boxes(page)
        button = page.js("const r = arguments[0].getBoundingClientRect(); return [r.left, r.top, r.width, r.height]",
                         restart)
        self.assertInView(button, boxes["viewport"], "Start again")
        restart.click()
        page.wait_for(lambda: page.js("return typeof ostrel != 'undefined' && ostrel.status") == "running",
                      "the program to start again")

    def test_loading_shows_the_bytes_received_of_the_whole_while_the_buttons_wait(self):
        page = self.sized_page(1280, 800)
        page.driver.execute_cdp_cmd("Network.enable", {})
        page.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": False, "latency": 20, "downloadThroughput": 100 * 1024, "uploadThroughput": 100 * 1024})
        page.driver.get(page.server.address + "?manual")
        whole = round((os.path.getsize(os.path.join(SITE, "index.wasm")) +
                       os.path.getsize(os.path.join(SITE, "index.data"))) / 1024)
        line = re.compile(r"^Loading the program: ([\d,]+) KB of ([\d,]+) KB")

        def loading():
            shown = page.js("""
                const loading = document.getElementById('loading');
                return loading.hidden ? null : [loading.textContent.trim(),
                                                document.getElementById('screenshot').disabled];
            """)
            found = shown and line.match(shown[0])
            return found and int(found[2].replace(",", "")) == whole and [found, shown[1]]

        found, waiting = page.wait_for(loading, "the bytes received of the whole while loading")
        self.assertLessEqual(int(found[1].replace(",", "")), whole)
        self.assertTrue(waiting, "the buttons wait for the program")
        page.wait_for(lambda: page.js("return typeof ostrel != 'undefined' && ostrel.status") == "ready",
                      "the program to load")

    def test_the_buttons_wait_for_the_program(self):
        page = self.sized_page(1280, 800)
        page.open({"manual": ""})
        self.assertTrue(page.js("return document.getElementById('screenshot').disabled"))
        page.js("ostrel.run({})")
        page.wait_for(lambda: not page.js("return document.getElementById('screenshot').disabled"), "the buttons")

    def test_without_javascript_nothing_says_it_is_loading(self):
        page = self.sized_page(1280, 800)
        page.driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": True})
        page.driver.get(page.server.address)
        self.assertFalse(page.driver.find_element("id", "loading").is_displayed())
        notice = page.driver.find_element("css selector", "noscript .over-screen")
        self.assertTrue(notice.is_displayed())
        self.assertIn("turn JavaScript on", notice.text)


class Revalidation(FitTest):
    def test_both_validators_get_304_and_a_changed_file_is_sent(self):
        page = self.sized_page(1024, 768)
        page.open({"manual": ""})
        for name in ("index.wasm", "index.html"):
            with self.subTest(name):
                answers = page.js("""
                    const name = arguments[0];
                    const first = await fetch(name, {cache: 'no-store'});
                    const tag = first.headers.get('ETag'), date = first.headers.get('Last-Modified');
                    const again = headers => fetch(name, {cache: 'no-store', headers}).then(answer => answer.status);
                    return [first.status, tag !== null, date !== null,
                            await again({'If-None-Match': tag}), await again({'If-Modified-Since': date}),
                            await again({'If-None-Match': '"other"'}),
                            await again({'If-Modified-Since': 'Sat, 01 Jan 2000 00:00:00 GMT'})];
                """, name)
                self.assertEqual(answers, [200, True, True, 304, 304, 200, 200])


# Key combinations with the screen focused: (what, code, key, modifiers, the
# program's). The program's reach it and are kept from the browser; every
# other stays the browser's and reaches nothing.
COMBINATIONS = [
    ("Ctrl+D bookmark", "KeyD", "d", "c", False),
    ("Ctrl+P print", "KeyP", "p", "c", False),
    ("Ctrl+S save page", "KeyS", "s", "c", False),
    ("Ctrl+U source", "KeyU", "u", "c", False),
    ("Ctrl+H history", "KeyH", "h", "c", False),
    ("Ctrl+J downloads", "KeyJ", "j", "c", False),
    ("Ctrl+T new tab", "KeyT", "t", "c", False),
    ("Ctrl+W close tab", "KeyW", "w", "c", False),
    ("Ctrl+N new window", "KeyN", "n", "c", False),
    ("Ctrl+F find", "KeyF", "f", "c", False),
    ("Ctrl+PgDn next tab", "PageDown", "PageDown", "c", False),
    ("Ctrl+1 first tab", "Digit1", "1", "c", False),
    ("Alt+D address bar", "KeyD", "d", "a", False),
    ("Alt+F menu", "KeyF", "f", "a", False),
    ("Alt+Home home page", "Home", "Home", "a", False),
    ("Alt+Left back", "ArrowLeft", "ArrowLeft", "a", False),
    ("Ctrl+Shift+T reopen tab", "KeyT", "T", "cs", False),
    ("F3 find next", "F3", "F3", "", False),
    ("Ctrl+G glider up left", "KeyG", "g", "c", True),
    ("Alt+G glider down left", "KeyG", "g", "a", True),
    ("Ctrl+F11 slower", "F11", "F11", "c", True),
    ("Ctrl+F5 screenshot", "F5", "F5", "c", True),
    ("Alt+Enter full screen", "Enter", "Enter", "a", True),
    ("P pause", "KeyP", "p", "", True),
    ("Shift+W whiten", "KeyW", "W", "s", True),
    ("F1 help", "F1", "F1", "", True),
    ("Home zoom box", "Home", "Home", "", True),
]


class BrowserShortcuts(FitTest):
    def test_only_the_programs_combinations_are_taken_from_the_browser(self):
        page = self.sized_page(1280, 800)
        self.start(page)
        # Full screen and screenshots are the page's own acts, not keystrokes.
        page.js("""
            window.hostActs = 0;
            Element.prototype.requestFullscreen = () => { hostActs += 1; return Promise.resolve(); };
            HTMLCanvasElement.prototype.toBlob = () => { hostActs += 1; };
        """)
        results = page.js("""
            const canvas = document.getElementById('screen');
            return arguments[0].map(([what, code, key, held]) => {
                const before = ostrel.typedKeystrokes().length + hostActs + document.getElementById('speed').textContent;
                const init = {code, key, bubbles: true, cancelable: true, shiftKey: held.includes('s'),
                              ctrlKey: held.includes('c'), altKey: held.includes('a')};
                const down = new KeyboardEvent('keydown', init);
                canvas.dispatchEvent(down);
                canvas.dispatchEvent(new KeyboardEvent('keyup', init));
                const after = ostrel.typedKeystrokes().length + hostActs + document.getElementById('speed').textContent;
                return [what, down.defaultPrevented, before !== after];
            });
        """, [list(case[:4]) for case in COMBINATIONS])
        expected = [[what, programs, programs] for what, _, _, _, programs in COMBINATIONS]
        self.assertEqual(results, expected)


RLE_TEXT = "#N Pasted blinker\nx = 3, y = 1, rule = B3/S23\n3o!\n"
PLAINTEXT = "!Name: Pasted block\nOO\nOO\n"


class PasteAndTakeAway(FitTest):
    def clipboard_page(self):
        page = self.sized_page(1280, 800)
        page.driver.execute_cdp_cmd("Browser.grantPermissions", {
            "origin": page.server.address.rstrip("/"), "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
        return page

    def paste(self, page, text):
        """Text put on the clipboard, then Ctrl+V pressed on the screen."""
        page.js("return navigator.clipboard.writeText(arguments[0])", text)
        page.canvas().click()
        self.type_with(page, Keys.CONTROL, "v")

    def test_pasted_rle_and_plaintext_are_imported_as_a_drop_is(self):
        page = self.clipboard_page()
        self.start(page)
        for text, name, cells in [(RLE_TEXT, "Pasted blinke", 3), (PLAINTEXT, "Pasted block", 4)]:
            with self.subTest(name):
                count = len(page.messages())
                self.paste(page, text)
                message = page.message_after(count)
                self.assertIn(f'Imported "{name}": {cells} live cells', message)
                self.assertIn(name.encode() + b"\0", page.file("/ostrel/OSTRL.NDX"))
        count = len(page.messages())
        self.paste(page, "x = 3, y = 1, rule = B3/S23\n3q!\n")
        self.assertIn("unexpected character", page.message_after(count))

    def test_add_patterns_imports_the_chosen_files_as_a_drop_does(self):
        page = self.sized_page(390, 844, touch=True, scale=3)
        self.start(page)
        with tempfile.TemporaryDirectory() as directory:
            chosen = []
            for name, text in [("blinker.rle", RLE_TEXT), ("block.cells.gz", gzip.compress(PLAINTEXT.encode()))]:
                chosen.append(os.path.join(directory, name))
                with open(chosen[-1], "wb") as file:
                    file.write(text if isinstance(text, bytes) else text.encode())
            count = len(page.messages())
            page.driver.find_element("id", "add-patterns").send_keys("\n".join(chosen))
            lines = page.message_after(count).split("\n")
        self.assertTrue(lines[0].startswith('Imported "Pasted blinke"'), lines)
        self.assertTrue(lines[1].startswith('Imported "Pasted block"'), lines)
        self.assertTrue(lines[2].startswith("2 imported"), lines)

    def test_the_paste_button_reads_the_clipboard(self):
        page = self.clipboard_page()
        self.start(page)
        page.js("return navigator.clipboard.writeText(arguments[0])", RLE_TEXT)
        count = len(page.messages())
        page.driver.find_element("id", "paste").click()
        self.assertIn('Imported "Pasted blinke"', page.message_after(count))

    def test_a_dropped_gz_file_is_read_through_the_browsers_gzip(self):
        page = self.sized_page(1280, 800)
        self.start(page)
        packed = list(gzip.compress(RLE_TEXT.encode()))
        count = len(page.messages())
        page.js("""
            const transfer = new DataTransfer();
            transfer.items.add(new File([new Uint8Array(arguments[0])], 'blinker.rle.gz'));
            document.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
        """, packed)
        self.assertIn('Imported "Pasted blinke"', page.message_after(count))
        count = len(page.messages())
        page.js("""
            const transfer = new DataTransfer();
            transfer.items.add(new File([new Uint8Array(arguments[0])], 'broken.rle.gz'));
            document.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
        """, list(gzip.compress(b"x = 3, y = 1, rule = B3/S23\n3q!\n")))
        self.assertTrue(page.message_after(count).startswith("broken.rle.gz:2:"), page.messages()[-1])
        # A bomb: 64 MiB of zeros in a small file is refused by the limit, the program running on.
        bomb = list(gzip.compress(b"\0" * (64 * 1024 * 1024)))
        count = len(page.messages())
        page.js("""
            const transfer = new DataTransfer();
            transfer.items.add(new File([new Uint8Array(arguments[0])], 'bomb.cells.gz'));
            document.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
        """, bomb)
        self.assertIn("bomb.cells.gz: more than 1.0 MiB unpacked", page.message_after(count))
        self.assertEqual(page.js("return ostrel.status"), "running")

    def test_the_rle_download_is_the_tools_export_of_the_field(self):
        page = self.sized_page(1280, 800)
        self.start(page)
        page.canvas().click()
        self.type_keys(page, "p")
        page.wait_for(lambda: " - paused - " in page.js("return document.title"), "paused")
        self.save_as_new_image(page, ("Taken",))
        page.driver.find_element("id", "download-rle").click()
        downloaded = page.downloaded("ostrl115-field.rle")
        with tempfile.TemporaryDirectory() as directory:
            for name in ("OSTRL.DAT", "OSTRL.NDX"):
                with open(os.path.join(directory, name), "wb") as file:
                    file.write(page.file("/ostrel/" + name))
            exported = subprocess.run([LIBRARY_TOOL, "--dir", directory, "export", "Taken"], check=True,
                                      capture_output=True, timeout=60).stdout
        # The field on the screen has no name of the library's.
        self.assertEqual(downloaded, exported.replace(b"#N Taken\n", b""))
        self.assertIn(b"o", downloaded.split(b"\n", 2)[2])


if __name__ == "__main__":
    unittest.main(verbosity=2)
