# Start-up on kor.exe and WEAP.DB files that are not what they should be:
# links, folders, FIFOs, files too short or very long, a megabyte on one
# line, zero bytes, noise, a quote never closed. Each run either reaches a
# working menu or shows the fault and the file with "Hit any key to return
# to system", ends with status 1 after a key and writes nothing; none hangs
# (every wait has its time limit) and the terminal always comes back.
source "$(dirname "$0")/lib.sh" "$@"

# noise TAG SIZE FILE : SIZE bytes that look random, the same on every run.
noise() {
  python3 - "$1" "$2" "$3" <<'PY'
import hashlib, sys
tag, size, path = sys.argv[1].encode(), int(sys.argv[2]), sys.argv[3]
out = bytearray()
i = 0
while len(out) < size:
    out += hashlib.sha256(b'%s %d' % (tag, i)).digest()
    i += 1
open(path, 'wb').write(out[:size])
PY
}

row() { screen_text | sed -n "${1}p"; }

# entry N NAME : the picker's row text for entry N, the name padded to the
# list's width.
entry() { python3 -c 'import sys; print("║[%3d] %-32s║" % (int(sys.argv[1]), sys.argv[2]))' "$1" "$2"; }

# --- Files that end the start-up ---------------------------------------

kor_dangling_link() {
  mkdir "$WORK/nowhere"
  rm "$GAME/kor.exe"
  ln -s "$WORK/nowhere/kor.exe" "$GAME/kor.exe"
}
kor_link_loop() {
  rm "$GAME/kor.exe"
  ln -s kor.exe "$GAME/kor.exe"
}
kor_link_to_device() {
  rm "$GAME/kor.exe"
  ln -s /dev/zero "$GAME/kor.exe"
}
kor_folder() {
  rm "$GAME/kor.exe"
  mkdir "$GAME/kor.exe"
}
kor_fifo() {
  rm "$GAME/kor.exe"
  mkfifo "$GAME/kor.exe"
}
db_folder() {
  rm "$GAME/WEAP.DB"
  mkdir "$GAME/WEAP.DB"
}
db_fifo() {
  rm "$GAME/WEAP.DB"
  mkfifo "$GAME/WEAP.DB"
}
db_megabyte_of_digits() { python3 -c "import sys; open(sys.argv[1], 'wb').write(b'1' * 2**20)" "$GAME/WEAP.DB"; }
# One byte more than the megabyte a database may have.
db_over_a_megabyte() { python3 -c "import sys; open(sys.argv[1], 'wb').write(b'4576,Gun\r\n' + b' ' * (2**20 - 9))" "$GAME/WEAP.DB"; }
# The first field that reads as a number other than 0 is the "6" at byte
# 378, on the fourth line as the reader counts them (line ends at bytes 160,
# 267 and 299).
db_noise() { noise WEAP.DB 65536 "$GAME/WEAP.DB"; }

while IFS='|' read -r setup message <&3; do
  make_game
  "$setup"
  if [ -d "$WORK/nowhere" ]; then record_files "$GAME" "$WORK/nowhere"; else record_files; fi
  start_koredit_watched
  wait_for "Hit any key to return to system"
  [ "$(row 1)" = "$message" ] || fail "$setup: row 1 is '$(row 1)', not '$message'"
  [ "$(row 2)" = "Hit any key to return to system" ] || fail "$setup: row 2"
  keys x
  wait_exit
  expect_ending "exit 1"
  [ "$(cat "$WORK/stderr")" = "koredit: $message" ] || fail "$setup: stderr: $(cat "$WORK/stderr")"
  assert_terminal_restored
  assert_nothing_written
  end_run
  rm -rf "$WORK/nowhere"
done 3<<'CASES'
kor_dangling_link|File not found: kor.exe
kor_link_loop|Too many levels of symbolic links: kor.exe
kor_link_to_device|Path/File access error: kor.exe (not a regular file)
kor_folder|Path/File access error: kor.exe (Is a directory)
kor_fifo|Path/File access error: kor.exe (not a regular file)
db_folder|Path/File access error: WEAP.DB (Is a directory)
db_fifo|Path/File access error: WEAP.DB (not a regular file)
db_megabyte_of_digits|WEAP.DB line 1: number 1111111111111111... is outside -32768 to 32767
db_over_a_megabyte|WEAP.DB is larger than 1 MB (1048576 bytes), more than a weapons database holds
db_noise|WEAP.DB line 4: weapon code 6 is outside the table
CASES

# --- kor.exe: files that work ---------------------------------------------

# Starts koredit and steps slot 1 from weapon 10 to 11 (code 4972 to 5016),
# back at the main menu.
step_slot_1() {
  start_koredit
  wait_for "Enter Choice"
  keys Enter
  wait_for " 1  │4972        1200 "
  keys Right
  wait_for " 1  │5016        1200 "
  keys Escape
  wait_for "Enter Choice"
}

# The same, then Q S and a clean end.
step_slot_1_and_save() {
  step_slot_1
  quit_and_save
  expect_clean_end
}

