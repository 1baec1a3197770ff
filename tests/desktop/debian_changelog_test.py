#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""desktop/debian_changelog.py: CHANGELOG.md made into the Debian changelog,
a table of malformed files it refuses with the line, and the project's own
CHANGELOG.md, which must name the project version first:

    debian_changelog_test.py PROJECT_VERSION"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
MAKER = os.path.join(ROOT, "desktop", "debian_changelog.py")
MAINTAINER = "Ostrel Life developers <ostrel-life@example.org>"
PROJECT_VERSION = None

SOUND = """# Changes

Words before the first version.

## 1.2.1 - 2026-12-26

### Added
- A new thing, described at such a length that its line is continued
  below, and once more on a third line that the Debian changelog wraps
  again at its own width.
- A second thing.

### Fixed
- A fault.

## 1.2 - 2026-01-05

### Changed
- Something else.
"""

SOUND_DEBIAN = """ostrel-life (1.2.1) unstable; urgency=medium

  * Added:
    - A new thing, described at such a length that its line is continued below,
      and once more on a third line that the Debian changelog wraps again at
      its own width.
    - A second thing.
  * Fixed:
    - A fault.

 -- Ostrel Life developers <ostrel-life@example.org>  Sat, 26 Dec 2026 00:00:00 +0000

ostrel-life (1.2) unstable; urgency=medium

  * Changed:
    - Something else.

 -- Ostrel Life developers <ostrel-life@example.org>  Mon, 05 Jan 2026 00:00:00 +0000
"""

# name, CHANGELOG.md, what the message says.
MALFORMED = [
    ("no version", "# Changes\n\nNothing yet.\n", "no version"),
    ("heading without date", "## 1.2\n### Added\n- x\n", "CHANGELOG.md:1: a version's heading"),
    ("date that is none", "## 1.2 - 2026-02-30\n### Added\n- x\n", "CHANGELOG.md:1: no such date"),
    ("unknown heading", "## 1.2 - 2026-01-05\n### Removed\n- x\n", "CHANGELOG.md:2: the headings are"),
    ("heading twice", "## 1.2 - 2026-01-05\n### Added\n- x\n### Added\n- y\n",
     "CHANGELOG.md:4: the heading comes twice"),
    ("item without heading", "## 1.2 - 2026-01-05\n- x\n", "CHANGELOG.md:2: an item outside"),
    ("stray text", "## 1.2 - 2026-01-05\n### Added\n- x\nWords.\n", "CHANGELOG.md:4: within a version"),
    ("version without items", "## 1.2 - 2026-01-05\n", "1.2 has a heading without items, or none"),
    ("heading without items", "## 1.2 - 2026-01-05\n### Added\n### Fixed\n- x\n",
     "1.2 has a heading without items"),
    ("oldest first", "## 1.1 - 2026-01-01\n### Added\n- x\n## 1.2 - 2026-01-05\n### Added\n- y\n",
     "1.1 stands before 1.2"),
    ("same version twice", "## 1.2 - 2026-01-05\n### Added\n- x\n## 1.2 - 2026-01-01\n### Added\n- y\n",
     "1.2 stands before 1.2"),
    ("newer version, older date", "## 1.3 - 2026-01-01\n### Added\n- x\n## 1.2 - 2026-01-05\n### Added\n- y\n",
     "1.3 stands before 1.2"),
    ("ten after nine", "## 1.9 - 2026-01-05\n### Added\n- x\n## 1.10 - 2026-01-01\n### Added\n- y\n",
     "1.9 stands before 1.10"),
]


def make(changelog_text, version, directory):
    source = os.path.join(directory, "CHANGELOG.md")
    output = os.path.join(directory, "changelog")
    with open(source, "w") as file:
        file.write(changelog_text)
    result = subprocess.run([sys.executable, MAKER, source, version, MAINTAINER, output],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    made = None
    if os.path.exists(output):
        with open(output) as file:
            made = file.read()
    return result, made


class DebianChangelogTest(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.directory.cleanup()

    def test_sound_file_becomes_debian_entries(self):
        result, made = make(SOUND, "1.2.1", self.directory.name)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(made, SOUND_DEBIAN)

    def test_malformed_files_are_refused_with_the_line(self):
        for name, text, message in MALFORMED:
            with self.subTest(name):
                result, made = make(text, "1.2", self.directory.name)
                self.assertEqual(result.returncode, 1)
                self.assertIn(message, result.stderr)
                self.assertIsNone(made)

    def test_newest_version_must_be_the_projects(self):
        result, made = make(SOUND, "1.2.2", self.directory.name)
        self.assertEqual(result.returncode, 1)
        self.assertIn("the newest version is 1.2.1, but the project's is 1.2.2", result.stderr)
        self.assertIsNone(made)

    def test_projects_changelog_names_the_project_version(self):
        with open(os.path.join(ROOT, "CHANGELOG.md")) as file:
            result, made = make(file.read(), PROJECT_VERSION, self.directory.name)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(made.startswith(f"ostrel-life ({PROJECT_VERSION}) unstable;"))
        for line in made.splitlines():
            self.assertLessEqual(len(line), 80 if not line.startswith(" -- ") else 100, line)
        if shutil.which("dpkg-parsechangelog"):
            parsed = subprocess.run(["dpkg-parsechangelog", "-l", os.path.join(self.directory.name, "changelog"),
                                     "--all", "-S", "Version"], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                    text=True)
            self.assertEqual(parsed.returncode, 0, parsed.stderr)
            self.assertEqual(parsed.stderr, "")
            self.assertEqual(parsed.stdout.split()[0], PROJECT_VERSION)


if __name__ == "__main__":
    PROJECT_VERSION = sys.argv.pop(1)
    unittest.main()
