#!/usr/bin/env python3
"""Checks that every layer includes only itself and the layers in its DEPENDS.

Usage: check_includes.py LAYER_TABLE SOURCE_DIR [ARCHITECTURE]

LAYER_TABLE is the table the build writes from its koredit_layer() and
koredit_program() calls, one row a line:
    NAME library|program SOURCES FILE... DEPENDS NAME...
Every .h and .cpp file in the folders of those sources (and below them)
belongs to one row: the one that lists it, else the one that lists the .cpp
of the same name, else the only library of its folder. Each of its #include lines that names a
file of the project (as the compiler finds it: beside the file, then from
SOURCE_DIR) must name a file of its own row or of a row in its DEPENDS; each
row in DEPENDS must be included somewhere in the row's files, so that the
table lists what a layer uses and nothing more. The front-ends (app/ and
cli/) make no file call: of the file layer they may include only the
headers in NARROW (the failure words), and no line of their code names the
file layer's calls (sys::, AT_FDCWD). With ARCHITECTURE (docs/architecture.md), the "May
include" column of its table must give, for each folder (or
file) it names, the folders that the table lets it include.
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')
SECTION = "# Architecture"
CELL_NAME = re.compile(r"`([^`]+)`")
# What a layer may include of a layer in its DEPENDS where it may not
# include all of it: the front-ends ask the game folder's services for every
# file they read or write, and only put a failure in words.
FAILURE_WORDS = {"fileio/failure_text.h", "fileio/file_error.h"}
NARROW = {
    ("koredit_app", "koredit_fileio"): FAILURE_WORDS,
    ("koredit_cli", "koredit_fileio"): FAILURE_WORDS,
}
# The file layer's calls by name, which no line of a narrowed layer's code
# may name.
FILE_CALL = re.compile(r"\bsys::|\bAT_FDCWD\b")


class Layer:
    def __init__(self, name, sources, depends, is_program):
        self.name = name
        self.sources = sources
        self.depends = depends
        self.is_program = is_program
        self.folders = {s.rsplit("/", 1)[0] for s in sources}


def read_table(path):
    layers = {}
    for number, line in enumerate(pathlib.Path(path).read_text().splitlines(), 1):
        words = line.split()
        if not words:
            continue
        if len(words) < 4 or words[1] not in ("library", "program") or words[2] != "SOURCES" or "DEPENDS" not in words:
            sys.exit(f"{path}:{number}: not a row of the layer table: {line}")
        at = words.index("DEPENDS")
        layers[words[0]] = Layer(words[0], words[3:at], words[at + 1:], words[1] == "program")
    return layers


def owners(layers, root, errors):
    """Each .h and .cpp file of the layers' folders, relative to root, with its layer."""
    listed = {source: layer for layer in layers.values() for source in layer.sources}
    libraries = {}
    for layer in layers.values():
        if len(layer.folders) != 1:
            errors.append(f"{layer.name}: its SOURCES lie in more than one folder: {', '.join(sorted(layer.folders))}")
        if not layer.is_program:
            for folder in layer.folders:
                libraries.setdefault(folder, []).append(layer)
    owner = {}
    folders = {f for layer in layers.values() for f in layer.folders}
    for top in sorted(folders):
        for path in sorted((root / top).rglob("*")):
            folder = path.parent.relative_to(root).as_posix()
            if path.suffix not in (".h", ".cpp") or (folder != top and folder in folders):
                continue  # not code, or in a folder of layers of its own
            name = f"{folder}/{path.name}"
            cpp = f"{folder}/{path.stem}.cpp"
            if name in listed:
                owner[name] = listed[name]
            elif path.suffix == ".h" and cpp in listed:
                owner[name] = listed[cpp]
            elif path.suffix == ".h" and len(libraries.get(folder, [])) == 1:
                owner[name] = libraries[folder][0]
            else:
                errors.append(f"{name}: belongs to no layer: list it in the SOURCES of one")
    return owner


def included_files(path, root):
    """(line number, the project file named) for each #include of one."""
    for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
        match = INCLUDE.match(line)
        if not match:
            continue
        quoted, angled = match.groups()
        places = [path.parent / quoted, root / quoted] if quoted else [root / angled]
        found = next((p.resolve() for p in places if p.is_file()), None)
        if found is not None:
            yield number, found.relative_to(root).as_posix() if found.is_relative_to(root) else None


