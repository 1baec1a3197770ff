#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""scripts/check-spdx on a table of files: which it finds without the
licence line, what it says about them, and what --fix makes of them."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-spdx")
LINE = "SPDX-License-Identifier: MIT"

# name, content, the content after --fix (None: the check passes as it is).
CASES = [
    ("named.cpp", f"// {LINE}\n// What it does.\nint x;\n", None),
    ("header.h", "#pragma once\n", f"// {LINE}\n#pragma once\n"),
    ("CMakeLists.txt", "project(x)\n", f"# {LINE}\nproject(x)\n"),
    ("lsan-suppressions.txt", "leak:libx.so\n", f"# {LINE}\nleak:libx.so\n"),
    ("rules.cmake", "set(A 1)\n", f"# {LINE}\nset(A 1)\n"),
    ("tool.py", '"""Docstring."""\n', f'# {LINE}\n"""Docstring."""\n'),
    ("page.js", "let a;\n", f"// {LINE}\nlet a;\n"),
    ("page.css", "body {}\n", f"/* {LINE} */\nbody {{}}\n"),
    ("index.html", "<!doctype html>\n<html>\n", f"<!doctype html>\n<!-- {LINE} -->\n<html>\n"),
    ("fragment.html", "<p>\n", f"<!-- {LINE} -->\n<p>\n"),
    ("script-shebang", "#!/usr/bin/env bash\necho\n", f"#!/usr/bin/env bash\n# {LINE}\necho\n"),
    ("shebang-only.sh", "#!/bin/sh", f"#!/bin/sh\n# {LINE}\n"),
    ("named-shebang", f"#!/bin/sh\n# {LINE}\n", None),
    ("empty.cpp", "", f"// {LINE}\n"),
    # The line must open the file: further down it names nothing.
    ("late.cpp", f"int x;\n// {LINE}\n", f"// {LINE}\nint x;\n// {LINE}\n"),
    ("shebang-late", f"#!/bin/sh\necho\n# {LINE}\n", f"#!/bin/sh\n# {LINE}\necho\n# {LINE}\n"),
    ("other-licence.cpp", "// SPDX-License-Identifier: GPL-2.0\n",
     f"// {LINE}\n// SPDX-License-Identifier: GPL-2.0\n"),
    # No source: data, text, a pattern, a file without shebang or suffix.
    ("notes.txt", "words\n", None),
    ("glider.rle", "bo$2bo$3o!\n", None),
    ("corpus-entry", "P\nN\n", None),
    ("binary.cpp", "\0\1\2", None),
]


def run_check(*arguments):
    return subprocess.run([sys.executable, CHECK, *arguments], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True)


class CheckSpdxTest(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.paths = {}
        for name, content, _ in CASES:
            path = os.path.join(self.directory.name, name)
            with open(path, "w") as file:
                file.write(content)
            self.paths[name] = path

    def tearDown(self):
        self.directory.cleanup()

    def test_names_each_file_without_the_line(self):
        result = run_check(*self.paths.values())
        self.assertEqual(result.returncode, 1)
        named = {line.split(":")[0] for line in result.stderr.splitlines()}
        expected = {self.paths[name] for name, _, fixed in CASES if fixed is not None}
        self.assertEqual(named, expected)

    def test_passes_files_that_name_it(self):
        sound = [self.paths[name] for name, _, fixed in CASES if fixed is None]
        result = run_check(*sound)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")

    def test_each_file_alone(self):
        for name, _, fixed in CASES:
            with self.subTest(name):
                self.assertEqual(run_check(self.paths[name]).returncode, 0 if fixed is None else 1)

    def test_fix_adds_the_line_in_the_files_comment(self):
        result = run_check("--fix", *self.paths.values())
        self.assertEqual(result.returncode, 0, result.stderr)
        for name, content, fixed in CASES:
            with self.subTest(name):
                with open(self.paths[name], newline="") as file:
                    self.assertEqual(file.read(), content if fixed is None else fixed)
        self.assertEqual(run_check(*self.paths.values()).returncode, 0)

    def test_fix_twice_adds_nothing_more(self):
        run_check("--fix", *self.paths.values())
        again = run_check("--fix", *self.paths.values())
        self.assertEqual(again.returncode, 0)
        self.assertEqual(again.stdout, "")


if __name__ == "__main__":
    unittest.main()
