#!/usr/bin/env bash
# The Windows zip as make windows packs it, here from the Windows test tree:
# its SHA-256 beside it; one folder, koredit-VERSION, with the program, its
# help text, README.txt (its first line carrying the version) and the
# copyright, each text with CR LF line ends and no file named as one of the
# game's; unpacked into a game folder, answering yes to every replacement,
# it leaves the game's files as they were; the help text is README.DOC
# with where to start koredit told for Windows; koredit.exe's version
# information, manifest and icon read back from the program; and the
# unpacked koredit.exe, kept in a folder of its own, shows its help text for
# a game folder without README.DOC.
# Usage: package_test.sh KOREDIT MAKE_DEMO SOURCE_DIR BUILD_DIR CMAKE WINE WINE_PREFIX
# shellcheck source=../e2e/lib.sh
source "$(dirname "$0")/../e2e/lib.sh" "$@"
BUILD_DIR=$4
CMAKE=$5
WINE=$6
WINE_PREFIX=$7

version=$("$KOREDIT" --version | tr -d '\r' | sed -n 's/^koredit //p')
[ -n "$version" ] || fail "koredit.exe --version says no version"
folder=koredit-$version
zip=koredit-$version-windows-x64.zip

# Packed, with its SHA-256 in the form sha256sum checks.
mkdir "$WORK/zip"
"$CMAKE" -DBUILD="$BUILD_DIR" -DOUT="$WORK/zip" -P "$SOURCE_DIR/cmake/windows_zip.cmake" >"$WORK/packed" 2>&1 \
  || fail "the zip was not made: $(cat "$WORK/packed")"
[ -f "$WORK/zip/$zip" ] || fail "no $zip"
(cd "$WORK/zip" && sha256sum --quiet -c "$zip.sha256") || fail "$zip.sha256 does not check"
grep -qxF "$(cat "$WORK/zip/$zip.sha256")" "$WORK/packed" || fail "the SHA-256 line was not printed"

