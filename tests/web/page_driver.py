# SPDX-License-Identifier: MIT
"""The web page in headless Chromium, driven by chromium-driver: a served
build-web/, pages in fresh browser profiles, and the page's test calls
(window.ostrel) read back as Python values."""
import os
import shutil
import subprocess
import tempfile
import unittest
import urllib.parse

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.common.exceptions import JavascriptException
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
WEB_BUILD = os.path.join(ROOT, "build-web")
# What a web server is given: scripts/web puts exactly that here.
SITE = os.path.join(WEB_BUILD, "site")
# Every wait of a test ends by this many seconds, passed or failed.
WAIT_SECONDS = 60


class PageServer:
    """build-web/site/ served on 127.0.0.1 by the page's own server, on a free port."""

    def __init__(self):
        self.process = subprocess.Popen(
            ["/usr/bin/python3", os.path.join(ROOT, "host", "web", "serve.py"), SITE, "0"],
            stdout=subprocess.PIPE, text=True)
        self.address = self.process.stdout.readline().strip()
        if not self.address.startswith("http://127.0.0.1:"):
            self.stop()
            raise RuntimeError("the page server did not start")

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)
        self.process.stdout.close()


class Page:
    """One browser with a profile of its own: a fresh profile is a first visit."""

    def __init__(self, server, width=1100, height=900):
        self.server = server
        self.profile = tempfile.mkdtemp(prefix="ostrel-profile-")
        self.downloads = tempfile.mkdtemp(prefix="ostrel-downloads-")
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for argument in ["--headless=new", "--no-sandbox", "--disable-dev-shm-usage", "--disable-gpu",
                         f"--user-data-dir={self.profile}", f"--window-size={width},{height}"]:
            options.add_argument(argument)
        options.add_experimental_option("prefs", {"download.default_directory": self.downloads,
                                                  "download.prompt_for_download": False})
        self.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        self.driver.set_script_timeout(WAIT_SECONDS)
        self.driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                                    {"behavior": "allow", "downloadPath": self.downloads})

    def close(self):
        self.driver.quit()
        shutil.rmtree(self.profile, ignore_errors=True)
        shutil.rmtree(self.downloads, ignore_errors=True)

    def open(self, query=None, fragment=""):
        """The page with these address parameters (a dict; None for none)."""
        address = self.server.address
        if query is not None:
            address += "?" + urllib.parse.urlencode(query, quote_via=urllib.parse.quote)
        # Away first: an address that differs only in its fragment would not load the page again.
        self.driver.get("about:blank")
        self.driver.get(address + fragment)
        self.wait_for(lambda: self.js("return typeof ostrel != 'undefined' && ostrel.status != 'loading'"),
                      "the page to load")

    def js(self, script, *arguments):
        return self.driver.execute_script(script, *arguments)

    def wait_for(self, condition, what):
        try:
            # A page that is loading again has no ostrel for a moment.
            return WebDriverWait(self.driver, WAIT_SECONDS, poll_frequency=0.05,
                                 ignored_exceptions=(JavascriptException,)).until(lambda _: condition())
        except Exception as failure:
            raise AssertionError(f"gave up waiting for {what}; page messages: {self.messages()}") from failure

    def wait_until_ended(self):
        self.wait_for(lambda: self.js("return ostrel.status") == "ended", "the program to end")
        return self.js("return ostrel.exitStatus")

    def messages(self):
        try:
            return self.js("return ostrel.messages")
        except Exception:
            return []

    def bytes_of(self, expression):
        """A Uint8Array expression of the page as bytes."""
        return bytes(self.js(f"return Array.from({expression})"))

    def frame_buffer(self):
        return self.bytes_of("ostrel.frameBuffer()")

    def text_memory(self):
        return self.bytes_of("ostrel.textMemory()")

    def screen_text(self):
        memory = self.text_memory()
        return bytes(memory[0::2]).decode("cp437")

    def video_mode(self):
        return self.js("return ostrel.videoMode()")

    def file(self, path):
        return self.bytes_of(f"ostrel.readFile({path!r})")

    def canvas(self):
        return self.driver.find_element("id", "screen")

    def downloaded(self, name):
        """The bytes of a finished download."""
        path = os.path.join(self.downloads, name)
        self.wait_for(lambda: os.path.exists(path) and not os.path.exists(path + ".crdownload"),
                      f"the download of {name}")
        with open(path, "rb") as file:
            return file.read()

    def drop_file(self, name, text):
        """A file dropped on the page, as a drag from the desktop delivers it."""
        self.js("""
            const transfer = new DataTransfer();
            transfer.items.add(new File([arguments[1]], arguments[0]));
            document.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
        """, name, text)

    def accept_question(self):
        """Says OK to the page's question (window.confirm)."""
        self.wait_for(lambda: self.question_open(), "the page's question")
        self.driver.switch_to.alert.accept()

    def question_open(self):
        try:
            self.driver.switch_to.alert
            return True
        except Exception:
            return False

    def message_after(self, count):
        """The first page message after the first `count` ones."""
        self.wait_for(lambda: len(self.messages()) > count, "a message on the page")
        return self.messages()[count]



MODE_TEXT = 0x02
MODE_GRAPHICS = 0x13


def read(path):
    with open(path, "rb") as file:
        return file.read()


class PageTest(unittest.TestCase):
    """A test module's pages, served by one server for the whole module:
    the module's setUpModule calls PageTest.start_server(), its
    tearDownModule PageTest.stop_server()."""

    server = None

    @classmethod
    def start_server(cls):
        PageTest.server = PageServer()

    @classmethod
    def stop_server(cls):
        PageTest.server.stop()

    def new_page(self, **size):
        page = Page(PageTest.server, **size)
        self.addCleanup(page.close)
        return page

    def start_interactive(self, page, query=None, fragment=""):
        page.open(query, fragment)
        page.wait_for(lambda: page.js("return ostrel.status") == "running", "the program to start")
        page.wait_for(lambda: page.video_mode() == MODE_GRAPHICS, "the program's field")
        page.canvas().click()

    def type_keys(self, page, *keys):
        ActionChains(page.driver).send_keys_to_element(page.canvas(), *keys).perform()

    def type_with(self, page, modifier, key):
        ActionChains(page.driver).key_down(modifier).send_keys(key).key_up(modifier).perform()

    def save_as_new_image(self, page, typing, echoed=None):
        """S, F2, the name typed at the prompt, RETURN: back on the field."""
        self.type_keys(page, "s")
        self.wait_for_text(page, "<F2>-New file")
        self.type_keys(page, Keys.F2)
        self.wait_for_text(page, "Name of new image:")
        self.type_keys(page, *typing)
        if echoed:
            self.wait_for_text(page, echoed)
        self.type_keys(page, Keys.RETURN)
        page.wait_for(lambda: page.video_mode() == MODE_GRAPHICS, "the field again")

    def wait_for_text(self, page, text):
        page.wait_for(lambda: page.video_mode() == MODE_TEXT and text in page.screen_text(), repr(text) + " on screen")
