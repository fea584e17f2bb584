#!/usr/bin/env bash
# WEAP.DB files that are not what they should be, and still work: most of a
# megabyte on one line, a megabyte of zero bytes, a quote never closed,
# names of noise. The weapon list shows them, keeps its frame, and Esc Q
# saves what it read.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"

# entry N NAME : the picker's row text for entry N, the name padded to the
# list's width.
entry() { python3 -c 'import sys; print("║[%3d] %-32s║" % (int(sys.argv[1]), sys.argv[2]))' "$1" "$2"; }

# db_case : WEAP.DB written from the python code on stdin, koredit started,
# the picker opened; the caller checks it, then db_case_end marks the
# highlighted entry with Alt+N (a change, so that Esc Q writes WEAP.DB),
# quits with Esc Q and compares the saved WEAP.DB with $WORK/weap.expected.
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
  keys M-n
  wait_for "{Not Sure}"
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
open(sys.argv[2], 'wb').write(b'4576,' + b'A' * 30 + b'\r\n4620,Second\r\n4664,{Not Sure}\r\n')
PY
[ "$(row 3)" = "   $(entry 1 "$(printf 'A%.0s' {1..30})")∞Gun Description" ] || fail "entry 1 of the long line"
row 4 | grep -qF "$(entry 2 Second)" || fail "entry 2 after the long line"
keys Down Down
wait_for "$(entry 3 "Unknown Item")"
db_case_end "a megabyte on one line"

# A megabyte of zero bytes: they are dropped, the database is empty; the
# file written at its first change holds none.
db_case <<'PY'
import sys
open(sys.argv[1], 'wb').write(bytes(2**20))
open(sys.argv[2], 'wb').write(b'4576,{Not Sure}\r\n')
PY
row 3 | grep -qF "$(entry 1 "Unknown Item")" || fail "entry 1 from zero bytes"
[ "$(screen_text | grep -c '] Unknown Item ')" = 21 ] || fail "every shown entry is unknown"
db_case_end "zero bytes"

# A quote never closed: the name runs to the end of the file, line ends and
# all, cut at 30 characters; it is saved in quotes and reads back the same.
db_case <<'PY'
import sys
open(sys.argv[1], 'wb').write(b'4576,Gun One\r\n4620,"Big Gun\r\n4664,Third\r\n')
open(sys.argv[2], 'wb').write(b'4576,Gun One\r\n4620,"Big Gun\r\n4664,Third\r\n"\r\n4664,{Not Sure}\r\n')
PY
row 4 | grep -qF "$(entry 2 "Big Gun♪◙4664,Third♪◙")" || fail "entry 2 of the open quote"
row 5 | grep -qF "$(entry 3 "Unknown Item")" || fail "entry 3 after the open quote"
keys Down Down
wait_for "$(entry 3 "Unknown Item")"
db_case_end "a quote never closed"

# Names of noise (every byte but the line ends, comma, quote, blank, tab and
# zero): shown as glyphs, no byte reaches the terminal as a control, so the
# list keeps its frame; saved, the file is the same bytes again but for the
# entry marked.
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
open(sys.argv[1], 'wb').write(b''.join(lines))
lines[0] = b'4576,{Not Sure}\r\n'
open(sys.argv[2], 'wb').write(b''.join(lines))
PY
screen_text | python3 -c '
import sys
rows = sys.stdin.read().split("\n")
listed = [r for r in rows[2:23]]
assert all(len(r) >= 43 and r[3] == "\u2551" and r[42] == "\u2551" for r in listed), "frame broken"
assert [r[4:10] for r in listed] == ["[%3d] " % i for i in range(1, 22)], "entry numbers"
' || fail "the list of noise names"
db_case_end "names of noise"
echo "hostile database end-to-end: passed"