# One folder; nothing else, and nothing named as a game file, in any case.
unzip -Z1 "$WORK/zip/$zip" | LC_ALL=C sort >"$WORK/listing"
diff - "$WORK/listing" <<LIST || fail "the zip holds other files"
$folder/
$folder/README.txt
$folder/copyright.txt
$folder/koredit-help.txt
$folder/koredit-manual.txt
$folder/koredit.exe
LIST
game_name='^(kor\.exe|weap\.db|readme\.doc)(\..*)?$'
while read -r entry; do
  name=${entry%/}
  name=${name##*/}
  if grep -qiE "$game_name" <<<"$name"; then fail "the zip holds $entry, a game file's name"; fi
done <"$WORK/listing"

# The texts: CR LF at the end of every line, the version in README.txt.
mkdir "$WORK/unpacked"
unzip -q "$WORK/zip/$zip" -d "$WORK/unpacked"
unpacked=$WORK/unpacked/$folder
for text in README.txt copyright.txt koredit-help.txt koredit-manual.txt; do
  [ "$(tail -c 2 "$unpacked/$text" | od -An -tx1 | tr -d ' ')" = 0d0a ] || fail "$text does not end in CR LF"
  ! grep -qv $'\r$' "$unpacked/$text" || fail "$text has a line without CR LF: $(grep -nv $'\r$' "$unpacked/$text" | head -1)"
  [ "$(tr -cd '\r' <"$unpacked/$text" | wc -c)" = "$(tr -cd '\n' <"$unpacked/$text" | wc -c)" ] \
    || fail "$text has a CR inside a line"
done
[ "$(head -1 "$unpacked/README.txt")" = "koredit $version for Windows"$'\r' ] \
  || fail "README.txt begins: $(head -1 "$unpacked/README.txt")"
grep -q '@[A-Z_]*@' "$unpacked/README.txt" && fail "README.txt keeps a placeholder: $(grep -m1 '@[A-Z_]*@' "$unpacked/README.txt")"
grep -qiE 'copy.*into the game folder' "$unpacked/README.txt" && fail "README.txt still says to copy into the game folder"
# The help text is README.DOC but for where to start koredit, which it
# tells as Windows does it.
python3 - "$unpacked/koredit-help.txt" "$SOURCE_DIR/docs/README.DOC" <<'PY' || fail "koredit-help.txt is not the help text for Windows"
import sys
help_text, doc = (open(p, 'rb').read() for p in sys.argv[1:3])
heading, after = b"Where to start it\r\n-----------------\r\n", b"WEAP.DB must be there"
start, end = help_text.index(heading) + len(heading), help_text.index(after)
assert help_text[:start] == doc[:doc.index(heading) + len(heading)], "it differs before the section"
assert help_text[end:] == doc[doc.index(after):], "it differs after the section"
section = help_text[start:end]
assert b"/path/to" not in help_text and b"cd " not in section, section
for words in (b"koredit C:\\Games\\KOR", b"onto koredit.exe", b"shortcut"):
    assert words in section, (words, section)
PY
tr -d '\r' <"$unpacked/copyright.txt" | cmp -s - "$SOURCE_DIR/docs/copyright" || fail "copyright.txt is not the copyright"
tr -d '\r' <"$unpacked/koredit-manual.txt" | cmp -s - "$SOURCE_DIR/docs/manual.md" || fail "koredit-manual.txt is not the manual"

# The resources, read from the program in the zip.
python3 "$SOURCE_DIR/tests/wine/pe_resources.py" "$unpacked/koredit.exe" "$version" "$SOURCE_DIR/docs/copyright" \
  >"$WORK/resources" || fail "koredit.exe's resources: $(cat "$WORK/resources")"

# Unpacked into a game folder with its own README.DOC and backups, with
# every file the zip has replaced: the game's files are as they were, and
# the zip's folder is all that is new there.
game_files() {
  find "$GAME" -maxdepth 1 -type f -printf '%f %M %s %i %T@\n' | LC_ALL=C sort
  find "$GAME" -maxdepth 1 -type f -exec sha256sum {} + | LC_ALL=C sort
}
make_game
mv "$GAME/kor.exe" "$GAME/KOR.EXE"
cp "$GAME/KOR.EXE" "$GAME/KOR.EXE.orig"
cp "$GAME/WEAP.DB" "$GAME/WEAP.DB.orig"
entries "$GAME" >"$WORK/entries.before"
game_files >"$WORK/game.before"
unzip -q -o "$WORK/zip/$zip" -d "$GAME"
{ cat "$WORK/entries.before"; echo "$folder"; } | LC_ALL=C sort | diff - <(entries "$GAME" | LC_ALL=C sort) >&2 \
  || fail "the zip unpacked into the game folder put more than its folder there"
game_files | diff "$WORK/game.before" - >&2 || fail "the zip unpacked into the game folder changed the game's files"

# The unpacked koredit.exe in a folder of its own, started on a game folder
# without README.DOC: ? shows the help text beside the program, and with
# that gone, says that no help text is there.
rm "$GAME/README.DOC"
printf "#!/bin/sh\nexec '%s' '%s' '%s' '%s' \"\$@\"\n" \
  "$SOURCE_DIR/tests/wine/run_under_wine.sh" "$WINE_PREFIX" "$WINE" "$unpacked/koredit.exe" >"$WORK/unpacked-koredit"
chmod +x "$WORK/unpacked-koredit"
KOREDIT=$WORK/unpacked-koredit
start_koredit
wait_for "Enter Choice"
keys '?'
wait_for "KOREDIT - THE WEAPON LOADOUT EDITOR FOR KOR"
screen_shows 'drag that folder, or its KOR.EXE, onto koredit.exe' || fail "the help text shown does not say where to start koredit on Windows"
keys Escape
wait_for "Enter Choice"
rm "$unpacked/koredit-help.txt"
keys '?'
wait_for "File not found: README.DOC"
keys x
wait_for "Enter Choice"
quit_without_saving
expect_clean_end
[ -e "$GAME/README.DOC" ] && fail "a README.DOC was put into the game folder"
echo "Windows package: passed"
