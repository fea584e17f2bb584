#!/usr/bin/env bash
# The mouse and undo end to end, the mouse reports sent to the real program
# as a terminal sends them: a click picks a slot row, a double click opens
# the weapon list on another, the wheel moves the list's highlight and a
# click on the highlighted entry chooses it; then #, Ctrl+Z, Ctrl+Y and
# Q S, and the bytes of kor.exe are checked. Mouse reports are asked for
# only while a screen that answers them is open, and none is left on.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"

# The row number a slot row shows in the marker's colours (blue on white).
marked_row() { screen_cells | grep -n '{34 107 }' | cut -d: -f1; }
marked_row_is() { [ "$(marked_row)" = "$1" ]; }

start_at_menu
assert_no_mouse_mode
click 7 10  # a click at the menu does nothing
keys Enter
wait_for "Helicopter:[1] Apache"
[ "$(mouse_modes)" = 110010 ] || fail "mouse modes in the editor: $(mouse_modes)"

# A click on row 3 (screen row 7) moves the marker there.
click 7 30
poll marked_row_is 7 || fail "the click did not move the marker to row 3 (marked: $(marked_row))"

# A double click on row 4 opens the list; the wheel (once in the X10 form)
# moves the highlight from weapon 1 to weapon 6, and a click on it chooses
# it: weapon 6 is code 4796, 60 rounds, no shots.
double_click 8 20
wait_for "Ctrl-Enter=Edit DB Name"
wheel down 10 10
wheel down 10 10
type_text $'\e[Ma**'
wheel down 10 10
wheel down 10 10
wheel down 10 10
wheel up 10 10
poll row_shows 8 "[  6]" || fail "row 8 of the list is not weapon 6"
click 8 10
wait_for " 4  │4796         60 "
[ "$(marked_row)" = 8 ] || fail "the marker is not on row 4 after the pick"

# # numbers the rounds; Ctrl+Z takes that back, Ctrl+Y makes it again.
keys '#'
wait_for " 4  │4796         33 "
keys C-z
wait_for " 4  │4796         60 "
screen_text | grep -qF " 1  │4972        1200 " || fail "Ctrl+Z did not give slot 1 its rounds back"
keys C-y
wait_for " 4  │4796         33 "
screen_text | grep -qF " 1  │4972         11 " || fail "Ctrl+Y did not number slot 1 again"

# The README viewer pages with the wheel and still closes on a click on its
# top-left corner.
keys Escape
wait_for "Enter Choice"
assert_no_mouse_mode
keys '?'
wait_for "KOREDIT - THE WEAPON LOADOUT EDITOR FOR KOR"
wheel down 12 40
wait_for "or name the folder on the command line:"
wheel up 12 40
wait_for "KOREDIT - THE WEAPON LOADOUT EDITOR FOR KOR"
click 1 1
wait_for "Enter Choice"
assert_no_mouse_mode

quit_and_save
expect_clean_end
assert_no_mouse_mode

# # numbers the Apache's filled slots 11, 22, 33, ...
checks slots "$GAME/kor.exe" "$WORK/kor.orig" 1:rounds=11 3:rounds=22 4=4796,33,0 5:rounds=44 7:rounds=55 8:rounds=66 \
  || fail "kor.exe bytes"
echo "mouse and undo end-to-end: passed"
