#!/usr/bin/env python3
"""Holds koredit's docs to the manual, and the manual to the code.

Usage: check_docs.py SOURCE_DIR KOREDIT CODE_TABLES

SOURCE_DIR holds README.md, docs/ and completion/; KOREDIT is the program
(for --help and --version); CODE_TABLES is the program that prints what the
code has (keys, helicopters, sizes, file names: tests/docs/code_tables.cpp).

docs/manual.md is the one home of each rule. It marks what this check reads
with comments: `<!-- keys: SCREEN -->` before the table of a screen's keys
(the keys in code spans in its first column), `<!-- options -->` before the
table of options, `<!-- helicopters -->` before the table of helicopters and
their slots. The check then finds:

- keys: the manual's keys of the menu, the editor and the weapon list are
  the ones the code's tables act on; the man page's key lists (each after a
  `.\\" keys: SCREEN` comment) and README.DOC's (under THE MAIN MENU, THE
  EDITOR, THE WEAPON LIST, THE RENAME FIELD, THIS VIEWER) name the manual's
  keys of that screen, no more and no fewer; the keys that README.md's key
  table and --help name are keys of the manual;
- options: the manual's options are those of --help, of the man page's
  OPTIONS and of both completion scripts (and the ones taking a value are
  the ones the scripts complete a value for); every option any doc names is
  one of them;
- the helicopters: their names and slot counts in the manual, and their
  names in both completion scripts, are the code's; the man page, README.DOC
  and README.md name each;
- sizes: every "at least W x H" or "smaller than W x H" of a terminal in the
  docs is the smallest size the code draws; the manual names every size the
  code draws, and the man page, README.DOC, README.md and --help name no
  size that neither the code nor the manual has;
- file names: every name of the game's files a doc uses (kor.exe, WEAP.DB,
  README.DOC and what koredit adds to them) is one the manual uses, and the
  manual uses every one the code makes;
- form: --help is at most 22 lines of at most 80 columns, each of them (but
  the one that points to the man page) said in the man page, whose header carries
  the version --version prints; every line of the man page as man shows it
  at 80 columns fits them; README.md names the two build commands near its
  top.

Each disagreement is one line on standard output; the status is 1 when there
is any.
"""
import os
import re
import shlex
import subprocess
import sys

HELP_MOST_LINES = 22
COLUMNS = 80
README_TOP_LINES = 40
BUILD_COMMANDS = ["./koredit-dev demo", "./koredit-dev test"]

# The names the docs give keys.
NAMED_KEY = (r"(?:Ctrl|Alt)\+(?:Enter|End|Home|Left|Right|Up|Down|PgUp|PgDn|Insert|Delete|Break|[A-Z])"
             r"|F(?:1[0-2]|[1-9])|Up|Down|Left|Right|Home|End|PgUp|PgDn|Insert|Delete|Enter|Esc|Tab|Backspace")
KEY_TOKEN = re.compile(rf"(?:{NAMED_KEY}|[A-Za-z]|[-+_~`#?])")
NAMED_KEY_IN_TEXT = re.compile(rf"(?<![\w+])(?:{NAMED_KEY})(?![\w+])")
SIZE = re.compile(r"\b(\d+)\s*(?:x|columns by)\s*(\d+)\b")
SMALLEST_SIZE = re.compile(r"(?:at least|smaller than)\s+(\d+)\s*(?:x|columns by)\s*(\d+)")
GAME_FILE_NAME = re.compile(r"(?<![\w.-])(?:kor\.exe|weap\.db|readme\.doc)(?:\.[a-z0-9-]+)*", re.IGNORECASE)
OPTION = re.compile(r"(?<![\w-])--?[a-zA-Z][a-zA-Z-]*")
LONG_OPTION = re.compile(r"(?<![\w-])--[a-zA-Z][a-zA-Z-]*")
CODE_SPAN = re.compile(r"(`+)(.+?)\1")

README_DOC_SECTIONS = {
    "THE MAIN MENU": "menu",
    "THE EDITOR": "editor",
    "THE WEAPON LIST": "list",
    "THE RENAME FIELD": "rename",
    "THIS VIEWER": "viewer",
}
SCREEN_NAMES = {"menu": "main menu", "editor": "editor", "list": "weapon list", "rename": "rename field",
                "viewer": "README viewer"}


class Problems(list):
    def add(self, text):
        self.append(text)


