#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Runs shared as links, in headless Chromium: a link that ostrl115-headless
--link makes of a recording of the window (edit-mode drawing, a pause, a
zoom, a name typed at the save prompt) plays in the page and in embed.html
inside an <iframe> to the headless host's last frame, byte for byte; the
embed leaves the library the browser keeps alone; bad links get one message
and the program runs on. Needs build-web/site/ (scripts/web) and build/;
scripts/test-web runs it."""
import base64
import os
import subprocess
import sys
import tempfile
import unittest
import zlib

sys.path.insert(0, os.path.dirname(__file__))
from page_driver import MODE_GRAPHICS, ROOT, PageTest, read  # noqa: E402

from selenium.webdriver.common.keys import Keys  # noqa: E402

BUILD = os.path.join(ROOT, "build")
HEADLESS = os.path.join(BUILD, "ostrl115-headless")
# A person's session in the window (ostrl115 --record), ended by Ctrl+F9.
RECORDING = os.path.join(os.path.dirname(__file__), "link_session.rec")


def setUpModule():
    PageTest.start_server()


def tearDownModule():
    PageTest.stop_server()


def headless_replay(recording):
    """The headless host's replay on a private copy of the starter library:
    its status, frame buffer, text memory and index file."""
    with tempfile.TemporaryDirectory(prefix="ostrel-headless-") as directory:
        program = os.path.join(directory, "ostrl115-headless")
        os.symlink(HEADLESS, program)
        for name in ("OSTRL.DAT", "OSTRL.NDX"):
            with open(os.path.join(directory, name), "wb") as file:
                file.write(read(os.path.join(BUILD, name)))
        result = subprocess.run([program, "--script", recording, "--dump-screen", "vga.bin",
                                 "--dump-text-memory", "text.bin"], cwd=directory, capture_output=True, timeout=60)
        return (result.returncode, read(os.path.join(directory, "vga.bin")), read(os.path.join(directory, "text.bin")),
                read(os.path.join(directory, "OSTRL.NDX")))


def link_of(recording_path, *options):
    result = subprocess.run([HEADLESS, "--link", recording_path, *options], capture_output=True, text=True,
                            timeout=60)
    if result.returncode != 0:
        raise AssertionError(result.stderr)
    return result.stdout.strip()


def fragment_of(text):
    """A #run= fragment carrying any text, as a link carries a recording."""
    return "#run=" + base64.urlsafe_b64encode(zlib.compress(text.encode(), 9)).decode().rstrip("=")


def recorded_milliseconds(recording_path):
    with open(recording_path) as file:
        return max(int(line.split()[1]) for line in file if line.startswith("at "))


