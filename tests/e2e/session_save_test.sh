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

# A weapon picked from the list comes with its rounds and shots.
checks slots "$GAME/kor.exe" "$WORK/kor.orig" 3:code=5236,rounds=250 4=4664,30,0 || fail "kor.exe bytes"
cmp -s "$GAME/kor.exe.orig" "$WORK/kor.orig" || fail "the backup is not the original kor.exe"

# The field of a never-named weapon starts blank: no zero byte.
checks database "$GAME/WEAP.DB" "$WORK/weap.orig" --add '4664,Big Gun' || fail "WEAP.DB lines"
cmp -s "$GAME/WEAP.DB.orig" "$WORK/weap.orig" || fail "the backup is not the original WEAP.DB"
echo "session saved end-to-end: passed"
