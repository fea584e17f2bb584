#!/usr/bin/env bash
# The break's screen, Ctrl+C typed on each screen with a slot change not
# saved, at 80 x 25 and at 80 x 24: the window cleared in the normal
# colours, "*Break*", where the change went and the key on it, and nothing
# of the screen it was typed on, compared with the window cell by cell.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"

# Each screen reached from the editor, after one change there.
reach_editor() { :; }
reach_prompt() {
  keys r
  wait_for "Enter Number of rounds (0 - 32767?):?"
  type_text 12
  wait_for "? 12"
}
reach_picker() {
  keys Enter
  wait_for "Ctrl-Enter=Edit DB Name"
}
reach_rename_field() {
  reach_picker
  keys C-j
  type_text Zz
  wait_for "Zz"
}
reach_viewer() {
  keys '?'
  wait_for "KOREDIT - THE WEAPON LOADOUT EDITOR FOR KOR"
  keys NPage
  wait_for "or name the folder on the command line:"
}
reach_menu() {
  keys Escape
  wait_for "Enter Choice"
}

# The window as screen_cells shows it with these rows of text from row 1
# in bright white on blue, the rest of the rows blank (and the empty line
# after the last row that screen_cells gives), the cursor hidden.
break_cells() {
  local row
  for ((row = 1; row <= WINDOW_ROWS + 1; row++)); do
    if [ "$row" -le $# ]; then
      printf '%s\n' "${!row}" | sed -e 's/  */{- 44 }&{97 44 }/g' -e 's/^/{97 44 }/'
    else
      echo
    fi
  done
  echo "cursor hidden"
}

while read -r screen rows; do
  what="Ctrl+C at the $screen at 80 x $rows"
  WINDOW_ROWS=$rows
  make_game
  start_koredit
  wait_for "Enter Choice"
  keys Enter
  wait_for "Helicopter:[1] Apache"
  keys Right
  wait_for " 1  │5016 "
  "reach_$screen"
  keys C-c
  wait_for "Hit any key to return to system"
  break_cells "*Break*" "Your 1 slot change is kept in kor.exe.unsaved.txt." "Hit any key to return to system" \
    >"$WORK/expected"
  poll cells_are "$WORK/expected" || {
    screen_cells | diff "$WORK/expected" - >&2 || true
    fail "$what: the break's screen differs"
  }
  keys x
  wait_exit
  [ "$(exit_status)" = 1 ] || fail "$what: exit status $(exit_status)"
  assert_terminal_restored
  end_run
done <<'CASES'
editor 25
editor 24
viewer 25
viewer 24
prompt 24
picker 25
rename_field 24
menu 25
CASES
echo "break screens end-to-end: passed"
