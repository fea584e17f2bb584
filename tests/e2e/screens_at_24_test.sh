#!/usr/bin/env bash
# A whole session in a window of 80 x 24, the size a new terminal opens at:
# the menu, the Black Hawk's thirteen rows with the help block under them,
# F10's refusal and the question again, R, the weapon list with its frame,
# help box, page of 20 and rename field, the README viewer, then Q S; the
# bytes of kor.exe and the renamed entry in WEAP.DB are checked.
WINDOW_ROWS=24
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"

start_at_menu
row 10 | grep -qF "Enter Choice: [Esc/Q/R/Enter]" || fail "the menu's prompt row"
keys Enter
wait_for "Helicopter:[1] Apache"
keys + End
wait_for "Helicopter:[2] Black Hawk"
row 17 | grep -qF " 13 │" || fail "the Black Hawk's row 13 on screen row 17"
row 20 | grep -qF "F1=Make All Shots = 0" || fail "the help block"
row 21 | grep -qF "[Enter] Bring up DB" || fail "the help block's last line"
[ "$(row 22)" = "$(printf '─%.0s' {1..80})" ] || fail "the rule under the help block on row 22"

# The weapon list on row 13 (slot 22): a page of 20, the help box beside
# the frame's bottom on row 23, the rename field on row 24.
keys Enter
wait_for "Ctrl-Enter=Edit DB Name"
row 23 | grep -qF "╚" || fail "the frame's bottom on row 23"
row 23 | grep -qF "Ctrl-Enter=Edit DB Name║Tab=Toggle" || fail "the help box's text on row 23"
keys NPage
wait_for "║[ 21]"
row 3 | grep -qF "║[ 21]" || fail "the second page starts at entry 21"
keys End C-j
type_text "Twenty Four"
wait_for "Twenty Four"
row 24 | grep -qF "Twenty Four" || fail "the rename field on row 24"
keys Enter
wait_for "[ 32] Twenty Four"
keys Enter
wait_for " 13 │5940        320 "

# R, then F10 on row 12 with a refusal: "Redo from start" and the question
# again stay on the screen.
keys r
wait_for "Enter Number of rounds (0 - 32767?):?"
type_text 333
keys Enter
wait_for " 13 │5940        333 "
keys Up F10
wait_for "Enter Number:?"
type_text "1,2"
keys Enter
wait_for "Redo from start"
row 23 | grep -qF "Redo from start" || fail "Redo from start on row 23"
row 24 | grep -qF "Enter Number:?" || fail "the question again on row 24"
type_text 5192
keys Enter
wait_for " 12 │5192 "

# The README viewer: a window of 23 rows, its bar's down arrow on row 22.
keys '?'
wait_for "KOREDIT - THE WEAPON LOADOUT EDITOR FOR KOR"
row 22 | grep -qF "↓" || fail "the scroll bar's down arrow on row 22"
keys Escape
wait_for "Helicopter:[2] Black Hawk"
keys Escape
wait_for "Enter Choice"
quit_and_save
expect_clean_end

checks slots --size 237813 "$GAME/kor.exe" "$WORK/kor.orig" 21:code=5192 22=5940,333,0 || fail "kor.exe bytes"
grep -qF "5940,Twenty Four" "$GAME/WEAP.DB" || fail "the renamed entry in WEAP.DB: $(cat "$GAME/WEAP.DB")"
echo "screens at 80 x 24 end-to-end: passed"