# --- what the code has -------------------------------------------------------

class CodeTables:
    def __init__(self, text):
        self.keys = {}            # screen -> set of entries ("Esc then Q", "Enter")
        self.confirms = {}        # menu key -> the key its confirmation asks for
        self.helicopters = []     # (name, slot count), in order
        self.sizes = []           # (columns, rows), the smallest first
        self.files = []
        for line in text.splitlines():
            kind, _, rest = line.partition(" ")
            if kind == "key":
                screen, _, entry = rest.partition(" ")
                self.keys.setdefault(screen, set()).add(entry)
                first, _, confirm = entry.partition(" then ")
                if confirm:
                    self.confirms[first] = confirm
            elif kind == "helicopter":
                name, _, count = rest.rpartition(" ")
                self.helicopters.append((name, int(count)))
            elif kind == "size":
                m = SIZE.fullmatch(rest)
                self.sizes.append((int(m.group(1)), int(m.group(2))))
            elif kind == "file":
                self.files.append(rest)


# --- keys --------------------------------------------------------------------

def key_entries(text, confirms, problems=None, where=""):
    """The keys a key cell names: "Up, Down", "+ / -", "R or r", "Esc, then Q"
    (a key followed by the one its confirmation asks for is one entry), the
    words in parentheses left out. Words that are no key names are passed
    over; one that looks like a key name and is none is a problem."""
    text = re.sub(r"\([^)]*\)", " ", text)
    tokens = []
    for word in text.replace(",", " ").split():
        if word in ("/", "then", "or", "and"):
            continue
        if KEY_TOKEN.fullmatch(word):
            tokens.append(word.upper() if len(word) == 1 else word)
        elif problems is not None and (word[0].isupper() or "+" in word):
            problems.add(f"{where}: {word!r} is no key name")
    if len(tokens) == 2 and confirms.get(tokens[0]) == tokens[1]:
        return [f"{tokens[0]} then {tokens[1]}"]
    return tokens


def table_after(lines, start):
    """The rows of the markdown table that begins at or after lines[start]."""
    i = start
    while i < len(lines) and not lines[i].strip().startswith("|"):
        if lines[i].strip():
            return []
        i += 1
    rows = []
    while i < len(lines) and lines[i].strip().startswith("|"):
        cells = [c.strip() for c in lines[i].strip().strip("|").split("|")]
        rows.append(cells)
        i += 1
    return rows[2:]  # the header and its rule


def marked_tables(text, mark):
    """{name: rows} of each table after a <!-- MARK: NAME --> or <!-- MARK --> comment."""
    lines = text.splitlines()
    found = {}
    for i, line in enumerate(lines):
        m = re.fullmatch(rf"\s*<!-- {mark}(?:: (\w+))? -->\s*", line)
        if m:
            found[m.group(1) or ""] = table_after(lines, i + 1)
    return found


def code_spans(cell):
    return [m.group(2).strip() for m in CODE_SPAN.finditer(cell)]


def manual_keys(manual, confirms, problems):
    keys = {}
    for screen, rows in marked_tables(manual, "keys").items():
        entries = set()
        for row in rows:
            spans = code_spans(re.sub(r"\([^)]*\)", " ", row[0]))
            for span in spans:
                if not all(KEY_TOKEN.fullmatch(w) for w in span.split()):
                    problems.add(f"docs/manual.md: `{span}` in the keys of the {SCREEN_NAMES.get(screen, screen)} is no key name")
            entries.update(key_entries(" ".join(spans), confirms))
        keys[screen] = entries
    return keys


def macro_text(line):
    """The text a man page line shows, its font macro and escapes taken off."""
    if line.startswith("."):
        name, _, rest = line[1:].partition(" ")
        args = shlex.split(rest.replace("\\", "\\\\"))
        return " ".join(unescape(a.replace("\\\\", "\\")) for a in args)
    return unescape(line)


def man_keys(source, confirms, problems):
    """{screen: entries} of each list after a .\\" keys: SCREEN comment: the
    tags of its .TP items, or for a paragraph the key names it holds."""
    keys = {}
    lines = source.splitlines()
    for i, line in enumerate(lines):
        m = re.fullmatch(r'\.\\" keys: (\w+)', line)
        if not m:
            continue
        entries = keys.setdefault(m.group(1), set())
        tagged = False
        prose = []
        j = i + 1
        while j < len(lines) and not re.match(r'\.(?:PP|SH|\\" keys:)', lines[j]):
            if lines[j].startswith(".TP"):
                tagged = True
                if j + 1 < len(lines):
                    entries.update(key_entries(macro_text(lines[j + 1]), confirms, problems,
                                               f"docs/koredit.1:{j + 2}"))
                j += 2
                continue
            prose.append(macro_text(lines[j]))
            j += 1
        if not tagged:
            entries.update(NAMED_KEY_IN_TEXT.findall(" ".join(prose)))
    return keys


