#!/usr/bin/env bash
# The break's screen, Ctrl+C typed on each screen with slot changes not
# saved, at 80 x 25 and at 80 x 24: the window cleared in the normal
# colours, "*Break*", where the changes went (the game folder was given as a
# full path) and the command that applies them, broken at blanks into rows,
# the key, and nothing of the screen it was typed on, compared with the
# window cell by cell.
# shellcheck source=signals.sh
source "$(dirname "$0")/signals.sh" "$@"

# The screens as the signal runs reach them from the menu (the rounds
# prompt, with an answer half typed, for the prompt), and the rename field.
reach_rounds_prompt() { reach_prompt HUP; }
reach_rename_field() {
  reach_picker
  keys C-j
  type_text Zz
  wait_for "Zz"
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
  # R at the menu gives the zeroed slots their defaults (29 of them not
  # empty), none of them saved.
  make_game
  zero_slot_records
  start_koredit
  wait_for "Enter Choice"
  keys r
  wait_for "R set all forty slots"
  "reach_$screen"
  keys C-c
  wait_for "Hit any key to return to system"
  kept="Your 29 slot changes are kept in $GAME/kor.exe.unsaved.txt; apply them with: koredit --import $GAME/kor.exe.unsaved.txt $GAME"
  mapfile -t kept_rows < <(python3 -c 'import sys, textwrap; print("\n".join(textwrap.wrap(sys.argv[1], 80, break_on_hyphens=False)))' "$kept")
  break_cells "*Break*" "${kept_rows[@]}" "Hit any key to return to system" >"$WORK/expected"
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
rounds_prompt 24
picker 25
rename_field 24
menu 25
CASES
echo "break screens end-to-end: passed"
