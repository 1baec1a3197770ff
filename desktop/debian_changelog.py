#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Makes the Debian package's changelog from CHANGELOG.md, so that the two
never disagree:

    debian_changelog.py CHANGELOG.md VERSION MAINTAINER OUTPUT

CHANGELOG.md holds one section a version, newest first, each headed
"## VERSION - YYYY-MM-DD" with "### Added", "### Changed" or "### Fixed"
under it and "- " items below those (continued on lines of their own). Each
section becomes a Debian entry whose items are grouped by those headings.
VERSION, the project version, must be the newest section's. A malformed file
fails with the line that is wrong."""

import datetime
import re
import sys

PACKAGE = "ostrel-life"
HEADINGS = ("Added", "Changed", "Fixed")
VERSION_HEADING = re.compile(r"^## (\d+(?:\.\d+)+) - (\d{4}-\d{2}-\d{2})$")


class ChangelogError(Exception):
    pass


def parse(text):
    """[(version, date, [(heading, [item text])])], in the file's order."""
    releases = []
    heading = None
    for number, line in enumerate(text.splitlines(), 1):
        def wrong(why):
            return ChangelogError(f"CHANGELOG.md:{number}: {why}: {line}")
        if line.startswith("## "):
            match = VERSION_HEADING.match(line)
            if not match:
                raise wrong('a version\'s heading is "## VERSION - YYYY-MM-DD"')
            try:
                date = datetime.date.fromisoformat(match.group(2))
            except ValueError:
                raise wrong("no such date") from None
            releases.append((match.group(1), date, []))
            heading = None
        elif line.startswith("### "):
            if not releases:
                raise wrong("a heading before the first version")
            heading = line[4:].strip()
            if heading not in HEADINGS:
                raise wrong("the headings are " + ", ".join(HEADINGS))
            if any(name == heading for name, _ in releases[-1][2]):
                raise wrong("the heading comes twice in one version")
            releases[-1][2].append((heading, []))
        elif line.startswith("- "):
            if heading is None:
                raise wrong("an item outside Added, Changed or Fixed")
            releases[-1][2][-1][1].append(line[2:].strip())
        elif line.startswith("  ") and line.strip():
            if heading is None or not releases[-1][2][-1][1]:
                raise wrong("a continued line without an item")
            items = releases[-1][2][-1][1]
            items[-1] += " " + line.strip()
        elif line.strip() and releases:
            raise wrong("within a version only headings and items")
    if not releases:
        raise ChangelogError("CHANGELOG.md: no version")
    for version, _, groups in releases:
        if not groups or any(not items for _, items in groups):
            raise ChangelogError(f"CHANGELOG.md: {version} has a heading without items, or none")
    for newer, older in zip(releases, releases[1:]):
        if version_key(newer[0]) <= version_key(older[0]) or newer[1] < older[1]:
            raise ChangelogError(f"CHANGELOG.md: {newer[0]} stands before {older[0]}, "
                                 "but is not newer (newest first)")
    return releases


def version_key(version):
    return tuple(int(part) for part in version.split("."))


def wrapped(text, first, rest, width=79):
    lines, line = [], first
    for word in text.split():
        if len(line) + 1 + len(word) > width and line.strip() not in ("", "-"):
            lines.append(line)
            line = rest + word
        else:
            line += ("" if line.endswith(" ") else " ") + word
    lines.append(line)
    return "\n".join(lines)


def debian_changelog(releases, maintainer):
    entries = []
    for version, date, groups in releases:
        body = []
        for heading, items in groups:
            body.append(f"  * {heading}:")
            body.extend(wrapped(item, "    - ", "      ") for item in items)
        stamp = datetime.datetime(date.year, date.month, date.day, tzinfo=datetime.timezone.utc)
        entries.append(f"{PACKAGE} ({version}) unstable; urgency=medium\n\n" + "\n".join(body) +
                       f"\n\n -- {maintainer}  {stamp.strftime('%a, %d %b %Y %H:%M:%S +0000')}\n")
    return "\n".join(entries)


def main(arguments):
    if len(arguments) != 4:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    source, version, maintainer, output = arguments
    try:
        with open(source, encoding="utf-8") as file:
            releases = parse(file.read())
        if releases[0][0] != version:
            raise ChangelogError(f"CHANGELOG.md: the newest version is {releases[0][0]}, "
                                 f"but the project's is {version} (CMakeLists.txt)")
    except ChangelogError as error:
        print(error, file=sys.stderr)
        return 1
    with open(output, "w", encoding="utf-8") as file:
        file.write(debian_changelog(releases, maintainer))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
