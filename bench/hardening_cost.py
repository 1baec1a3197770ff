#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""What Debian's hardening flags cost the step, in one run:

Two Release builds of the same source, one without the flags
(-DOSTREL_HARDENING=OFF) and one with them (the default), each made in a
directory of its own under --root (default build-hardening-cost/). Then, in
rounds that alternate which build goes first, so that the machine's drift
falls on both alike:

1. build/ostrl115-bench's next_generation cases (the program's step on its
   three fields): the median CPU time of each round's repetitions;
2. the program's own benchmark run, `/T generations image`, in the headless
   host on the starter library's 160 x 100 soup and its methuselahs: the
   median of the generations per second that several runs print, and of
   the generations per CPU second of the process (user and system time,
   which the machine's other work moves less than the wall clock).

Prints for each measure the median over the rounds for both builds and the
change. A benchmark, not a test: it asserts nothing.
   bench/hardening_cost.py [--rounds N] [--root DIR] [--jobs N]
"""
import argparse
import csv
import io
import os
import re
import statistics
import subprocess
import sys
import tempfile

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILDS = {"plain": "-DOSTREL_HARDENING=OFF", "hardened": "-DOSTREL_HARDENING=ON"}
IMAGES = ["Soup 160x100", "Methuselahs"]
# The most the program's counter of benchmark generations holds.
GENERATIONS = 65535
# A run of /T takes a fraction of a second: each round takes the median of several.
RUNS_OF_T = 7


def build(root, jobs):
    directories = {}
    for name, option in BUILDS.items():
        directory = os.path.join(root, name)
        subprocess.run(["cmake", "-S", SOURCE, "-B", directory, "-DCMAKE_BUILD_TYPE=Release", option],
                       check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", directory, "-j", str(jobs), "--target", "ostrl115-bench",
                        "ostrl115-headless", "ostrl115-lib"], check=True, stdout=subprocess.DEVNULL)
        directories[name] = directory
    return directories


def step_times(directory):
    """The median CPU nanoseconds of each next_generation case."""
    output = subprocess.run([os.path.join(directory, "ostrl115-bench"), "--benchmark_filter=^next_generation/",
                             "--benchmark_repetitions=5", "--benchmark_format=csv"],
                            check=True, capture_output=True, text=True).stdout
    times = {}
    rows = csv.reader(io.StringIO(output[output.index("name,"):]))
    next(rows)
    for row in rows:
        if row[0].endswith("_median"):
            times[row[0][:-len("_median")]] = float(row[3])
    return times


def library_indexes(directory, library):
    subprocess.run([os.path.join(directory, "ostrl115-lib"), "--dir", library, "starter",
                    os.path.join(SOURCE, "patterns")], check=True, stdout=subprocess.DEVNULL)
    listing = subprocess.run([os.path.join(directory, "ostrl115-lib"), "--dir", library, "list"],
                             check=True, capture_output=True, text=True).stdout
    indexes = {}
    for line in listing.splitlines():
        match = re.match(r"\s*(\d+)  (.+?)\s{2,}", line)
        if match and match.group(2) in IMAGES:
            indexes[match.group(2)] = match.group(1)
    return indexes


def benchmark_rates(directory, library, index):
    """The generations per second that /T prints (wall clock, which other
    programs on the machine move) and those per CPU second of the process."""
    process = subprocess.Popen([os.path.join(directory, "ostrl115-headless"), "--library", library, "--",
                                "/T", str(GENERATIONS), index], stdout=subprocess.PIPE, text=True)
    output = process.stdout.read()
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        raise RuntimeError(f"/T ended with status {process.returncode}")
    printed = int(re.search(r"Generations/Second:(\d+)", output).group(1))
    return printed, GENERATIONS / (usage.ru_utime + usage.ru_stime)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--root", default=os.path.join(SOURCE, "build-hardening-cost"))
    parser.add_argument("--jobs", type=int, default=4)
    arguments = parser.parse_args()
    directories = build(arguments.root, arguments.jobs)
    library = tempfile.mkdtemp(prefix="ostrel-hardening-cost-")
    indexes = library_indexes(directories["plain"], library)
    measures = {}
    for round_number in range(arguments.rounds):
        order = list(BUILDS) if round_number % 2 == 0 else list(reversed(BUILDS))
        for name in order:
            for case, time in step_times(directories[name]).items():
                measures.setdefault(f"step {case} (ns)", {}).setdefault(name, []).append(time)
            for image, index in indexes.items():
                rates = [benchmark_rates(directories[name], library, index) for _ in range(RUNS_OF_T)]
                measures.setdefault(f"/T on {image} (printed gen/s)", {}).setdefault(name, []).append(
                    statistics.median(rate[0] for rate in rates))
                measures.setdefault(f"/T on {image} (gen per CPU s)", {}).setdefault(name, []).append(
                    statistics.median(rate[1] for rate in rates))
        print(f"round {round_number + 1} of {arguments.rounds} done", file=sys.stderr)
    print(f"{'measure':<46} {'plain':>12} {'hardened':>12} {'change':>8}")
    for measure, values in measures.items():
        plain = statistics.median(values["plain"])
        hardened = statistics.median(values["hardened"])
        print(f"{measure:<46} {plain:>12.0f} {hardened:>12.0f} {100 * (hardened - plain) / plain:>+7.1f}%")


if __name__ == "__main__":
    main()
