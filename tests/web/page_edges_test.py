#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The web page at its edges, in headless Chromium: two tabs sharing one
library, files and links too large for it, the browser's own keys, the
controls by keyboard, the on-screen keys of touch devices, the figures in the
title, small windows, a program that stops unexpectedly, and the site folder
holding exactly what the page loads. Needs build-web/site/ (scripts/web) and
build/ (the library tool); scripts/test-web runs it."""
import base64
import os
import re
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

sys.path.insert(0, os.path.dirname(__file__))
from page_driver import MODE_GRAPHICS, MODE_TEXT, ROOT, SITE, PageTest, read  # noqa: E402

from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402

LIBRARY_TOOL = os.path.join(ROOT, "build", "ostrl115-lib")
# What a refusal of bad input may take at most, the page running on.
PROMPT_SECONDS = 5

def setUpModule():
    PageTest.start_server()


def tearDownModule():
    PageTest.stop_server()


class EdgeTest(PageTest):
    def start(self, page, query=None, fragment=""):
        self.start_interactive(page, query, fragment)

    def save(self, page, name):
        self.save_as_new_image(page, (name,))

    def picker_names(self, page):
        """The names the restore picker shows, then back to the field. The
        legend is drawn before the library is read; the label under the list
        comes after its names."""
        self.type_keys(page, "r")
        self.wait_for_text(page, "Ptn #  Length")
        text = page.screen_text()
        self.type_keys(page, Keys.ESCAPE)
        page.wait_for(lambda: page.video_mode() == MODE_GRAPHICS, "the field again")
        return text

    def running_on(self, page):
        """The program still takes keys: P pauses it, as the title says."""
        self.assertEqual(page.js("return ostrel.status"), "running")
        page.canvas().click()
        self.type_keys(page, "p")
        page.wait_for(lambda: "paused" in page.js("return document.title"), "the title to say paused")
        self.type_keys(page, "p")


class TwoTabs(EdgeTest):
    """Two tabs of one browser profile share its stored library."""

    def second_tab(self, page):
        first = page.driver.current_window_handle
        page.driver.switch_to.new_window("tab")
        return first, page.driver.current_window_handle

    def test_saves_in_either_tab_and_reloads_in_any_order_lose_nothing(self):
        page = self.new_page()
        self.start(page)
        one, two = self.second_tab(page)
        self.start(page)
        page.driver.switch_to.window(one)
        page.canvas().click()
        self.save(page, "TABONE")
        page.driver.refresh()
        self.start(page)
        page.driver.switch_to.window(two)
        page.canvas().click()
        self.save(page, "TABTWO")
        for handle in (one, two):
            with self.subTest(tab=handle):
                page.driver.switch_to.window(handle)
                page.driver.refresh()
                self.start(page)
                names = self.picker_names(page)
                self.assertIn("TABONE", names)
                self.assertIn("TABTWO", names)

    def test_an_upload_in_a_new_tab_survives_a_save_in_an_older_one(self):
        page = self.new_page()
        self.start(page)
        old, new = self.second_tab(page)
        self.start(page)
        with tempfile.TemporaryDirectory() as directory:
            for pattern in ("pulsar.rle", "glider-fleet.rle"):
                subprocess.run([LIBRARY_TOOL, "--dir", directory, "import", os.path.join(ROOT, "patterns", pattern)],
                               check=True, capture_output=True, timeout=60)
            uploaded = read(os.path.join(directory, "OSTRL.NDX"))
            page.driver.find_element("id", "upload").send_keys(
                os.path.join(directory, "OSTRL.DAT") + "\n" + os.path.join(directory, "OSTRL.NDX"))
            page.accept_question()
            page.wait_for(lambda: page.js("return typeof ostrel != 'undefined' && ostrel.status") == "running" and
                          page.file("/ostrel/OSTRL.NDX") == uploaded, "the page to start with the upload")
            self.assertIn("Library uploaded", " ".join(page.messages()), "the upload's result outlives the reload")
        upload_names = [name for name in re.findall(rb"[A-Za-z][A-Za-z -]+", uploaded[2:])]
        page.driver.switch_to.window(old)
        page.canvas().click()
        self.save(page, "OLDTAB")
        page.driver.switch_to.window(new)
        page.driver.refresh()
        self.start(page)
        index = page.file("/ostrel/OSTRL.NDX")
        self.assertIn(b"OLDTAB", index)
        for name in upload_names:
            self.assertIn(name, index)

    def test_a_tab_hears_of_the_other_tabs_change(self):
        page = self.new_page()
        self.start(page)
        one, two = self.second_tab(page)
        self.start(page)
        page.driver.switch_to.window(one)
        count = len(page.messages())
        page.driver.switch_to.window(two)
        page.canvas().click()
        self.save(page, "HEARD")
        page.driver.switch_to.window(one)
        self.assertIn("changed in another tab", page.message_after(count))
        self.assertIn("HEARD", self.picker_names(page))


class TooLarge(EdgeTest):
    """Input beyond what the library holds is refused before it is read."""

    def test_a_large_dropped_file_is_refused_and_the_program_runs_on(self):
        page = self.new_page()
        self.start(page)
        count = len(page.messages())
        started = time.monotonic()
        page.js("""
            const transfer = new DataTransfer();
            transfer.items.add(new File([new Uint8Array(6 * 1024 * 1024).fill(111)], 'huge.cells'));
            transfer.items.add(new File(['#N Small\\nx = 2, y = 1, rule = B3/S23\\n2o!\\n'], 'small.rle'));
            document.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
        """)
        message = page.message_after(count)
        self.assertLess(time.monotonic() - started, PROMPT_SECONDS)
        self.assertIn("huge.cells: 6.0 MiB is larger than any pattern", message)
        self.assertIn('Imported "Small"', message)
        self.running_on(page)

    def test_a_drop_of_several_files_ends_with_the_tools_summary(self):
        page = self.new_page()
        self.start(page)
        count = len(page.messages())
        page.js("""
            const transfer = new DataTransfer();
            transfer.items.add(new File(['#N First\\nx = 3, y = 1, rule = B3/S23\\n3o!\\n'], 'first.rle'));
            transfer.items.add(new File(['x = 3, y = 1, rule = B3/S23\\n3q!\\n'], 'broken.rle'));
            transfer.items.add(new File(['!Name: Second\\nOO\\nOO\\n'], 'second.cells'));
            document.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
        """)
        lines = page.message_after(count).split("\n")
        self.assertTrue(lines[0].startswith('Imported "First"'), lines)
        self.assertTrue(lines[1].startswith("broken.rle:"), lines)
        self.assertTrue(lines[2].startswith('Imported "Second"'), lines)
        self.assertTrue(lines[3].startswith("2 imported, 0 refused as too large"), lines)

    def test_a_large_upload_is_refused_before_it_is_read(self):
        page = self.new_page()
        self.start(page)
        before = page.file("/ostrel/OSTRL.DAT"), page.file("/ostrel/OSTRL.NDX")
        with tempfile.TemporaryDirectory() as directory:
            with open(os.path.join(directory, "OSTRL.NDX"), "wb") as file:
                file.write(b"\x01\x00" + b"\x00" * (6 * 1024 * 1024))
            with open(os.path.join(directory, "OSTRL.DAT"), "wb") as file:
                file.write(b"\x00\x10" * 100)
            count = len(page.messages())
            page.driver.find_element("id", "upload").send_keys(
                os.path.join(directory, "OSTRL.DAT") + "\n" + os.path.join(directory, "OSTRL.NDX"))
            message = page.message_after(count)
        self.assertIn("Upload not taken, the library is unchanged: OSTRL.NDX is 6.0 MiB", message)
        self.assertFalse(page.question_open(), "nothing to ask about")
        self.assertEqual((page.file("/ostrel/OSTRL.DAT"), page.file("/ostrel/OSTRL.NDX")), before)
        self.running_on(page)

    def test_a_link_that_inflates_beyond_any_field_is_refused_at_once(self):
        # 1.4 GB of zeros in a link of 1.8 MB.
        packer = zlib.compressobj(9)
        chunk = b"\x00" * (1024 * 1024)
        packed = b"".join(packer.compress(chunk) for _ in range(1400)) + packer.flush()
        fragment = "#field=" + base64.urlsafe_b64encode(packed).decode().rstrip("=")
        page = self.new_page()
        page.open({"script": ""}, fragment)
        self.assertEqual(page.wait_until_ended(), 3)
        # The run reads the link first: its time is the link's.
        self.assertLess(page.js("return (ostrel.endedAt - ostrel.startedAt) / 1000"), PROMPT_SECONDS)
        self.assertIn("could not be read", page.messages()[0])

    def test_a_link_within_the_size_inflating_too_far_is_refused(self):
        packed = zlib.compress(b"\x00\x10" * 20000, 9)
        fragment = "#field=" + base64.urlsafe_b64encode(packed).decode().rstrip("=")
        page = self.new_page()
        page.open({"script": ""}, fragment)
        self.assertEqual(page.wait_until_ended(), 3)
        self.assertIn("could not be read", page.messages()[0])


class Keyboard(EdgeTest):
    def test_the_browsers_own_keys_stay_the_browsers(self):
        page = self.new_page()
        self.start(page)
        page.js("""
            window.keyLog = [];
            document.addEventListener('keydown', event => keyLog.push([event.code, event.defaultPrevented]));
        """)
        for modifier, key in [(None, Keys.F6), (None, Keys.F12), (Keys.CONTROL, "l"), (Keys.CONTROL, "0"),
                              (Keys.CONTROL, "-")]:
            page.canvas().click()
            if modifier:
                ActionChains(page.driver).key_down(modifier).send_keys(key).key_up(modifier).perform()
            else:
                self.type_keys(page, key)
        prevented = [code for code, kept in page.js("return keyLog") if kept]
        self.assertEqual(prevented, [])
        self.assertEqual(page.js("return ostrel.typedKeystrokes()"), [], "none of them reaches the program")

    def test_tab_leaves_the_screen_and_reaches_every_control(self):
        page = self.new_page()
        self.start(page)
        reached = []
        for _ in range(30):
            ActionChains(page.driver).send_keys(Keys.TAB).perform()
            reached.append(page.js("return document.activeElement.id"))
        self.assertNotEqual(reached[0], "screen")
        for control in ("slower", "faster", "fullscreen", "screenshot", "share", "download-dat", "download-ndx",
                        "upload-button"):
            self.assertIn(control, reached)
        self.assertEqual(page.js("return ostrel.typedKeystrokes()"), [])

    def test_the_keys_go_back_to_the_screen_after_a_button(self):
        page = self.new_page()
        self.start(page)
        for control in ("slower", "faster", "screenshot", "download-dat", "download-ndx"):
            with self.subTest(control):
                page.driver.find_element("id", control).click()
                self.assertEqual(page.js("return document.activeElement.id"), "screen")


class Figures(EdgeTest):
    def test_the_title_and_status_line_carry_the_generation_rate_speed_and_paused(self):
        page = self.new_page()
        self.start(page)
        running = re.compile(r"^Ostrel Life - generation [\d,]+ - [\d,]+ gen/s - 70 passes/s$")
        page.wait_for(lambda: running.match(page.js("return document.title")), "the running title")
        ActionChains(page.driver).key_down(Keys.CONTROL).send_keys(Keys.F12).key_up(Keys.CONTROL).perform()
        page.wait_for(lambda: not page.js("return document.title").endswith(" - 70 passes/s"),
                      "the new speed in the title")
        self.type_keys(page, "p")
        page.wait_for(lambda: " - paused - " in page.js("return document.title"), "paused in the title")
        title = page.js("return document.title")
        self.assertEqual(page.js("return document.getElementById('figures').textContent"),
                         title[len("Ostrel Life - "):])


# Counts, from now on, what changes on the page: changes to its document
# (text, elements, attributes, the title) and pictures put on its canvas,
# with the height in rows of each put (putHeights).
WATCH_CHANGES = """
    window.pageChanges = {document: 0, frames: 0};
    window.putHeights = [];
    new MutationObserver(records => { pageChanges.document += records.length; })
        .observe(document, {subtree: true, childList: true, characterData: true, attributes: true});
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (image, x, y, ...dirty) {
        pageChanges.frames += 1;
        putHeights.push(dirty.length ? dirty[3] : image.height);
        return put.call(this, image, x, y, ...dirty);
    };
