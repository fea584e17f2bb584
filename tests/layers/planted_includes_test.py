#!/usr/bin/env python3
"""Plants slips in a copy of the layers' folders and proves that the include
check refuses each one, naming the file and the layer it may not include, and
that it still passes the copy as it is and a layer's own files included.

Usage: planted_includes_test.py LAYER_TABLE SOURCE_DIR
"""
import pathlib
import shutil
import subprocess
import sys
import tempfile

CHECK = pathlib.Path(__file__).with_name("check_includes.py")

# What is planted, where, and what the check must say (None: it must pass).
INCLUDES = [
    ("a header of types only, up from the slot model", "loadout/slots.cpp", '#include "tui/colours.h"',
     "loadout/slots.cpp:2: koredit_loadout includes tui/colours.h of koredit_tui"),
    ("a screen's state, up from the slot model", "loadout/slots.cpp", '#include "editor/editor_state.h"',
     "loadout/slots.cpp:2: koredit_loadout includes editor/editor_state.h of koredit_editor"),
    ("a path found beside the file", "loadout/slots.cpp", '#include "../tui/colours.h"',
     "loadout/slots.cpp:2: koredit_loadout includes tui/colours.h of koredit_tui"),
    ("angle brackets", "loadout/slots.cpp", "#  include <tui/colours.h>",
     "loadout/slots.cpp:2: koredit_loadout includes tui/colours.h of koredit_tui"),
    ("a layer reached only through others", "editor/editor_state.cpp", '#include "fileio/paths.h"',
     "editor/editor_state.cpp:2: koredit_editor includes fileio/paths.h of koredit_fileio"),
    ("the verbs from the app library", "app/main_menu.cpp", '#include "cli/options.h"',
     "app/main_menu.cpp:2: koredit_app includes cli/options.h of koredit_cli"),
    ("the backend from the protocol in its folder", "terminal/key_decoder.cpp", '#include "terminal/ncurses_terminal.h"',
     "terminal/key_decoder.cpp:2: koredit_terminal_protocol includes terminal/ncurses_terminal.h of koredit_terminal"),
    ("a new header of the slot model", "loadout/planted.h", '#include "tui/screen.h"',
     "loadout/planted.h:2: koredit_loadout includes tui/screen.h of koredit_tui"),
    ("a source no layer lists", "loadout/planted.cpp", '#include "loadout/slots.h"',
     "loadout/planted.cpp: belongs to no layer"),
    ("the file layer's calls from the editor's front-end", "app/main_menu.cpp", '#include "fileio/system_calls.h"',
     "app/main_menu.cpp:2: koredit_app includes fileio/system_calls.h of koredit_fileio, "
     "of which it may include only fileio/failure_text.h, fileio/file_error.h"),
    ("a whole-file read from the verbs", "cli/export.cpp", '#include "fileio/posix_file.h"',
     "cli/export.cpp:2: koredit_cli includes fileio/posix_file.h of koredit_fileio, of which it may include only"),
    ("a sys:: call in the editor's front-end", "app/main_menu.cpp", '  sys::Close(3, "kor.exe");',
     "app/main_menu.cpp:2: koredit_app calls the file layer (sys::)"),
    ("the current folder named in the verbs", "cli/list.cpp", "  const int folder = AT_FDCWD;",
     "cli/list.cpp:2: koredit_cli calls the file layer (AT_FDCWD)"),
    ("the failure words in the verbs", "cli/list.cpp", '#include "fileio/failure_text.h"', None),
    ("a file call named in a comment", "app/main_menu.cpp", "// no sys:: call here", None),
    ("a layer's own header by its bare name", "loadout/slot_edits.cpp", '#include "slots.h"', None),
    ("the verbs from the program's entry", "app/main.cpp", '#include "cli/verb_io.h"', None),
]


def plant_include(copy, file, line):
    path = copy / file
    lines = path.read_text().splitlines(keepends=True) if path.exists() else ["// planted\n"]
    lines.insert(1, line + "\n")
    path.write_text("".join(lines))


def plant_depends(table, layer, dep):
    rows = table.read_text().splitlines()
    table.write_text("\n".join(row + " " + dep if row.split()[0] == layer else row for row in rows) + "\n")


def readme_allowing_tui_to_loadout(readme):
    lines = readme.read_text().splitlines(keepends=True)
    at = next(i for i, line in enumerate(lines) if line.startswith("| `loadout/` |"))
    assert lines[at].rstrip().endswith("| nothing |"), lines[at]
    lines[at] = lines[at].rstrip()[: -len("nothing |")] + "`tui` |\n"
    readme.write_text("".join(lines))


def run_check(copy):
    return subprocess.run([sys.executable, str(CHECK), str(copy / "layer_table.txt"), str(copy), str(copy / "architecture.md")],
                          capture_output=True, text=True)


def fresh_copy(table, source, into):
    copy = pathlib.Path(into)
    folders = set()
    for row in table.read_text().splitlines():
        words = row.split()
        folders |= {w.rsplit("/", 1)[0] for w in words[3:words.index("DEPENDS")]}
    for folder in folders:
        shutil.copytree(source / folder, copy / folder)
    shutil.copy(source / "docs" / "architecture.md", copy / "architecture.md")
    shutil.copy(table, copy / "layer_table.txt")
    return copy


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    table, source = pathlib.Path(argv[1]), pathlib.Path(argv[2])
    cases = [("nothing planted", lambda copy: None, None)]
    cases += [(name, lambda copy, f=file, l=line: plant_include(copy, f, l), said) for name, file, line, said in INCLUDES]
    cases += [("a DEPENDS the layer does not use",
               lambda copy: plant_depends(copy / "layer_table.txt", "koredit_loadout", "koredit_tui"),
               "koredit_loadout: DEPENDS on koredit_tui but includes nothing of it"),
              ("an architecture table that allows what the layer table does not",
               lambda copy: readme_allowing_tui_to_loadout(copy / "architecture.md"),
               "loadout may include tui by its architecture table, nothing by the layer table")]
    failures = []
    for name, plant, said in cases:
        with tempfile.TemporaryDirectory() as into:
            copy = fresh_copy(table, source, into)
            plant(copy)
            result = run_check(copy)
        out = result.stdout + result.stderr
        if said is None and result.returncode != 0:
            failures.append(f"{name}: the check refused it:\n{out}")
        elif said is not None and (result.returncode != 1 or said not in out):
            failures.append(f"{name}: the check did not say \"{said}\" (exit {result.returncode}):\n{out}")
        else:
            print(f"{name}: {'passes' if said is None else 'refused'}, as it should")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
