#!/usr/bin/env bash
# A short session at 80 x 24 for a terminal type, sourced by the runs that
# try each type: the menu, the Black Hawk with its help block, the weapon
# list with its help box, the README viewer, then Esc Q with the terminal
# given back. Needs lib.sh sourced with WINDOW_ROWS=24.

session_at_24() {
  local term=$1
  start_at_menu "$term"
  row 10 | grep -qF "Enter Choice: [Esc/Q/R/Enter]" || fail "$term: the menu's prompt row"
  keys Enter
  wait_for "Helicopter:[1] Apache"
  keys + End
  wait_for "Helicopter:[2] Black Hawk"
  row 17 | grep -qF " 13 " || fail "$term: the Black Hawk's row 13 on screen row 17"
  row 21 | grep -qF "[Enter] Bring up DB" || fail "$term: the help block's last line on row 21"
  keys Enter
  wait_for "Ctrl-Enter=Edit DB Name"
  row 23 | grep -qF "Ctrl-Enter=Edit DB Name" || fail "$term: the help box's text on row 23"
  row 22 | grep -qF "[ 20]" || fail "$term: entry 20 ends the page on row 22"
  keys Escape '?'
  wait_for "KOREDIT - THE WEAPON LOADOUT EDITOR FOR KOR"
  [ -z "$(row 24 | tr -d ' ')" ] || fail "$term: the row under the viewer's window"
  keys Escape
  wait_for "Helicopter:[2] Black Hawk"
  keys Escape
  wait_for "Enter Choice"
  quit_without_saving
  expect_clean_end
  cmp -s "$GAME/kor.exe" "$WORK/kor.orig" || fail "$term: kor.exe changed"
  end_run
}
