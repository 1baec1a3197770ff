#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""cmake/describe_version.cmake on a table of sources: a checkout on the
tagged release commit, on other commits and tags, the source archive
(git archive) of each, and a copy without either; and a second run that
finds the same version writes nothing."""

import os
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
FILES = [".gitattributes", "cmake/describe_version.cmake", "cmake/archive_commit.txt"]
RELEASE = "1.15.1"


def git(directory, *arguments):
    return subprocess.run(["git", "-C", directory, "-c", "user.name=Test", "-c", "user.email=test@example.org",
                           *arguments], check=True, stdout=subprocess.PIPE, text=True).stdout.strip()


def describe(source, output):
    subprocess.run(["cmake", f"-DSOURCE_ROOT={source}", f"-DRELEASE_VERSION={RELEASE}",
                    f"-DOUTPUT_DIRECTORY={output}", "-P", os.path.join(source, "cmake", "describe_version.cmake")],
                   check=True, stdout=subprocess.DEVNULL)
    with open(os.path.join(output, "version.txt")) as file:
        return file.read()


# name, the tags on the last commit, what a checkout and its archive are.
CASES = [
    ("untagged", [], "{version}+git.{commit}"),
    ("the release's tag", ["v1.15.1"], "{version}"),
    ("the release's tag among others", ["nightly", "v1.15.1"], "{version}"),
    ("an older release's tag", ["v1.15"], "{version}+git.{commit}"),
    ("a tag that only starts like the release's", ["v1.15.10"], "{version}+git.{commit}"),
    ("the release's number without v", ["1.15.1"], "{version}+git.{commit}"),
]


class DescribeVersionTest(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.mkdtemp()
        self.repository = os.path.join(self.directory, "repository")
        for name in FILES:
            os.makedirs(os.path.dirname(os.path.join(self.repository, name)), exist_ok=True)
            shutil.copy(os.path.join(ROOT, name), os.path.join(self.repository, name))
        git(self.directory, "init", "-q", self.repository)
        git(self.repository, "add", ".")
        git(self.repository, "commit", "-qm", "first")
        # The release is the second commit: its parent's tag must not count.
        git(self.repository, "tag", "v1.15.1-before")
        with open(os.path.join(self.repository, "more.txt"), "w") as file:
            file.write("more\n")
        git(self.repository, "add", ".")
        git(self.repository, "commit", "-qm", "second")
        self.commit = git(self.repository, "rev-parse", "HEAD")[:7]

    def tearDown(self):
        shutil.rmtree(self.directory)

    def expected(self, form):
        return form.format(version=RELEASE, commit=self.commit) + "\n"

    def archive(self, name):
        extracted = os.path.join(self.directory, "archive-" + name.replace(" ", "-"))
        os.makedirs(extracted)
        tar = subprocess.run(["git", "-C", self.repository, "archive", "HEAD"], check=True, stdout=subprocess.PIPE)
        subprocess.run(["tar", "-x", "-C", extracted], input=tar.stdout, check=True)
        return extracted

    def test_checkouts_and_their_archives(self):
        for name, tags, form in CASES:
            with self.subTest(name):
                for tag in tags:
                    git(self.repository, "tag", tag)
                output = os.path.join(self.directory, "out-" + name.replace(" ", "-"))
                self.assertEqual(describe(self.repository, output + "-checkout"), self.expected(form))
                self.assertEqual(describe(self.archive(name), output + "-archive"), self.expected(form))
                for tag in tags:
                    git(self.repository, "tag", "-d", tag)

    def test_a_copy_without_git_or_archive_says_it_does_not_know(self):
        copy = os.path.join(self.directory, "copy")
        shutil.copytree(self.repository, copy, ignore=shutil.ignore_patterns(".git"))
        self.assertEqual(describe(copy, os.path.join(self.directory, "out")), RELEASE + "+unknown\n")

    def test_the_same_version_again_writes_nothing(self):
        output = os.path.join(self.directory, "out")
        describe(self.repository, output)
        written = {name: os.stat(os.path.join(output, name)).st_mtime_ns for name in ("version.txt", "version.cpp")}
        os.utime(os.path.join(output, "version.txt"), ns=(1, 1))
        os.utime(os.path.join(output, "version.cpp"), ns=(1, 1))
        describe(self.repository, output)
        for name in written:
            self.assertEqual(os.stat(os.path.join(output, name)).st_mtime_ns, 1, name)
        git(self.repository, "tag", "v1.15.1")
        self.assertEqual(describe(self.repository, output), RELEASE + "\n")
        with open(os.path.join(output, "version.cpp")) as file:
            self.assertIn('return "1.15.1";', file.read())


if __name__ == "__main__":
    unittest.main()