def readme_doc_keys(text, confirms, problems):
    """{screen: entries} of README.DOC's key lists: under each section's
    heading, the lines indented by two blanks, the keys before the gap of
    two blanks or more."""
    keys = {}
    lines = text.splitlines()
    screen = None
    for n, line in enumerate(lines):
        if n + 1 < len(lines) and re.fullmatch(r"-{3,}", lines[n + 1]) and line.strip():
            screen = README_DOC_SECTIONS.get(line.strip())
            if screen:
                keys[screen] = set()
            continue
        if screen and re.match(r"  \S", line):
            column = re.split(r"\s{2,}", line.strip(), maxsplit=1)[0]
            keys[screen].update(key_entries(column, confirms, problems, f"docs/README.DOC:{n + 1}"))
    for heading, screen in README_DOC_SECTIONS.items():
        if screen not in keys:
            problems.add(f"docs/README.DOC: no section {heading}")
    return keys


def compare_sets(problems, what, ours, theirs, our_name, their_name):
    for item in sorted(theirs - ours):
        problems.add(f"{their_name} names {what} {item}, {our_name} does not")
    for item in sorted(ours - theirs):
        problems.add(f"{our_name} names {what} {item}, {their_name} does not")


# --- options -----------------------------------------------------------------

def manual_options(manual):
    rows = marked_tables(manual, "options").get("", [])
    options, with_value = set(), set()
    for row in rows:
        for span in code_spans(row[0]):
            words = span.split()
            if words and words[0].startswith("-"):
                options.add(words[0])
                if len(words) > 1:
                    with_value.add(words[0])
    return options, with_value


def man_section(source, name):
    m = re.search(rf"^\.SH {re.escape(name)}\n(.*?)(?=^\.SH |\Z)", source, re.S | re.M)
    return m.group(1) if m else ""


def man_options(source):
    section = man_section(source, "OPTIONS").splitlines()
    options = set()
    for i, line in enumerate(section):
        if line.startswith(".TP") and i + 1 < len(section):
            options.update(OPTION.findall(macro_text(section[i + 1])))
    return options


def bash_completion(text):
    m = re.search(r'local options="([^"]*)"', text)
    options = {w for w in (m.group(1).split() if m else []) if w != "--"}
    with_value = set()
    for arm in re.findall(r"^\s*([-\w |]+)\)\s*$", text, re.M):
        with_value.update(w for w in arm.replace("|", " ").split() if w.startswith("--"))
    m = re.search(r"_koredit_helicopters=\(([^)]*)\)", text)
    names = shlex.split(m.group(1)) if m else []
    return options, with_value, names


def zsh_helicopters(text):
    m = re.search(r"compadd .*? -- (.*)$", text, re.M)
    return [n.strip() for n in shlex.split(m.group(1))] if m else []


def zsh_completion(text):
    options, with_value = set(), set()
    text = text.replace("$verbs", "").replace("'", "").replace('"', "")
    for short, long in re.findall(r"\{(-\w),(--[\w-]+)\}\[", text):
        options.update((short, long))
    for option, value in re.findall(r"(?<![\w-])(--[\w-]+)(=?)\[", text):
        options.add(option)
        if value:
            with_value.add(option)
    return options, with_value


# --- the man page as man shows it ----------------------------------------------

ESCAPES = [(r"\-", "-"), (r"\(ga", "`"), (r"\(aq", "'"), (r"\(dq", '"'), (r"\e", "\\"), (r"\&", "")]
ALTERNATING = {"BR", "RB", "BI", "IB", "IR", "RI"}
JOINED = {"B", "I", "SH", "SS"}


def unescape(text):
    text = re.sub(r"\\f[BIRP]", "", text)
    for escape, plain in ESCAPES:
        text = text.replace(escape, plain)
    return text


def man_text(source):
    """The page's words, whitespace collapsed, and the arguments of .TH."""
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


