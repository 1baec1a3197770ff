#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The web page in a real browser (headless Chromium through chromium-driver):
the same screens as the headless host, keys typed into the page, the library
in the browser's storage, uploads, downloads, dropped pattern files, and
fields shared as links. Needs build-web/ (scripts/web) and build/ (the
headless host and the library tool); scripts/test-web runs it."""
import os
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from page_driver import MODE_GRAPHICS, MODE_TEXT, ROOT, PageTest, read  # noqa: E402

from selenium.webdriver.common.keys import Keys  # noqa: E402

BUILD = os.path.join(ROOT, "build")
HEADLESS = os.path.join(BUILD, "ostrl115-headless")
LIBRARY_TOOL = os.path.join(BUILD, "ostrl115-lib")
# The same run on both hosts: the calendar time (so the random seed), the
# tick count and a virtual clock.
RUN_OPTIONS = {"time": "1000000", "ticks": "0", "clock": "1"}

def setUpModule():
    PageTest.start_server()


def tearDownModule():
    PageTest.stop_server()


def headless_run(script, program=()):
    """The headless host on a private copy of the starter library: its exit
    status, frame buffer, text memory and library files."""
    with tempfile.TemporaryDirectory(prefix="ostrel-headless-") as directory:
        program_path = os.path.join(directory, "ostrl115-headless")
        os.symlink(HEADLESS, program_path)
        for name in ("OSTRL.DAT", "OSTRL.NDX"):
            with open(os.path.join(directory, name), "wb") as file:
                file.write(read(os.path.join(BUILD, name)))
        with open(os.path.join(directory, "script.txt"), "w") as file:
            file.write(script)
        command = [program_path, "--script", "script.txt", "--dump-screen", "vga.bin",
                   "--dump-text-memory", "text.bin"]
        for option, value in RUN_OPTIONS.items():
            command += ["--" + option, value]
        result = subprocess.run(command + ["--", *program], cwd=directory, capture_output=True, timeout=60)
        return (result.returncode, read(os.path.join(directory, "vga.bin")), read(os.path.join(directory, "text.bin")),
                read(os.path.join(directory, "OSTRL.DAT")), read(os.path.join(directory, "OSTRL.NDX")))


class SameScreensAsTheHeadlessHost(PageTest):
    CASES = [
        ("start-up", "", ()),
        ("pause and steps", "key P\nkey N\nkey N\nkey N\nwait 5\nkey n\n", ()),
        ("help and status", "wait 3\nkey H\nkey S\nwait 2\n", ()),
        ("edit mode with shapes",
         "key E\nkey G\nkey Right\nkey Right\nkey B\nkey Alt+G\nkey Ctrl+G\nmouse 40 -25\nkey Space\n"
         "key g\nkey Return\nwait 4\n", ()),
        ("zoom", "key Z\nkey +\nkey Right\nkey Down\nkey \\\nwait 3\nkey C\nwait 2\n", ()),
        ("save and restore", "wait 7\nkey S\nkey F2\nline WEB SAVE\nkey R\nkey Down\nkey Return\nwait 3\n", ()),
        ("random square", "wait 10\n", ("/R", "0", "3", "60")),
    ]

    def test_frame_buffer_text_memory_and_library_are_the_headless_hosts(self):
        page = self.new_page()
        for name, script, program in self.CASES:
            with self.subTest(name):
                status, vga, text, data, index = headless_run(script, program)
                self.assertEqual(status, 3, "the headless run must end with its script")
                page.open({"script": script, **RUN_OPTIONS, "program": " ".join(program)})
                self.assertEqual(page.wait_until_ended(), 3, page.messages())
                self.assertEqual(page.frame_buffer(), vga)
                self.assertEqual(page.text_memory(), text)
                self.assertEqual(page.file("/ostrel/OSTRL.DAT"), data)
                self.assertEqual(page.file("/ostrel/OSTRL.NDX"), index)

    def test_the_page_starts_from_the_same_starter_library(self):
        page = self.new_page()
        page.open({"manual": ""})
        for name in ("OSTRL.DAT", "OSTRL.NDX"):
            self.assertEqual(page.file("/starter/" + name), read(os.path.join(BUILD, name)))


class Version(PageTest):
    def test_the_footer_shows_the_version_of_the_other_hosts(self):
        headless = subprocess.run([HEADLESS, "--version"], capture_output=True, text=True, timeout=60)
        version = headless.stdout.split()[1]
        page = self.new_page()
        page.open({"manual": ""})
        page.wait_for(lambda: page.js("return ostrel.status") == "ready", "the page to be ready")
        self.assertEqual(page.js("return ostrel.version"), version)
        self.assertEqual(page.js("return document.getElementById('version').textContent"), "Ostrel Life " + version)
        self.assertTrue(page.driver.find_element("id", "version").is_displayed())


class RealKeys(PageTest):
    # Typed into the page as a person types them; the keystroke each puts
    # into the BIOS buffer, as the other hosts give it.
    KEYS = [
        (("p",), [0x1970]),
        (("P",), [0x1950]),            # Shift with the P key
        ((Keys.UP,), [0x48E0]),
        ((Keys.PAGE_DOWN,), [0x51E0]),
        ((Keys.HOME,), [0x47E0]),
        ((Keys.F1,), [0x3B00]),      # the help screen, which any key leaves
        (("x",), [0x2D78]),
        ((Keys.ALT, "g"), [0x2200]),      # the key with the modifier held
        ((Keys.CONTROL, "g"), [0x2207]),
        ((Keys.SPACE,), [0x3920]),
        (("/",), [0x352F]),
        (("'",), [0x2827]),
        (("\\",), [0x2B5C]),
        (("+",), [0x0D2B]),
        ((Keys.BACKSPACE,), [0x0E08]),
        ((Keys.F2,), [0x3C00]),
        ((Keys.RETURN,), [0x1C0D]),
        ((Keys.ENTER,), [0xE00D]),       # the keypad's
        ((Keys.ESCAPE,), [0x011B]),  # ends the program
    ]

    def test_keys_reach_the_program_as_pc_keystrokes_and_the_page_keeps_them(self):
        page = self.new_page()
        self.start_interactive(page)
        page.js("""
            window.keyLog = [];
            document.addEventListener('keydown', event => keyLog.push([event.code, event.defaultPrevented]));
        """)
        expected = []
        for keys, keystrokes in self.KEYS:
            if len(keys) == 2:
                self.type_with(page, *keys)
            else:
                self.type_keys(page, *keys)
            expected += keystrokes
        self.assertEqual(page.wait_until_ended(), 0, "Esc ends the program")
        self.assertEqual([hex(k) for k in page.js("return ostrel.typedKeystrokes()")], [hex(k) for k in expected])
        not_kept = [code for code, prevented in page.js("return keyLog")
                    if not prevented and code not in ("ShiftLeft", "ControlLeft", "ShiftRight", "ControlRight")]
        self.assertEqual(not_kept, [], "the page must keep these keys from the browser")

    def test_a_name_typed_at_the_prompt_is_echoed_and_saved(self):
        page = self.new_page()
        self.start_interactive(page)
        self.save_as_new_image(page, ("Typed", Keys.BACKSPACE, "D"), echoed="TypeD")
        self.assertIn(b"TypeD\0", page.file("/ostrel/OSTRL.NDX"))


class LibraryInTheBrowser(PageTest):
    def test_a_saved_image_is_still_in_the_picker_after_a_reload(self):
        page = self.new_page()
        self.start_interactive(page)
        self.save_as_new_image(page, ("Kept",))
        page.driver.refresh()
        self.start_interactive(page)
        self.type_keys(page, "r")
        self.wait_for_text(page, "Kept")

    def make_library(self, directory, patterns):
        for pattern in patterns:
            subprocess.run([LIBRARY_TOOL, "--dir", directory, "import", os.path.join(ROOT, "patterns", pattern)],
                           check=True, capture_output=True, timeout=60)
        return [os.path.join(directory, name) for name in ("OSTRL.DAT", "OSTRL.NDX")]

    def test_an_uploaded_library_downloads_byte_for_byte(self):
        page = self.new_page()
        self.start_interactive(page)
        with tempfile.TemporaryDirectory() as directory:
            dat, ndx = self.make_library(directory, ["pulsar.rle", "glider-fleet.rle"])
            page.driver.find_element("id", "upload").send_keys(dat + "\n" + ndx)
            # The page asks before it replaces the library, then starts again with the new one.
            page.accept_question()
            page.wait_for(lambda: page.js("return typeof ostrel != 'undefined' && ostrel.status") == "running" and
                          page.file("/ostrel/OSTRL.NDX") == read(ndx), "the page to start with the upload")
            page.driver.find_element("id", "download-dat").click()
            page.driver.find_element("id", "download-ndx").click()
            self.assertEqual(page.downloaded("OSTRL.DAT"), read(dat))
            self.assertEqual(page.downloaded("OSTRL.NDX"), read(ndx))

    def test_a_bad_upload_changes_nothing(self):
        page = self.new_page()
        self.start_interactive(page)
        before = page.file("/ostrel/OSTRL.DAT"), page.file("/ostrel/OSTRL.NDX")
        with tempfile.TemporaryDirectory() as directory:
            foreign = os.path.join(directory, "OSTRL.NDX")
            with open(foreign, "wb") as file:
                file.write(b"\x89PNG\r\n\x1a\n" + bytes(range(256)) * 4)
            data = os.path.join(directory, "OSTRL.DAT")
            with open(data, "wb") as file:
                file.write(b"\x00\x10" * 100)
            for files, expected in [((foreign, data), "Upload not taken, the library is unchanged"),
                                    ((data,), "choose both OSTRL.DAT and OSTRL.NDX")]:
                count = len(page.messages())
                page.driver.find_element("id", "upload").send_keys("\n".join(files))
                self.assertIn(expected, page.message_after(count))
                self.assertEqual((page.file("/ostrel/OSTRL.DAT"), page.file("/ostrel/OSTRL.NDX")), before)
                self.assertEqual(page.js("return ostrel.status"), "running")

    def test_a_dropped_pattern_is_imported_and_a_bad_one_changes_nothing(self):
        page = self.new_page()
        self.start_interactive(page)
        before = page.file("/ostrel/OSTRL.DAT"), page.file("/ostrel/OSTRL.NDX")
        count = len(page.messages())
        page.drop_file("broken.rle", "x = 3, y = 1, rule = B3/S23\n3q!\n")
        message = page.message_after(count)
        self.assertTrue(message.startswith("broken.rle:"), message)
        self.assertEqual((page.file("/ostrel/OSTRL.DAT"), page.file("/ostrel/OSTRL.NDX")), before)

        count = len(page.messages())
        page.drop_file("Dropped line.rle", "#N Dropped\nx = 5, y = 1, rule = B3/S23\n5o!\n")
        self.assertIn('Imported "Dropped": 5 live cells', page.message_after(count))
        page.canvas().click()
        self.type_keys(page, "r")
        self.wait_for_text(page, "Dropped")

    def test_a_pattern_dropped_while_the_picker_is_open_leaves_its_choice_alone(self):
        """The import changes the library as another program would: D deletes
        the image the picker highlighted, not the one that took its place in
        the sorted list."""
        page = self.new_page()
        self.start_interactive(page)
        with tempfile.TemporaryDirectory() as directory:
            for name in ("Bbb", "Ddd"):
                subprocess.run([LIBRARY_TOOL, "--dir", directory, "import",
                                os.path.join(ROOT, "patterns", "pulsar.rle"), "--name", name],
                               check=True, capture_output=True, timeout=60)
            ndx = os.path.join(directory, "OSTRL.NDX")
            page.driver.find_element("id", "upload").send_keys(os.path.join(directory, "OSTRL.DAT") + "\n" + ndx)
            page.accept_question()
            page.wait_for(lambda: page.js("return typeof ostrel != 'undefined' && ostrel.status") == "running" and
                          page.file("/ostrel/OSTRL.NDX") == read(ndx), "the page to start with the upload")
        page.wait_for(lambda: page.video_mode() == MODE_GRAPHICS, "the program's field")
        page.canvas().click()
        self.type_keys(page, "r")
        self.wait_for_text(page, "Ddd")
        self.type_keys(page, Keys.ARROW_RIGHT)
        # The picker numbers the highlighted image below the list.
        page.wait_for(lambda: page.screen_text()[23 * 80 + 22:23 * 80 + 25] == "001", "Ddd highlighted")
        count = len(page.messages())
        page.drop_file("Aaa.rle", "#N Aaa\nx = 3, y = 1, rule = B3/S23\n3o!\n")
        self.assertIn('Imported "Aaa"', page.message_after(count))
        page.canvas().click()
        self.type_keys(page, "d")
        page.wait_for(lambda: page.video_mode() == MODE_GRAPHICS, "the field again")
        index = page.file("/ostrel/OSTRL.NDX")
        names = [index[2 + 20 * i:2 + 20 * i + 13].rstrip(b"\0") for i in range(int.from_bytes(index[:2], "little"))]
        self.assertEqual(sorted(names), [b"Aaa", b"Bbb"])


class SharedLinks(PageTest):
    def test_a_shared_field_opens_on_the_same_frame_buffer_in_a_fresh_profile(self):
        usual = self.new_page()
        usual.open({"script": ""})
        usual.wait_until_ended()
        usual_start = usual.frame_buffer()

        sharer = self.new_page()
        self.start_interactive(sharer)
        self.type_keys(sharer, "p", "r")
        self.wait_for_text(sharer, "<RETURN>-Select")
        self.type_keys(sharer, Keys.DOWN, Keys.DOWN, Keys.ENTER)
        # Restored while paused: every live cell in colour 128.
        sharer.wait_for(lambda: sharer.video_mode() == MODE_GRAPHICS and set(sharer.frame_buffer()) == {0, 128},
                        "the restored field")
        shared = sharer.frame_buffer()
        self.assertNotEqual(shared, usual_start)
        sharer.driver.find_element("id", "share").click()
        sharer.wait_for(lambda: sharer.js("return document.getElementById('share-link').value") != "",
                        "the link")
        link = sharer.js("return document.getElementById('share-link').value")
        fragment = link[link.index("#"):]

        opener = self.new_page()
        opener.open({"script": ""}, fragment)
        self.assertEqual(opener.wait_until_ended(), 3)
        self.assertEqual(opener.frame_buffer(), shared)
        self.assertEqual(opener.messages()[:-1], [])

        for damaged in ["#field=" + fragment[7:-6], "#field=not-a-field"]:
            with self.subTest(damaged=damaged[:20]):
                opener.open({"script": ""}, damaged)
                opener.wait_until_ended()
                self.assertIn("could not be read", opener.messages()[0])
                self.assertEqual(opener.frame_buffer(), usual_start)


class Captures(PageTest):
    def identify(self, gif):
        """ImageMagick's reading of a GIF: (width, height, delay) of each frame."""
        with tempfile.NamedTemporaryFile(suffix=".gif") as file:
            file.write(gif)
            file.flush()
            listing = subprocess.run(["identify", "-format", "%w %h %T\n", file.name], check=True,
                                     capture_output=True, text=True, timeout=60).stdout
        return [tuple(int(word) for word in line.split()) for line in listing.splitlines()]

    def capture_for_a_second(self, page, toggle, name):
        before = time.monotonic()
        toggle()
        page.wait_for(lambda: page.driver.find_element("id", "capture").text == "Stop capture", "the capture to start")
        time.sleep(1)
        toggle()
        after = time.monotonic()
        gif = page.downloaded(name)
        self.assertEqual(page.driver.find_element("id", "capture").text, "Capture")
        self.assertEqual(gif[:6], b"GIF89a")
        frames = self.identify(gif)
        self.assertGreater(len(frames), 10, "the running field, generation after generation")
        self.assertEqual(frames[0][:2], (320, 200))
        self.assertTrue(all(delay >= 2 for _, _, delay in frames))
        # The page's clock times it: the second it ran, at least, and no
        # longer than from the first toggle to the second.
        self.assertGreaterEqual(sum(delay for _, _, delay in frames), 98)
        self.assertLessEqual(sum(delay for _, _, delay in frames), (after - before) * 100 + 4)

    def test_the_button_and_ctrl_f6_capture_and_the_gif_downloads(self):
        page = self.new_page()
        self.start_interactive(page)
        self.capture_for_a_second(page, lambda: page.driver.find_element("id", "capture").click(), "ostrl115-0001.gif")
        self.capture_for_a_second(page, lambda: self.type_with(page, Keys.CONTROL, Keys.F6), "ostrl115-0002.gif")
        self.assertEqual(page.js("return ostrel.captures"), ["ostrl115-0001.gif", "ostrl115-0002.gif"])
        self.assertTrue(any(message.startswith("ostrl115-0002.gif: ") and " frames, " in message
                            for message in page.messages()), page.messages())


if __name__ == "__main__":
    unittest.main(verbosity=2)