def check_includes(layers, root, owner, errors):
    used = {name: set() for name in layers}
    for name, layer in sorted(owner.items()):
        for number, target in included_files(root / name, root):
            place = f"{name}:{number}"
            if target is None:
                errors.append(f"{place}: includes a file outside the project")
                continue
            other = owner.get(target)
            if other is None:
                errors.append(f"{place}: includes {target}, which is no layer's file")
            elif other is not layer:
                used[layer.name].add(other.name)
                narrow = NARROW.get((layer.name, other.name))
                if other.name not in layer.depends:
                    allowed = ", ".join(layer.depends) or "nothing"
                    errors.append(f"{place}: {layer.name} includes {target} of {other.name}, "
                                  f"which is not in its DEPENDS ({allowed})")
                elif narrow is not None and target not in narrow:
                    errors.append(f"{place}: {layer.name} includes {target} of {other.name}, "
                                  f"of which it may include only {', '.join(sorted(narrow))}")
    for layer in layers.values():
        for dep in layer.depends:
            if dep not in layers:
                errors.append(f"{layer.name}: DEPENDS on {dep}, which is not in the layer table")
            elif dep not in used[layer.name]:
                errors.append(f"{layer.name}: DEPENDS on {dep} but includes nothing of it")


def check_file_calls(layers, root, owner, errors):
    """No line of code of a narrowed layer names a call of the file layer."""
    narrowed = {name for name, _ in NARROW}
    for name, layer in sorted(owner.items()):
        if layer.name not in narrowed:
            continue
        for number, line in enumerate((root / name).read_text(errors="replace").splitlines(), 1):
            code = line.split("//", 1)[0]
            if FILE_CALL.search(code):
                errors.append(f"{name}:{number}: {layer.name} calls the file layer ({FILE_CALL.search(code).group()}): "
                              f"ask the game folder's services")


def readme_rows(readme, errors):
    """The Architecture table's rows: what each names (a folder "x" or a
    file "x/y.cpp") and the folders of its last column."""
    text = pathlib.Path(readme).read_text()
    start = text.find(SECTION)
    if start < 0:
        errors.append(f"{readme}: has no {SECTION} section")
        return {}
    rows = {}
    in_table = False
    for line in text[start:].splitlines():
        if line.startswith("|"):
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            if not in_table:
                in_table = True
                if "May include" not in cells[-1]:
                    errors.append(f"{readme}: the architecture table's last column is not \"May include\"")
                continue
            key = CELL_NAME.findall(cells[0])
            if not key:
                continue  # the header's rule
            rows[key[0].rstrip("/")] = {n.rstrip("/") for n in CELL_NAME.findall(cells[-1])}
        elif in_table:
            break
    return rows


def check_readme(layers, readme, errors):
    rows = readme_rows(readme, errors)
    # A program whose source the README names gets that row; every other
    # layer the row of its folder, which lists the folders beside its own.
    expected = {}
    for layer in layers.values():
        key = next((s for s in layer.sources if s in rows), None)
        folder = next(iter(layer.folders))
        row = expected.setdefault(key or folder, set())
        for dep in layer.depends:
            if dep in layers:
                row |= layers[dep].folders
        if key is None:
            row.discard(folder)
    for key in sorted(expected.keys() | rows.keys()):
        if key not in rows:
            errors.append(f"{readme}: the architecture table has no row for {key}")
        elif key not in expected:
            errors.append(f"{readme}: the architecture table names {key}, which is no layer")
        elif rows[key] != expected[key]:
            says = ", ".join(sorted(rows[key])) or "nothing"
            table = ", ".join(sorted(expected[key])) or "nothing"
            errors.append(f"{readme}: {key} may include {says} by its architecture table, {table} by the layer table")


def main(argv):
    if len(argv) not in (3, 4):
        sys.exit(__doc__)
    layers = read_table(argv[1])
    root = pathlib.Path(argv[2]).resolve()
    errors = []
    owner = owners(layers, root, errors)
    check_includes(layers, root, owner, errors)
    check_file_calls(layers, root, owner, errors)
    if len(argv) == 4:
        check_readme(layers, argv[3], errors)
    for error in errors:
        print(error)
    if errors:
        return 1
    print(f"{len(owner)} files of {len(layers)} layers include only what the layer table allows")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
