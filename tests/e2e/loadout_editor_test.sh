#!/usr/bin/env bash
# The loadout editor end to end: slots of two helicopters changed with step
# keys and the number prompts, then Q S; the bytes in kor.exe and the lines
# of WEAP.DB are checked.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"

start_at_menu
keys Enter
wait_for "Helicopter:[1] Apache"

# Apache row 1: Right steps 4972 to 5016, R sets 777 rounds.
keys Right
wait_for "20 mm Chain Gun (KOR)"
keys r
wait_for "Enter Number of rounds (0 - 32767?):?"
type_text "12,5"
keys Enter
wait_for "Redo from start"
type_text "777"
keys Enter
wait_for " 1  │5016        777"

# Row 3: S with 2.5 stores 2 shots, F10 types the code of the Stinger.
keys Down Down
keys s
wait_for "Enter Rounds to shoot each time (0-255):?"
type_text "2.5"
keys Enter
keys F10
wait_for "Enter Number:?"
type_text "5236"
keys Enter
wait_for " 3  │5236         8              2 "

# Black Hawk (the cursor keeps its row 3, so Home first): underscore steps slot 10 below weapon 1, the grave accent puts
# the next weapon after it into the empty slot 11, # numbers the rounds.
keys +
wait_for "Helicopter:[2] Black Hawk"
keys Home _
keys Down
keys '`'
keys '#'
wait_for " 2  │4576         22 "
screen_text | grep -qF " 1  │4532         11 " || fail "slot 10 after _ and #"

# End, then - : the cursor comes down to the Apache's last row.
keys End -
wait_for "Helicopter:[1] Apache"
keys Escape
wait_for "Enter Choice"
quit_and_save
expect_clean_end

python3 - "$GAME/kor.exe" "$WORK/kor.orig" <<'PY' || fail "kor.exe bytes"
import struct, sys
new = open(sys.argv[1], 'rb').read()
old = open(sys.argv[2], 'rb').read()
assert len(new) == len(old) == 237813, len(new)
from kor_image import slot_position as pos
from kor_image import read_slot as slot
expected = {i: slot(old, i) for i in range(1, 41)}
expected[1] = (5016, 777, 10)
expected[3] = (5236, 8, 2)
black_hawk = [4532, 4576, 4620, 5148, 5104, 5280, 5236, 0, 5148, 5104, 5280, 5236, 0]
rounds = 11
for k, code in enumerate(black_hawk):
    i = 10 + k
    _, r, s = slot(old, i)
    if code:
        r = rounds
        rounds += 11
    expected[i] = (code, r, s if i != 11 else 0)
for i in range(1, 41):
    assert slot(new, i) == expected[i], (i, slot(new, i), expected[i])
slot_bytes = set()
for i in range(1, 41):
    slot_bytes.update(range(pos(i), pos(i) + 5))
outside = [b for b in range(len(old)) if b not in slot_bytes and new[b] != old[b]]
assert not outside, outside[:5]
PY
cmp -s "$GAME/WEAP.DB" "$WORK/weap.orig" || fail "WEAP.DB lines changed"
echo "loadout editor end-to-end: passed"
