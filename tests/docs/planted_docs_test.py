#!/usr/bin/env python3
"""Runs the docs check on copies of the docs, of --help and of the code's
tables with one disagreement planted in each, and expects each to fail with
the words that name it; the copy with nothing planted must pass.

Usage: planted_docs_test.py SOURCE_DIR KOREDIT CODE_TABLES
"""
import os
import shutil
import stat
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "check_docs.py")

MAN_EDITOR_KEY = ".B F1\nall shots of the helicopter to 0\n"
CODE_MENU_ESC = "key menu Esc then Q\n"

# What is planted (in which file, the text replaced and its replacement),
# and the words the check must say of it. "--help" and "tables" stand for
# the output of koredit --help and of the code's tables.
PLANTS = [
    ("a key the man page names in the editor and the manual does not",
     "docs/koredit.1", MAN_EDITOR_KEY, MAN_EDITOR_KEY + ".TP\n.B F5\nthe shots to 5\n",
     "docs/koredit.1 names on the editor the key F5, docs/manual.md does not"),
    ("a key of the weapon list the man page leaves out",
     "docs/koredit.1", ".B Alt+G Alt+N\n", ".B Alt+G\n",
     "docs/manual.md names on the weapon list the key Alt+N, docs/koredit.1 does not"),
    ("a wrong size in the man page",
     "docs/koredit.1", "The terminal must be at least 80 x 24.", "The terminal must be at least 80 x 25.",
     "docs/koredit.1 says the terminal must be at least 80 x 25; the code draws at 80 x 24"),
    ("README.DOC's old wrong size",
     "docs/README.DOC", "at least 80 columns by 24 rows", "at least 80 columns by 25 rows",
     "docs/README.DOC says the terminal must be at least 80 x 25; the code draws at 80 x 24"),
    ("a key of the main menu README.DOC leaves out",
     "docs/README.DOC", "  W          write the loadout, unsaved changes too, to a loadout file\n", "",
     "docs/manual.md names on the main menu the key W, docs/README.DOC does not"),
    ("a confirmation README.DOC gives another key",
     "docs/README.DOC", "  Esc, Q     quit", "  Esc, S     quit",
     "docs/README.DOC names on the main menu the key S, docs/manual.md does not"),
    ("an option missing from the bash completion",
     "completion/koredit.bash", "--names --help", "--help",
     "docs/manual.md names the option --names, completion/koredit.bash does not"),
    ("an option missing from the zsh completion",
     "completion/_koredit", "  '--force[", "  '--forced[",
     "docs/manual.md names the option --force, completion/_koredit does not"),
    ("a helicopter misnamed in the bash completion",
     "completion/koredit.bash", '"Black Hawk"', '"Blackhawk"',
     "completion/koredit.bash completes the helicopters"),
    ("a helicopter missing from the zsh completion",
     "completion/_koredit", " 'Osprey '", "",
     "completion/_koredit completes the helicopters"),
    ("a key of the editor missing from the manual",
     "docs/manual.md", "| `F2` | the helicopter's built-in defaults |\n", "",
     "the code names on the editor the key F2, docs/manual.md does not"),
    ("a key name the manual misspells",
     "docs/manual.md", "| `F10` |", "| `F10` `Ctrl+Entre` |",
     "docs/manual.md: `Ctrl+Entre` in the keys of the editor is no key name"),
    ("a slot count the manual gets wrong",
     "docs/manual.md", "| `Black Hawk` | 1 to 13 |", "| `Black Hawk` | 1 to 12 |",
     "docs/manual.md names the helicopters and their slots"),
    ("an option the manual leaves out",
     "docs/manual.md", "| `--names` |", "| names |",
     "--help names the option --names, docs/manual.md does not"),
    ("a file name the man page has and the manual has not",
     "docs/koredit.1", "into kor.exe.unsaved.txt beside kor.exe", "into kor.exe.saved.txt beside kor.exe",
     "docs/koredit.1 names the file kor.exe.saved.txt, docs/manual.md does not"),
    ("a man page line wider than man shows",
     "docs/koredit.1", ".B koredit \\-\\-restore ~/dos/kor\n",
     ".B koredit \\-\\-restore ~/dos/kor/and/a/folder/name/so/long/that/the/line/runs/past/eighty/columns\n",
     "the man page shows a line of"),
    ("a key the code acts on and the manual does not name",
     "tables", "key editor F2\n", "key editor F2\nkey editor F5\n",
     "the code names on the editor the key F5, docs/manual.md does not"),
    ("a confirmation the code asks another key for",
     "tables", CODE_MENU_ESC, "key menu Esc then X\n",
     "the code names on the main menu the key Esc then X, docs/manual.md does not"),
    ("a helicopter the code names otherwise",
     "tables", "helicopter Osprey 9\n", "helicopter Chinook 9\n",
     "docs/manual.md names the helicopters and their slots"),
    ("a smallest size the code changes",
     "tables", "size 80 x 24\n", "",
     "docs/manual.md says the terminal must be at least 80 x 24; the code draws at 80 x 25"),
    ("--help a line too long for 24 rows",
     "--help", "  --names", "  --nothing  a line more\n  --names",
     "--help is 23 lines, more than 22"),
    ("--help naming an option the manual has not",
     "--help", "  --names ", "  --name ",
     "--help names the option --name, docs/manual.md does not"),
]


