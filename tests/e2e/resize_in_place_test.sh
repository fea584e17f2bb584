#!/usr/bin/env bash
# The window changed from 80 x 25 to 80 x 24 and back while the editor, the
# weapon list and its rename field are open: each is drawn again in the
# other layout with its marker, highlight, page and typed text, and comes
# back to exactly what it showed; the keys after each change still work.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"

# wait_row N TEXT : until row N holds TEXT.
wait_row() { poll row_shows "$1" "$2" || fail "row $1 never held: $2"; }

# resized COLS ROWS : the window made that size, and koredit done drawing in
# it. The window alone is no sign: tmux shows the old screen cut or
# uncovered at once, and may tell koredit of the change only later, after
# keys sent meanwhile. koredit reads the wake of the change's signal.
resized() { taken resize_window "$1" "$2"; }

# The window at 24 rows, then at 25 again, where it must look as before.
to_24_and_back() {
  screen_cells > "$WORK/at25"
  resized 80 24
  [ "$(screen_text | wc -l)" = 24 ] || fail "the window is not 24 rows high"
  "$@"
  resized 80 25
  wait_for_cells "$WORK/at25"
}

# The editor at 24 rows is its rows 1 to 24 at 25, the marker included.
editor_at_24() {
  head -n 24 "$WORK/at25" > "$WORK/editor24"
  for ((i = 0; i < 100; i++)); do screen_cells | sed -n 1,24p | cmp -s - "$WORK/editor24" && return 0; sleep 0.1; done
  fail "the editor at 24 rows"
}

start_at_menu
keys Enter
wait_for "Helicopter:[1] Apache"
keys + Down Down
wait_for "Helicopter:[2] Black Hawk"
to_24_and_back editor_at_24
keys Down Right
wait_for " 4  │5192 "

# The weapon list on its second page: entries 22 to 32 at 25 rows, 21 to 32
# at 24, entry 22 highlighted in both.
picker_at_24() {
  wait_row 3 "║[ 21]"
  row 4 | grep -qF "║[ 22]" || fail "entry 22 on row 4"
  row 23 | grep -qF "╚" || fail "the frame's bottom on row 23"
  screen_cells | sed -n 4p | grep -qF "{34 107 }[" || fail "entry 22 not highlighted: $(screen_cells | sed -n 4p)"
}
keys Enter
wait_for "Ctrl-Enter=Edit DB Name"
keys NPage
wait_for "║[ 22]"
row 3 | grep -qF "║[ 22]" || fail "the page of 21 starts at 22"
to_24_and_back picker_at_24

# The rename field: what is typed stays through both changes.
keys C-j
type_text "Ab"
wait_for "Ab"
resized 80 24
wait_row 24 "Ab"
type_text "c"
wait_row 24 "Abc"
resized 80 25
wait_row 25 "Abc"
keys Enter
wait_for "[ 22] Abc"
keys Enter
wait_for " 4  │5500 "
keys Escape
wait_for "Enter Choice"
quit_and_save
expect_clean_end
grep -qF "5500,Abc" "$GAME/WEAP.DB" || fail "the renamed entry in WEAP.DB: $(cat "$GAME/WEAP.DB")"
echo "resize in place end-to-end: passed"
