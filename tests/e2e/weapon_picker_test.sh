#!/usr/bin/env bash
# The weapon picker end to end: an entry renamed with typed text, another
# marked with Alt+G, a weapon picked into a slot; Esc Q then leaves kor.exe
# as it was and writes the names into WEAP.DB.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"

start_at_menu
keys Enter
wait_for "Helicopter:[1] Apache"
keys Enter
wait_for "Ctrl-Enter=Edit DB Name║Tab=Toggle"
screen_text | grep -qF "║[  3] Unknown Item" || fail "entry 3 should start absent"

# Ctrl+J is Ctrl+Enter: rename entry 3 in the field on row 25.
keys Down Down C-j
type_text "Big Gun"
keys Enter
wait_for "║[  3] Big Gun"

# Alt+G marks entry 5.
keys Down Down M-g
wait_for "║[  5] {GUN - Not Sure}"

# Tab shows the codes; then pick entry 3 with Enter.
keys Tab
wait_for "Big Gun                       [  4664]"
keys Up Up Enter
wait_for " 1  │4664         30             -         │Big Gun"

keys Escape
wait_for "Enter Choice"
quit_without_saving
expect_clean_end
cmp -s "$GAME/kor.exe" "$WORK/kor.orig" || fail "kor.exe changed after Esc Q"

# Entry 3 was never named: its field started blank, and only the name typed
# is written, no zero byte after it.
checks database "$GAME/WEAP.DB" "$WORK/weap.orig" --add '4664,Big Gun' --add '4752,{GUN - Not Sure}' \
  || fail "WEAP.DB lines"
echo "weapon picker end-to-end: passed"
