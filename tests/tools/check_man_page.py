#!/usr/bin/env python3
"""Checks that koredit --help fits a terminal of 80 x 24 and that the man page
says everything it says.

Usage: check_man_page.py KOREDIT MAN_PAGE

The help must be at most 24 lines of at most 80 columns. Every line of it
(apart from the one that points to the man page itself) must appear in the
man page's text, with whitespace collapsed, and the page's header must carry
the version that --version prints.
"""
import re
import shlex
import subprocess
import sys

ESCAPES = [(r"\-", "-"), (r"\(ga", "`"), (r"\(aq", "'"), (r"\e", "\\"), (r"\&", "")]
ALTERNATING = {"BR", "RB", "BI", "IB", "IR", "RI"}
JOINED = {"B", "I", "SH", "SS"}


def unescape(text):
    text = re.sub(r"\\f[BIRP]", "", text)
    for escape, plain in ESCAPES:
        text = text.replace(escape, plain)
    return text


def man_text(source):
    words = []
    header = None
    for line in source.splitlines():
        if line.startswith(".\\\""):
            continue
        if line.startswith("."):
            name, _, rest = line[1:].partition(" ")
            args = shlex.split(rest.replace("\\", "\\\\"))
            args = [unescape(a.replace("\\\\", "\\")) for a in args]
            if name == "TH":
                header = args
            elif name in ALTERNATING:
                words.append("".join(args))
            elif name in JOINED:
                words.append(" ".join(args))
            continue
        words.append(unescape(line))
    return " ".join(" ".join(words).split()), header


def main():
    koredit, page = sys.argv[1], sys.argv[2]
    help_text = subprocess.run([koredit, "--help"], capture_output=True, text=True, check=True).stdout
    version = subprocess.run([koredit, "--version"], capture_output=True, text=True, check=True).stdout.strip()
    with open(page, encoding="utf-8") as f:
        text, header = man_text(f.read())

    problems = []
    lines = help_text.splitlines()
    if len(lines) > 24:
        problems.append(f"--help is {len(lines)} lines, more than a terminal of 24 rows shows")
    problems += [f"wider than 80 columns: {line}" for line in lines if len(line) > 80]
    if not header or len(header) < 4 or header[3] != version:
        problems.append(f"the page's header names {header[3] if header and len(header) > 3 else 'no version'}, --version prints {version}")
    for line in help_text.splitlines():
        line = " ".join(line.replace("Usage:", "").split())
        if not line or line.startswith("See man koredit"):
            continue
        if line not in text:
            problems.append(f"missing from the man page: {line}")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