"""


class Idle(EdgeTest):
    def changes_over(self, page, seconds):
        page.js("pageChanges.document = 0; pageChanges.frames = 0;")
        time.sleep(seconds)
        return page.js("return pageChanges")

    def test_a_paused_page_changes_nothing_on_the_page(self):
        page = self.new_page()
        self.start(page)
        page.js(WATCH_CHANGES)
        running = self.changes_over(page, 1.5)
        self.assertGreater(running["document"], 0, "the figures change while the field runs")
        self.assertGreater(running["frames"], 0, "the field is drawn while it runs")
        self.type_keys(page, "p")
        page.wait_for(lambda: " - paused - " in page.js("return document.title"), "paused in the title")
        time.sleep(1)  # the figures' last change after the pause
        self.assertEqual(self.changes_over(page, 2), {"document": 0, "frames": 0})


    def test_a_hidden_tab_draws_nothing_and_shows_the_screen_as_it_is_when_shown(self):
        page = self.new_page()
        self.start(page)
        page.js(WATCH_CHANGES)
        page.js("""
            window.hiddenTab = {seen: false, frames: 0, drawnBefore: 0};
            document.addEventListener('visibilitychange', () => {
                if (!document.hidden) return;
                hiddenTab.seen = true;
                hiddenTab.drawnBefore = pageChanges.frames;
            });
            const show = ostrelPage.showFrame;
            ostrelPage.showFrame = (...rest) => {
                if (document.hidden) hiddenTab.frames += 1;
                return show(...rest);
            };
            // The field changes while the tab is hidden, then stops: only a
            // drawing when the tab is shown again can bring the canvas up to date.
            setTimeout(() => document.querySelector('#touch-keys button[data-key="p"]').click(), 500);
        """)
        first = page.driver.current_window_handle
        page.driver.switch_to.new_window("tab")
        time.sleep(2.5)
        page.driver.close()
        page.driver.switch_to.window(first)
        self.assertEqual(page.js("return [hiddenTab.seen, hiddenTab.frames]"), [True, 0])
        page.wait_for(lambda: page.js("return pageChanges.frames > hiddenTab.drawnBefore"), "the screen drawn again")
        self.assertIn(" - paused - ", page.js("return document.title"))

    def test_a_blinking_cursor_redraws_only_its_line_and_the_canvas_stays_whole(self):
        page = self.new_page()
        self.start(page)
        page.js(WATCH_CHANGES)
        page.js("""
            // The whole frame as the program last sent it, to hold the canvas against.
            const show = ostrelPage.showFrame;
            ostrelPage.showFrame = (rgba, ...rest) => {
                window.lastFrame = rgba.slice();
                return show(rgba, ...rest);
            };
        """)
        self.type_keys(page, "h")
        page.wait_for(lambda: page.video_mode() == MODE_TEXT, "the help screen")
        time.sleep(0.5)
        page.js("putHeights.length = 0")
        time.sleep(1)
        heights = page.js("return putHeights")
        self.assertGreater(len(heights), 3, "the cursor blinks")
        self.assertLessEqual(max(heights), 16, "one line of text")
        canvas_whole = """
            const canvas = document.getElementById('screen');
            const shown = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
            return shown.length == lastFrame.length && shown.every((value, i) => value == lastFrame[i]);
        """
        self.assertTrue(page.js(canvas_whole))
        self.type_keys(page, Keys.ESCAPE)
        page.wait_for(lambda: page.video_mode() == MODE_GRAPHICS, "the field again")
        self.type_keys(page, "p")
        page.wait_for(lambda: " - paused - " in page.js("return document.title"), "paused in the title")
        time.sleep(0.3)
        self.assertTrue(page.js(canvas_whole))

class SmallScreens(EdgeTest):
    def test_the_text_screens_are_never_drawn_smaller_than_they_read(self):
        page = self.new_page(width=800, height=600)
        self.start(page)
        self.type_keys(page, "h")
        page.wait_for(lambda: page.video_mode() == MODE_TEXT, "the help screen")
        width, height = page.js("const c = document.getElementById('screen'); return [c.clientWidth, c.clientHeight]")
        self.assertGreaterEqual(width, 640)
        self.assertEqual(width * 3, height * 4)

    def test_touch_devices_get_the_programs_keys_on_screen(self):
        page = self.new_page(width=900, height=700)
        page.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        self.start(page)
        self.assertTrue(page.js("return getComputedStyle(document.getElementById('touch-keys')).display != 'none'"))
        for key in ("p", "W", "ArrowUp", "Escape"):
            page.js(f"document.querySelector('#touch-keys button[data-key=\"{key}\"]').click()")
        # P, W with Shift, Up, Esc: as the keyboard gives them; Esc ends the program.
        self.assertEqual(page.wait_until_ended(), 0)
        self.assertEqual([hex(k) for k in page.js("return ostrel.typedKeystrokes()")],
                         [hex(k) for k in (0x1970, 0x1157, 0x48E0, 0x011B)])

    def test_a_finger_drawn_across_the_screen_moves_the_edit_cursor(self):
        page = self.new_page(width=900, height=700)
        page.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        self.start(page)
        page.js("document.querySelector('#touch-keys button[data-key=\"e\"]').click()")
        time.sleep(0.5)
        before = page.frame_buffer()
        box = page.js("const r = document.getElementById('screen').getBoundingClientRect(); return [r.x, r.y, r.width];")
        x, y = box[0] + box[2] / 2, box[1] + box[2] * 3 / 8
        touch = lambda kind, points: page.driver.execute_cdp_cmd(
            "Input.dispatchTouchEvent", {"type": kind, "touchPoints": [{"x": px, "y": py} for px, py in points]})
        touch("touchStart", [(x, y)])
        for step in range(1, 21):
            touch("touchMove", [(x + step * 6, y + step * 3)])
        touch("touchEnd", [])
        page.wait_for(lambda: page.frame_buffer() != before, "the cursor to move")
        self.assertEqual(page.js("return ostrel.typedKeystrokes()"), [0x1265], "only E was a key")

    def test_a_name_typed_on_a_touch_device_is_saved(self):
        page = self.new_page(width=900, height=700)
        page.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        self.start(page)
        press = "document.querySelector('#touch-keys button[data-key=\"{}\"]').click()"
        page.js(press.format("s"))
        self.wait_for_text(page, "<F2>-New file")
        page.js(press.format("F2"))
        self.wait_for_text(page, "Name of new image:")
        page.js("document.getElementById('typed-name').value = 'By touch'; document.getElementById('type-name').click()")
        page.wait_for(lambda: page.video_mode() == MODE_GRAPHICS, "the field again")
        self.assertIn(b"By touch\0", page.file("/ostrel/OSTRL.NDX"))


class Faults(EdgeTest):
    def test_a_program_that_stops_unexpectedly_says_so_and_offers_to_start_again(self):
        page = self.new_page()
        self.start(page)
        page.js("setTimeout(() => abort('a test of the page'), 0)")
        page.wait_for(lambda: page.js("return ostrel.status") == "ended", "the program to end")
        self.assertIn("stopped unexpectedly", page.messages()[-1])
        self.assertTrue(page.js("return !document.getElementById('restart').hidden"))
        page.driver.find_element("id", "restart-button").click()
        page.wait_for(lambda: page.js("return typeof ostrel != 'undefined' && ostrel.status") == "running",
                      "the program to start again")

    def test_without_webassembly_the_page_says_what_it_needs(self):
        page = self.new_page()
        page.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": "delete window.WebAssembly;"})
        page.open()
        self.assertIn("cannot run WebAssembly", page.messages()[0])
        self.assertTrue(page.js("return document.getElementById('loading').hidden"))


class Site(EdgeTest):
    def test_the_site_folder_holds_exactly_what_the_page_loads_and_it_is_sent_compressed(self):
        # The page, and the embed of the screen alone that other pages frame.
        page = self.new_page()
        loaded = []
        for address in ["", "embed.html"]:
            page.driver.get("about:blank")
            page.driver.get(page.server.address + address)
            page.wait_for(lambda: page.js("return typeof ostrel != 'undefined' && ostrel.status == 'running'"),
                          "the program to start")
            loaded += page.js("""
                return [location.pathname].concat(performance.getEntriesByType('resource').map(entry => entry.name))
                    .concat([document.querySelector('link[rel=icon]').href]);
            """)
        paths = {re.sub(r"^https?://[^/]+", "", address).split("?")[0] for address in loaded}
        paths = {"/index.html" if path == "/" else path for path in paths}
        served = {"/" + name for name in os.listdir(SITE) if not name.endswith(".gz")}
        self.assertEqual(paths, served)
        encodings = page.js("""
            return performance.getEntriesByType('resource').filter(entry => entry.name.endsWith('.wasm'))
                .map(entry => [entry.encodedBodySize, entry.decodedBodySize]);
        """)
        self.assertTrue(encodings and encodings[0][0] < encodings[0][1], encodings)


if __name__ == "__main__":
    unittest.main(verbosity=2)