def copy_tree(source, to):
    for part in ("README.md", "CONTRIBUTING.md"):
        if os.path.exists(os.path.join(source, part)):
            shutil.copy(os.path.join(source, part), to)
    shutil.copytree(os.path.join(source, "completion"), os.path.join(to, "completion"))
    os.mkdir(os.path.join(to, "docs"))
    for name in os.listdir(os.path.join(source, "docs")):
        path = os.path.join(source, "docs", name)
        if os.path.isfile(path):
            shutil.copy(path, os.path.join(to, "docs"))


def plant(path, old, new):
    with open(path, encoding="utf-8", newline="") as f:
        text = f.read()
    crlf = "\r\n" in text
    if crlf:
        old, new = old.replace("\n", "\r\n"), new.replace("\n", "\r\n")
    if text.count(old) != 1:
        raise SystemExit(f"cannot plant in {path}: {old!r} stands there {text.count(old)} times")
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(text.replace(old, new))


def program(path, text_file, version_of=None):
    """A program that prints text_file (and for --version what version_of prints)."""
    with open(path, "w") as f:
        f.write("#!/bin/sh\n")
        if version_of:
            f.write(f'[ "$1" = --version ] && exec "{version_of}" --version\n')
        f.write(f'exec cat "{text_file}"\n')
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)


def run_check(work, koredit, tables):
    done = subprocess.run([sys.executable, CHECK, work, koredit, tables], capture_output=True, text=True)
    return done.returncode, done.stdout + done.stderr


def main():
    source, koredit, tables = sys.argv[1:4]
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        for n, (what, where, old, new, expected) in enumerate([(None, None, None, None, None)] + PLANTS):
            work = os.path.join(scratch, str(n))
            os.mkdir(work)
            copy_tree(source, work)
            help_file = os.path.join(work, "help.txt")
            tables_file = os.path.join(work, "tables.txt")
            with open(help_file, "w") as f:
                f.write(subprocess.run([koredit, "--help"], capture_output=True, text=True, check=True).stdout)
            with open(tables_file, "w") as f:
                f.write(subprocess.run([tables], capture_output=True, text=True, check=True).stdout)
            if where == "--help":
                plant(help_file, old, new)
            elif where == "tables":
                plant(tables_file, old, new)
            elif where:
                plant(os.path.join(work, where), old, new)
            program(os.path.join(work, "koredit"), help_file, version_of=koredit)
            program(os.path.join(work, "tables"), tables_file)
            status, said = run_check(work, os.path.join(work, "koredit"), os.path.join(work, "tables"))
            if what is None:
                if status != 0:
                    failures.append(f"the copy with nothing planted fails the check:\n{said}")
                continue
            if status != 1 or expected not in said:
                failures.append(f"{what}: the check gave status {status} and said:\n{said}"
                                f"(expected status 1 and: {expected})")
    for failure in failures:
        print(failure)
    print(f"{len(PLANTS)} planted disagreements, {len(failures)} not found as they should be")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
