#!/usr/bin/env bash
# One whole editing session saved, with the keys every console carries (the
# Windows build runs it under wine too, and must leave the same bytes): the
# cursor moved, a slot's weapon stepped with a key and its rounds typed at a
# prompt, a weapon renamed in the weapon list and picked into the slot
# below, then Q S; every byte of kor.exe and WEAP.DB is checked.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"

start_at_menu
keys Enter
wait_for "Helicopter:[1] Apache"

# Slot 3: Right steps the HellFire (5192) to the next weapon, R types 250 rounds.
keys Down Down
keys Right
wait_for " 3  │5236 "
keys r
wait_for "Enter Number of rounds (0 - 32767?):?"
type_text "250"
keys Enter
wait_for " 3  │5236        250 "

# Slot 4: the weapon list, entry 3 renamed (Ctrl+J is Ctrl+Enter) and picked.
keys Down Enter
wait_for "Ctrl-Enter=Edit DB Name║Tab=Toggle"
keys Down Down C-j
type_text "Big Gun"
keys Enter
wait_for "║[  3] Big Gun"
keys Enter
wait_for " 4  │4664         30 "
screen_shows "│Big Gun" || fail "slot 4 does not show the new name"

keys Escape
wait_for "Enter Choice"
quit_and_save
expect_clean_end

python3 - "$GAME/kor.exe" "$WORK/kor.orig" <<'PY' || fail "kor.exe bytes"
import sys
from kor_image import read_slot, slot_position
new, old = (open(p, 'rb').read() for p in sys.argv[1:3])
assert len(new) == len(old), len(new)
expected = {i: read_slot(old, i) for i in range(1, 41)}
expected[3] = (5236, 250, expected[3][2])
expected[4] = (4664, 30, 0)  # a weapon picked from the list comes with its rounds and shots
for i in range(1, 41):
    assert read_slot(new, i) == expected[i], (i, read_slot(new, i), expected[i])
records = set()
for i in (3, 4):
    records.update(range(slot_position(i), slot_position(i) + 5))
outside = [b for b in range(len(old)) if b not in records and new[b] != old[b]]
assert not outside, outside[:5]
PY
cmp -s "$GAME/kor.exe.orig" "$WORK/kor.orig" || fail "the backup is not the original kor.exe"

expected=$WORK/weap.expected
python3 - "$WORK/weap.orig" > "$expected" <<'PY'
import sys
lines = open(sys.argv[1], 'rb').read().split(b'\r\n')[:-1]
lines.append(b'4664,Big Gun')  # the field of a never-named weapon starts blank: no zero byte
lines.sort(key=lambda l: int(l.split(b',')[0]))
sys.stdout.buffer.write(b''.join(l + b'\r\n' for l in lines))
PY
cmp -s "$GAME/WEAP.DB" "$expected" || { diff <(cat -A "$expected") <(cat -A "$GAME/WEAP.DB") >&2; fail "WEAP.DB lines"; }
cmp -s "$GAME/WEAP.DB.orig" "$WORK/weap.orig" || fail "the backup is not the original WEAP.DB"
echo "session saved end-to-end: passed"