class RunLinks(PageTest):
    @classmethod
    def setUpClass(cls):
        cls.status, cls.frame, cls.text, cls.index = headless_replay(RECORDING)
        cls.link = link_of(RECORDING)

    def test_the_headless_replay_is_the_session_it_recorded(self):
        self.assertEqual(self.status, 3, "the headless replay ends with its recording")
        self.assertIn(b"Link run", self.index, "the name typed at the save prompt")
        self.assertTrue(self.link.startswith("index.html#run="), self.link[:40])

    def wait_for_the_end_of_the_replay(self, page):
        page.wait_for(lambda: page.js("return ostrel.replay.state") == "ended", "the end of the replay")
        return page.js("return ostrel.replay")

    def assert_played_whole(self, page):
        replay = self.wait_for_the_end_of_the_replay(page)
        self.assertTrue(replay["whole"], replay["why"])
        self.assertEqual(bytes(replay["frame"]), self.frame)
        self.assertEqual(bytes(replay["text"]), self.text)
        return replay

    def test_the_page_plays_the_link_to_the_headless_hosts_last_frame(self):
        page = self.new_page()
        for query, recorded_pace in [(None, True), ({"speed": "max"}, False)]:
            with self.subTest(query=query):
                page.open(query, self.link[self.link.index("#"):])
                page.wait_for(lambda: page.js("return ostrel.replay.state") != "none", "the replay to start")
                started = page.js("return performance.now()")
                self.assert_played_whole(page)
                took = page.js("return performance.now()") - started
                if recorded_pace:
                    # The keys came at their moments, not before.
                    self.assertGreater(took, recorded_milliseconds(RECORDING) * 0.8)
                # It played on a library in memory, which the save changed.
                self.assertIn(b"Link run", page.file("/ostrel/OSTRL.NDX"))
                self.assertEqual(page.js("return ostrel.status"), "running")
                self.assertEqual(page.messages()[-1],
                                 "The run is over: the program is yours (on a library in memory, which nothing stores).")

    def test_a_key_takes_the_run_over(self):
        page = self.new_page()
        page.open(None, self.link[self.link.index("#"):])
        page.wait_for(lambda: page.js("return ostrel.replay.state") == "playing", "the replay to start")
        page.wait_for(lambda: page.video_mode() == MODE_GRAPHICS, "the field")
        page.canvas().click()
        self.type_keys(page, "x")
        replay = self.wait_for_the_end_of_the_replay(page)
        self.assertFalse(replay["whole"])
        self.assertEqual(page.messages()[-1], "You took over the run: the program is yours.")

    def embed(self, page, fragment, width=640, height=480):
        """embed.html with the fragment in an <iframe> of a page of the same
        site (which runs nothing itself), the driver inside the frame."""
        page.open({"manual": ""})
        page.js("""
            document.body.innerHTML = '';
            const frame = document.createElement('iframe');
            frame.id = 'embedded';
            frame.width = arguments[1];
            frame.height = arguments[2];
            frame.src = 'embed.html' + arguments[0];
            document.body.appendChild(frame);
        """, fragment, width, height)
        page.driver.switch_to.frame(page.driver.find_element("id", "embedded"))
        page.wait_for(lambda: page.js("return typeof ostrel != 'undefined' && ostrel.status == 'running'"),
                      "the embed to start")

    def test_the_embed_plays_the_link_and_leaves_the_stored_library_alone(self):
        page = self.new_page()
        # A first visit stores the starter library in the browser.
        self.start_interactive(page)
        stored = page.file("/ostrel/OSTRL.NDX")
        self.embed(page, self.link[self.link.index("#"):])
        self.assert_played_whole(page)
        self.assertIn(b"Link run", page.file("/ostrel/OSTRL.NDX"))
        self.assertEqual(page.driver.find_element("id", "open-page").get_attribute("href"),
                         page.js("return location.href").replace("embed.html", "index.html"))
        page.driver.switch_to.default_content()
        self.start_interactive(page)
        self.assertEqual(page.file("/ostrel/OSTRL.NDX"), stored)

    def test_a_click_holds_the_embed_and_the_next_lets_it_go_on(self):
        page = self.new_page()
        self.embed(page, "")
        page.wait_for(lambda: page.video_mode() == MODE_GRAPHICS, "the field")
        page.canvas().click()
        self.assertTrue(page.driver.find_element("id", "held").is_displayed())
        held_at = page.js("return ostrel.generation()")
        # The program stands while held: a blink's wait later, not a generation on.
        page.js("return new Promise(resolve => setTimeout(resolve, 500))")
        self.assertEqual(page.js("return ostrel.generation()"), held_at)
        page.canvas().click()
        self.assertFalse(page.driver.find_element("id", "held").is_displayed())
        page.wait_for(lambda: page.js("return ostrel.generation()") > held_at + 5, "the generations to go on")

    def test_a_bad_link_gets_one_message_and_the_program_runs_on(self):
        fragment = self.link[self.link.index("#"):]
        cases = [
            ("a wrong checksum", fragment[:-3] + ("AAA" if fragment[-3:] != "AAA" else "BBB"), "could not be read"),
            ("cut short", fragment[:len(fragment) // 2], "could not be read"),
            ("no link at all", "#run=$$$", "could not be read"),
            ("inflating beyond any recording", fragment_of("polls 1\n" * 300000), "could not be read"),
            ("an item the page cannot take", fragment_of("key p\ndump screen end.bin\n"),
             "cannot be played (script line 2: the page writes no files ('dump screen end.bin'))"),
            ("no recording", fragment_of("hello\n"), "cannot be played (script line 1: cannot read 'hello')"),
        ]
        page = self.new_page()
        for name, bad, said in cases:
            with self.subTest(name):
                page.open(None, bad)
                page.wait_for(lambda: page.js("return ostrel.status") == "running", "the program to start")
                page.wait_for(lambda: page.video_mode() == MODE_GRAPHICS, "the field")
                self.assertEqual(len(page.messages()), 1, page.messages())
                self.assertIn(said, page.messages()[0])
                self.assertEqual(page.js("return ostrel.replay.state"), "none")
        with self.subTest("an item the program never takes"):
            # Counted key tests, as a recording has them: the line comes where a key is wanted.
            page.open(None, fragment_of("polls 3\nline NAME\n"))
            replay = self.wait_for_the_end_of_the_replay(page)
            self.assertFalse(replay["whole"])
            self.assertEqual(page.messages()[1:], [
                "The run stopped here (the link, script line 2: the program waits for a key and never takes "
                "'line NAME'): the program is yours."])
            self.assertEqual(page.js("return ostrel.status"), "running")


class PageRecordings(PageTest):
    def test_a_session_recorded_in_the_page_plays_from_its_link_as_the_headless_host_replays_it(self):
        page = self.new_page()
        self.start_interactive(page)
        stored = page.file("/ostrel/OSTRL.NDX")
        page.driver.find_element("id", "record").click()
        page.accept_question()
        page.wait_for(lambda: page.js("return ostrel.recording") == "running", "the recording to start")
        page.wait_for(lambda: page.video_mode() == MODE_GRAPHICS, "the field")
        page.canvas().click()
        # Paused, cells drawn in edit mode, a zoom, a name typed at the save prompt.
        self.type_keys(page, "p", "e", Keys.RIGHT, Keys.RIGHT, Keys.SPACE, "d", Keys.RIGHT, Keys.DOWN, "u",
                       Keys.RETURN, "z", "+", Keys.RIGHT, "z")
        self.save_as_new_image(page, ("Paged",), "Paged")
        page.driver.find_element("id", "record").click()
        page.wait_for(lambda: page.js("return ostrel.recording") == "ended", "the recording to end")
        recorded = page.frame_buffer()
        page.driver.find_element("id", "share-run").click()
        page.wait_for(lambda: page.js("return document.getElementById('share-link').value") != "", "the link")
        link = page.js("return document.getElementById('share-link').value")
        self.assertIn("<iframe src=\"" + page.server.address + "embed.html#run=",
                      page.js("return document.getElementById('embed-snippet').value"))

        fragment = link[link.index("#"):]
        packed = base64.urlsafe_b64decode(fragment[5:] + "=" * (-len(fragment[5:]) % 4))
        with tempfile.NamedTemporaryFile("wb", suffix=".rec") as recording:
            recording.write(zlib.decompress(packed))
            recording.flush()
            status, frame, _, index = headless_replay(recording.name)
        self.assertEqual(status, 3)
        self.assertEqual(frame, recorded)
        self.assertIn(b"Paged", index)

        opener = self.new_page()
        opener.open({"speed": "max"}, fragment)
        opener.wait_for(lambda: opener.js("return ostrel.replay.state") == "ended", "the end of the replay")
        self.assertTrue(opener.js("return ostrel.replay.whole"))
        self.assertEqual(bytes(opener.js("return ostrel.replay.frame")), recorded)

        # The recorded session ran on a library in memory.
        self.start_interactive(page)
        self.assertEqual(page.file("/ostrel/OSTRL.NDX"), stored)


if __name__ == "__main__":
    unittest.main(verbosity=2)
