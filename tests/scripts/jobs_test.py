#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Every script runs its builds and ctest with as many parallel jobs as
JOBS=N says, and all the machine's cores without it: a line of a script
that builds or runs ctest names its jobs as "${JOBS:-$(nproc)}", or as
"$JOBS" where the script sets JOBS to that first."""

import os
import re
import unittest

SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts")
RUNS_JOBS = re.compile(r"cmake\s+--build|\bctest\s")
ALL_CORES = '${JOBS:-$(nproc)}'


def shell_scripts():
    for name in sorted(os.listdir(SCRIPTS)):
        path = os.path.join(SCRIPTS, name)
        with open(path, errors="replace") as file:
            text = file.read()
        if text.startswith("#!") and "sh" in text.splitlines()[0]:
            yield name, text


class JobsTest(unittest.TestCase):
    def test_every_build_and_ctest_takes_jobs_from_jobs(self):
        checked = 0
        for name, text in shell_scripts():
            sets_jobs = f'JOBS="{ALL_CORES}"' in text
            for number, line in enumerate(text.splitlines(), 1):
                code = line.split("#", 1)[0] if not line.lstrip().startswith("#") else ""
                if not RUNS_JOBS.search(code):
                    continue
                checked += 1
                with self.subTest(f"{name}:{number}"):
                    self.assertTrue(f'-j"{ALL_CORES}"' in code or (sets_jobs and '-j"$JOBS"' in code),
                                    f"{name}:{number}: {line.strip()}")
        self.assertGreater(checked, 5)


if __name__ == "__main__":
    unittest.main()