# A link to a good file elsewhere: Q S writes through the link, which stays.
make_game
mkdir "$WORK/elsewhere"
mv "$GAME/kor.exe" "$WORK/elsewhere/kor.exe"
ln -s "$WORK/elsewhere/kor.exe" "$GAME/kor.exe"
step_slot_1_and_save
[ "$(readlink "$GAME/kor.exe")" = "$WORK/elsewhere/kor.exe" ] || fail "kor.exe is no longer the link"
python3 - "$WORK/elsewhere/kor.exe" "$WORK/kor.orig" <<'PY' || fail "the linked kor.exe"
import struct, sys
new, old = open(sys.argv[1], 'rb').read(), open(sys.argv[2], 'rb').read()
assert new == old[:237610] + struct.pack('<h', 5016) + old[237612:], 'not exactly slot 1 changed'
PY
end_run
rm -rf "$WORK/elsewhere"

# Shorter than the slot area: the demo file cut after LENGTH bytes. Slot
# bytes past the end read as 0; Q S asks first, as the file cannot be the
# game's program, and after S writes every record back at its offset, so
# the file grows to the end of the last record, the gap before it zero.
for cut in "0|it is empty" "10|it is 10 bytes" "237700|it is 237,700 bytes"; do
  length=${cut%%|*}
  make_game
  truncate -s "$length" "$GAME/kor.exe"
  cp "$GAME/kor.exe" "$WORK/kor.short"
  start_koredit
  wait_for "Enter Choice"
  keys Enter
  if [ "$length" -gt 237610 ]; then wait_for " 1  │4972        1200 "; else wait_for " 1  │ -           - "; fi
  keys Escape
  wait_for "Enter Choice"
  keys Q
  wait_for "S=Quit and Save"
  keys s
  wait_for "(${cut#*|})"
  wait_for "S=Save anyway"
  keys s
  wait_exit
  expect_clean_end
  python3 - "$GAME/kor.exe" "$WORK/kor.short" "$WORK/kor.orig" <<'PY' || fail "kor.exe cut at $length bytes"
import sys
new, short, demo = (open(p, 'rb').read() for p in sys.argv[1:4])
from kor_image import slot_position as pos
expected = bytearray(short + bytes(237813 - len(short)))
for i in range(1, 41):
    for b in range(pos(i), pos(i) + 5):
        expected[b] = demo[b] if b < len(short) else 0
assert new == bytes(expected), [b for b in range(len(expected)) if b >= len(new) or new[b] != expected[b]][:5]
PY
  end_run
done

# Several megabytes: a DOS program of noise all through, the demo's slot
# records at their offsets. Q S after one change writes that change and
# nothing else, with no question.
make_game
noise kor.exe 4194304 "$GAME/kor.exe"
python3 - "$GAME/kor.exe" "$WORK/kor.orig" <<'PY'
import sys
data = bytearray(open(sys.argv[1], 'rb').read())
demo = open(sys.argv[2], 'rb').read()
data[237610:237813] = demo[237610:237813]
data[0:2] = b'MZ'
open(sys.argv[1], 'wb').write(data)
PY
cp "$GAME/kor.exe" "$WORK/kor.long"
step_slot_1_and_save
python3 - "$GAME/kor.exe" "$WORK/kor.long" <<'PY' || fail "the long kor.exe"
import struct, sys
new, old = open(sys.argv[1], 'rb').read(), open(sys.argv[2], 'rb').read()
assert len(new) == len(old) == 4194304, len(new)
assert new == old[:237610] + struct.pack('<h', 5016) + old[237612:], 'not exactly slot 1 changed'
PY
end_run

# --- Files put in the place of the ones read, while koredit runs ----------

# WEAP.DB swapped for a link to a file outside the folder while the menu
# waits: Esc Q does not save through it, says why and comes back to the
# menu. Then kor.exe replaced by a copy: Q S writes into neither file. With
# the names leading to the files read again, Q S saves the edit kept.
make_game
mkdir "$WORK/outside"
echo "not to be touched" > "$WORK/outside/file"
step_slot_1
mv "$GAME/WEAP.DB" "$WORK/weap.kept"
ln -s "$WORK/outside/file" "$GAME/WEAP.DB"
keys Escape
wait_for "Q=quit"
keys q
wait_for "WEAP.DB changed since koredit started: it is now a link to another file"
keys x
wait_for "Enter Choice"
[ "$(cat "$WORK/outside/file")" = "not to be touched" ] || fail "the save went through the link"
rm "$GAME/WEAP.DB"
mv "$WORK/weap.kept" "$GAME/WEAP.DB"
mv "$GAME/kor.exe" "$WORK/kor.kept"
cp "$WORK/kor.kept" "$GAME/kor.exe"
keys Q
wait_for "S=Quit and Save"
keys s
wait_for "kor.exe changed since koredit started: another file was put in its place"
keys x
wait_for "Enter Choice"
cmp -s "$GAME/kor.exe" "$WORK/kor.orig" || fail "the copy put in the place of kor.exe was written"
cmp -s "$WORK/kor.kept" "$WORK/kor.orig" || fail "the kor.exe opened was written"
cmp -s "$GAME/WEAP.DB" "$WORK/weap.orig" || fail "WEAP.DB saved after kor.exe failed"
rm "$GAME/kor.exe"
mv "$WORK/kor.kept" "$GAME/kor.exe"
quit_and_save
expect_clean_end
python3 - "$GAME/kor.exe" "$WORK/kor.orig" <<'PY' || fail "the edit kept through the refusals"
import struct, sys
new, old = open(sys.argv[1], 'rb').read(), open(sys.argv[2], 'rb').read()
assert new == old[:237610] + struct.pack('<h', 5016) + old[237612:], 'not exactly slot 1 changed'
PY
[ "$(ls "$GAME" | sort | tr '\n' ' ')" = "README.DOC WEAP.DB kor.exe kor.exe.orig " ] || fail "files left: $(ls "$GAME")"
end_run
rm -rf "$WORK/outside"