def man_rendered(page):
    env = dict(os.environ, MANWIDTH=str(COLUMNS), LC_ALL="C.UTF-8")
    for name in ("MANPAGER", "PAGER", "MAN_KEEP_FORMATTING", "MANOPT", "MANROFFOPT"):
        env.pop(name, None)
    return subprocess.run(["man", "-l", page], capture_output=True, text=True, check=True, env=env).stdout


# --- the check -----------------------------------------------------------------

def read(root, path):
    with open(os.path.join(root, path), encoding="utf-8", newline="") as f:
        return f.read()


def run(program, *args):
    return subprocess.run([program, *args], capture_output=True, text=True, check=True).stdout


def check(root, koredit, code_tables_program):
    problems = Problems()
    code = CodeTables(run(code_tables_program))
    help_text = run(koredit, "--help")
    version = run(koredit, "--version").strip()
    manual = read(root, "docs/manual.md")
    man_source = read(root, "docs/koredit.1")
    readme_doc = read(root, "docs/README.DOC").replace("\r\n", "\n")
    readme = read(root, "README.md")
    bash = read(root, "completion/koredit.bash")
    zsh = read(root, "completion/_koredit")
    man_plain, header = man_text(man_source)
    docs = {"docs/manual.md": manual, "docs/koredit.1": man_plain, "docs/README.DOC": readme_doc,
            "README.md": readme, "--help": help_text}
    for name in sorted(os.listdir(os.path.join(root, "docs"))):
        if name.endswith(".md") and name != "manual.md":
            docs["docs/" + name] = read(root, "docs/" + name)
    if os.path.exists(os.path.join(root, "CONTRIBUTING.md")):
        docs["CONTRIBUTING.md"] = read(root, "CONTRIBUTING.md")

    # Keys.
    confirms = code.confirms
    manual_key_sets = manual_keys(manual, confirms, problems)
    for screen in code.keys:
        if screen not in manual_key_sets:
            problems.add(f"docs/manual.md has no table of the keys of the {SCREEN_NAMES[screen]} (<!-- keys: {screen} -->)")
            continue
        compare_sets(problems, f"on the {SCREEN_NAMES[screen]} the key", code.keys[screen], manual_key_sets[screen],
                     "the code", "docs/manual.md")
    for doc_name, doc_keys in (("docs/koredit.1", man_keys(man_source, confirms, problems)),
                               ("docs/README.DOC", readme_doc_keys(readme_doc, confirms, problems))):
        for screen, ours in manual_key_sets.items():
            if screen not in doc_keys:
                problems.add(f"{doc_name} has no list of the keys of the {SCREEN_NAMES.get(screen, screen)}")
                continue
            compare_sets(problems, f"on the {SCREEN_NAMES.get(screen, screen)} the key", ours, doc_keys[screen],
                         "docs/manual.md", doc_name)
    every_key = set().union(*manual_key_sets.values()) if manual_key_sets else set()
    every_token = {t for entry in every_key for t in entry.split(" then ")}
    readme_lines = readme.splitlines()
    for i, line in enumerate(readme_lines):
        if re.fullmatch(r"\|\s*Key\s*\|.*", line.strip()):
            for row in table_after(readme_lines, i):
                for entry in key_entries(row[0], confirms, problems, "README.md"):
                    if entry not in every_key:
                        problems.add(f"README.md names the key {entry}, docs/manual.md does not")
    for key in sorted(set(NAMED_KEY_IN_TEXT.findall(help_text)) - every_token):
        problems.add(f"--help names the key {key}, docs/manual.md does not")

    # Options.
    options, with_value = manual_options(manual)
    if not options:
        problems.add("docs/manual.md has no table of options (<!-- options -->)")
    bash_options, bash_with_value, bash_names = bash_completion(bash)
    zsh_options, zsh_with_value = zsh_completion(zsh)
    zsh_names = zsh_helicopters(zsh)
    for name, theirs in (("--help", set(OPTION.findall(help_text))), ("the man page's OPTIONS", man_options(man_source)),
                         ("completion/koredit.bash", bash_options), ("completion/_koredit", zsh_options)):
        compare_sets(problems, "the option", options, theirs, "docs/manual.md", name)
    for name, theirs in (("completion/koredit.bash", bash_with_value), ("completion/_koredit", zsh_with_value)):
        compare_sets(problems, "a value after the option", with_value, theirs, "docs/manual.md", name)
    for name, text in (("docs/koredit.1", man_plain), ("docs/README.DOC", readme_doc), ("README.md", readme)):
        for option in sorted(set(LONG_OPTION.findall(text)) - options):
            problems.add(f"{name} names the option {option}, docs/manual.md does not")

    # The helicopters.
    code_names = [name for name, _ in code.helicopters]
    rows = marked_tables(manual, "helicopters").get("", [])
    manual_helicopters = []
    for row in rows:
        spans = code_spans(row[0])
        counts = re.findall(r"\d+", row[1]) if len(row) > 1 else []
        manual_helicopters.append((spans[0] if spans else row[0], int(counts[-1]) if counts else 0))
    if manual_helicopters != code.helicopters:
        problems.add(f"docs/manual.md names the helicopters and their slots {manual_helicopters}, the code {code.helicopters}")
    for name, names in (("completion/koredit.bash", bash_names), ("completion/_koredit", zsh_names)):
        if names != code_names:
            problems.add(f"{name} completes the helicopters {names}, the code names {code_names}")
    for name, text in (("docs/koredit.1", man_plain), ("docs/README.DOC", readme_doc), ("README.md", readme)):
        for helicopter in code_names:
            if not re.search(rf"\b{re.escape(helicopter)}\b", text):
                problems.add(f"{name} does not name the helicopter {helicopter}")

    # Sizes.
    smallest = code.sizes[0]
    for name, text in docs.items():
        said = [(int(w), int(h)) for w, h in SMALLEST_SIZE.findall(" ".join(text.split()))]
        for size in said:
            if size != smallest:
                problems.add(f"{name} says the terminal must be at least {size[0]} x {size[1]}; "
                             f"the code draws at {smallest[0]} x {smallest[1]}")
        if not said and name in ("docs/manual.md", "docs/koredit.1", "docs/README.DOC", "README.md"):
            problems.add(f"{name} does not say how large the terminal must be")
    manual_sizes = {(int(w), int(h)) for w, h in SIZE.findall(manual)}
    for size in code.sizes:
        if size not in manual_sizes:
            problems.add(f"docs/manual.md does not name the size {size[0]} x {size[1]} the code draws at")
    for name in ("docs/koredit.1", "docs/README.DOC", "README.md", "--help"):
        for w, h in SIZE.findall(docs[name]):
            if (int(w), int(h)) not in manual_sizes | set(code.sizes):
                problems.add(f"{name} names the size {w} x {h}, docs/manual.md does not")

    # File names.
    manual_files = {f.lower() for f in GAME_FILE_NAME.findall(manual)}
    for file in code.files:
        if file.lower() not in manual_files:
            problems.add(f"docs/manual.md does not name {file}, a file the code reads or writes")
    for name, text in docs.items():
        if name == "docs/manual.md":
            continue
        for file in sorted({f for f in GAME_FILE_NAME.findall(text) if f.lower() not in manual_files}):
            problems.add(f"{name} names the file {file}, docs/manual.md does not")

    # Form: --help, the man page, the README's top.
    help_lines = help_text.splitlines()
    if len(help_lines) > HELP_MOST_LINES:
        problems.add(f"--help is {len(help_lines)} lines, more than {HELP_MOST_LINES} (a terminal of 24 rows "
                     "would scroll its first line away under the prompts)")
    problems.extend(f"--help is wider than {COLUMNS} columns: {line}" for line in help_lines if len(line) > COLUMNS)
    if not header or len(header) < 4 or header[3] != version:
        problems.add(f"the man page's header names {header[3] if header and len(header) > 3 else 'no version'}, "
                     f"--version prints {version}")
    for line in help_lines:
        line = " ".join(line.replace("Usage:", "").split())
        if line and "man koredit" not in line and line not in man_plain:
            problems.add(f"missing from the man page: {line}")
    for line in man_rendered(os.path.join(root, "docs/koredit.1")).splitlines():
        if len(line.rstrip()) > COLUMNS:
            problems.add(f"the man page shows a line of {len(line.rstrip())} columns: {line.strip()}")
    top = "\n".join(readme_lines[:README_TOP_LINES])
    for command in BUILD_COMMANDS:
        if command not in top:
            problems.add(f"README.md does not give {command} in its first {README_TOP_LINES} lines")
    return problems


def main():
    if len(sys.argv) != 4:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    problems = check(*sys.argv[1:])
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
