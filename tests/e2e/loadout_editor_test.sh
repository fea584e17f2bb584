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

# The Black Hawk's slots numbered 11, 22, 33, ... where they hold a weapon.
checks slots --size 237813 "$GAME/kor.exe" "$WORK/kor.orig" 1=5016,777,10 3=5236,8,2 \
  10:code=4532,rounds=11 11=4576,22,0 12:rounds=33 13:rounds=44 14:rounds=55 15:rounds=66 16:rounds=77 \
  18:rounds=88 19:rounds=99 20:rounds=110 21:rounds=121 || fail "kor.exe bytes"
cmp -s "$GAME/WEAP.DB" "$WORK/weap.orig" || fail "WEAP.DB lines changed"
echo "loadout editor end-to-end: passed"
