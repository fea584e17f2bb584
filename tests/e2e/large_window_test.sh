#!/usr/bin/env bash
# koredit in a window of 120 x 40: the 80 x 25 screen stands centred (rows
# 8 to 32, columns 21 to 100) with the rest in the terminal's own colours,
# and the mouse hits the screen's cell under it: clicks on slot rows move
# the marker, a double click there opens the weapon list, a click beside
# the screen does nothing, and the viewer closes by its top-left cell.
WINDOW_COLS=120
WINDOW_ROWS=40
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"

# The screen's row R, column C in the window.
at_row() { echo $((7 + $1)); }
at_col() { echo $((20 + $1)); }

start_at_menu
screen_text | sed -n 8p | grep -qxF "$(printf '%20s' '')KOR EDITOR 2.0 koredit $(screen_text | sed -n 8p | sed -E 's/.*koredit ([^ ]+) by.*/\1/') by the koredit developers" \
  || fail "the menu's title on row 8 from column 21"
[ -z "$(screen_text | sed -n '1,7p;33,40p' | tr -d ' \n')" ] || fail "rows above or below the screen not blank"
screen_cells | sed -n 8p | grep -q '^{- - }                    {' || fail "the margin is not in the terminal's colours: $(screen_cells | sed -n 8p)"

keys Enter
wait_for "Helicopter:[1] Apache"
# Slot row 3 is screen row 7; a click on row 5's screen row beside the
# screen is dropped.
click "$(at_row 7)" "$(at_col 10)"
click "$(at_row 9)" 5
keys Right
wait_for " 3  │5236 "
screen_text | grep -qF " 5  │5104 " || fail "slot row 5 changed"

# A double click on slot row 5 is Enter there: the weapon list opens.
double_click "$(at_row 9)" "$(at_col 30)"
wait_for "Ctrl-Enter=Edit DB Name"
keys Escape
wait_for " 5  │5104 "

# The viewer, closed by a click on its top-left cell.
keys '?'
wait_for "KOREDIT - THE WEAPON LOADOUT EDITOR FOR KOR"
click "$(at_row 1)" "$(at_col 1)"
wait_for "Helicopter:[1] Apache"
keys Escape
wait_for "Enter Choice"
quit_and_save
expect_clean_end

checks slots "$GAME/kor.exe" "$WORK/kor.orig" 3:code+=44 || fail "kor.exe bytes"
echo "large window end-to-end: passed"
