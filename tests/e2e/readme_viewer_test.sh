#!/usr/bin/env bash
# "?" shows README.DOC in its window, pages with PgDn, End and Home, closes
# with Esc; a README.DOC of DOS line ends and a Ctrl+Z shows as DOS showed it.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"

start_at_menu
keys '?'
wait_for "KOREDIT - THE WEAPON LOADOUT EDITOR FOR KOR"
[ -z "$(row 1 | tr -d ' ')" ] || fail "the list does not begin with an empty row"
row 2 | grep -q "^KOREDIT - THE WEAPON LOADOUT EDITOR FOR KOR *↑$" || fail "row 2: first line and the up arrow"
row 23 | grep -q "↓$" || fail "row 23: the down arrow"
row 3 | grep -q "█$" || fail "row 3: the thumb on the first page"

keys NPage
wait_for "or name the folder on the command line:"
screen_text | grep -qF "KOREDIT - THE WEAPON" && fail "PgDn did not turn the page"
row 2 | grep -q "^or name the folder on the command line:" || fail "page 2 starts with line 24"

# Entry n (line n of the file) stands on row n mod 24 + 1 of its page.
last_row=$(( $(wc -l < "$GAME/README.DOC") % 24 + 1 ))
keys End
wait_for "The terminal is given back as it was on every way out."
row "$last_row" | grep -q "^- The terminal is given back as it was on every way out." || fail "last line on row $last_row"

keys_taken Up Down Enter    # do nothing
row "$last_row" | grep -q "^- The terminal is given back" || fail "Up, Down or Enter moved the list"

keys Home
wait_for "KOREDIT - THE WEAPON LOADOUT EDITOR FOR KOR"
keys Escape
wait_for "Enter Choice: [Esc/Q/R/Enter]"
screen_text | grep -qF "KOREDIT - THE WEAPON" && fail "the window was not closed"

# A README.DOC as DOS editors wrote it: lines ended by a CR alone, the text
# ended by a Ctrl+Z.
printf 'first DOS line\rsecond DOS line\r\x1athe rest after the end\r' > "$GAME/README.DOC"
keys '?'
wait_for "second DOS line"
row 2 | grep -q "^first DOS line *↑$" || fail "a CR alone did not end the line"
row 3 | grep -q "^second DOS line *█$" || fail "row 3: the second line"
screen_text | grep -qF "the rest after the end" && fail "the text went on past the Ctrl+Z"
keys Escape
wait_for "Enter Choice: [Esc/Q/R/Enter]"

quit_without_saving
expect_clean_end
echo "README viewer end-to-end: passed"