# --- WEAP.DB: files that work -------------------------------------------

# db_case : WEAP.DB written from the python code on stdin, koredit started,
# the picker opened; the caller checks it, then db_case_end quits with Esc Q
# and compares the saved WEAP.DB with $WORK/weap.expected.
db_case() {
  make_game
  python3 - "$GAME/WEAP.DB" "$WORK/weap.expected"
  start_koredit
  wait_for "Enter Choice"
  keys Enter
  wait_for "Helicopter:[1] Apache"
  keys Enter
  wait_for "Ctrl-Enter=Edit DB Name"
}
db_case_end() {
  keys Escape Escape
  wait_for "Enter Choice"
  quit_without_saving
  expect_clean_end
  cmp -s "$GAME/kor.exe" "$WORK/kor.orig" || fail "$1: kor.exe changed after Esc Q"
  cmp -s "$GAME/WEAP.DB" "$WORK/weap.expected" || fail "$1: WEAP.DB as saved"
  end_run
}

# Most of a megabyte on one line: the name keeps its first 30 characters.
db_case <<'PY'
import sys
open(sys.argv[1], 'wb').write(b'4576,' + b'A' * (2**20 - 64) + b'\r\n4620,Second\r\n')
open(sys.argv[2], 'wb').write(b'4576,' + b'A' * 30 + b'\r\n4620,Second\r\n')
PY
[ "$(row 3)" = "   $(entry 1 "$(printf 'A%.0s' {1..30})")∞Gun Description" ] || fail "entry 1 of the long line"
row 4 | grep -qF "$(entry 2 Second)" || fail "entry 2 after the long line"
db_case_end "a megabyte on one line"

# A megabyte of zero bytes: they are dropped, the database is empty.
db_case <<'PY'
import sys
open(sys.argv[1], 'wb').write(bytes(2**20))
open(sys.argv[2], 'wb').write(b'')
PY
row 3 | grep -qF "$(entry 1 "Unknown Item")" || fail "entry 1 from zero bytes"
[ "$(screen_text | grep -c '] Unknown Item ')" = 21 ] || fail "every shown entry is unknown"
db_case_end "zero bytes"

# A quote never closed: the name runs to the end of the file, line ends and
# all, cut at 30 characters; it is saved in quotes and reads back the same.
db_case <<'PY'
import sys
open(sys.argv[1], 'wb').write(b'4576,Gun One\r\n4620,"Big Gun\r\n4664,Third\r\n')
open(sys.argv[2], 'wb').write(b'4576,Gun One\r\n4620,"Big Gun\r\n4664,Third\r\n"\r\n')
PY
row 4 | grep -qF "$(entry 2 "Big Gun♪◙4664,Third♪◙")" || fail "entry 2 of the open quote"
row 5 | grep -qF "$(entry 3 "Unknown Item")" || fail "entry 3 after the open quote"
db_case_end "a quote never closed"

# Names of noise (every byte but the line ends, comma, quote, blank, tab and
# zero): shown as glyphs, no byte reaches the terminal as a control, so the
# list keeps its frame; saved, the file is the same bytes again.
db_case <<'PY'
import hashlib, sys
lines = []
for i in range(1, 33):
    name = bytearray()
    j = 0
    while len(name) < 30:
        for b in hashlib.sha256(b'name %d %d' % (i, j)).digest():
            if b not in b'\r\n,"\x20\t\x00' and len(name) < 30:
                name.append(b)
        j += 1
    lines.append(b'%d,%s\r\n' % (4532 + 44 * i, bytes(name)))
for path in sys.argv[1:3]:
    open(path, 'wb').write(b''.join(lines))
PY
screen_text | python3 -c '
import sys
rows = sys.stdin.read().split("\n")
listed = [r for r in rows[2:23]]
assert all(len(r) >= 43 and r[3] == "\u2551" and r[42] == "\u2551" for r in listed), "frame broken"
assert [r[4:10] for r in listed] == ["[%3d] " % i for i in range(1, 22)], "entry numbers"
' || fail "the list of noise names"
db_case_end "names of noise"
echo "hostile files end-to-end: passed"
