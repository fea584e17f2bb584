#!/usr/bin/env bash
# Saves that fail in a folder where nothing may be written: each shows the
# failure, then "Q=quit, your edits are kept in ...": another key goes back
# to the menu, Q keeps the edits (in the user's state folder, as the game
# folder refuses them) and leaves with status 1, the reason and where the
# edits went on standard error and nothing on standard output; nothing is
# written in the game folder and the terminal is given back.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"
# shellcheck source=list_steps.sh
source "$(dirname "$0")/list_steps.sh"

FAILED_SAVE_PROMPT="Q=quit, your edits are kept in $WORK/state/koredit/"
export XDG_STATE_HOME=$WORK/state

# A folder where nothing may be written, its WEAP.DB and kor.exe read-only
# too (run as an ordinary user: root may write anywhere). Esc Q fails on
# WEAP.DB when it has something to write (a weapon renamed), Q S on
# kor.exe; the words of the failure are the file layer's, the reason names
# the file. (With nothing to write, Esc Q ends well there: see
# read_only_folder.)
mkdir "$WORK/state"
run_as_an_ordinary_user
[ "$(id -u)" != 0 ] || chown 65534:65534 "$WORK/state"
while IFS='|' read -r first second file; do
  make_game
  zero_slot_records
  seal_game_folder
  start_koredit_watched
  wait_for "Enter Choice"
  rename_weapon_1 Renamed
  keys r
  for answer in Escape Q; do
    keys "$first"
    wait_for "Anything else goes to main menu."
    keys "$second"
    wait_for_choice ": $file"
    keys "$answer"
    [ "$answer" = Q ] || wait_for "Enter Choice"
  done
  wait_exit
  expect_ending "exit 1"
  grep -q "^koredit: $file was not saved: [A-Z]" "$WORK/stderr" || fail "stderr: $(cat "$WORK/stderr")"
  grep -q "^koredit: the unsaved slot changes and renames are in $WORK/state/koredit/.*kor.exe.unsaved.txt (the game folder refused them: " \
    "$WORK/stderr" || fail "stderr: $(cat "$WORK/stderr")"
  assert_terminal_restored
  ! screen_text | grep -qF "koredit:" || fail "standard output: $(screen_text | grep -F koredit:)"
  assert_nothing_written
  [ "$(entries "$WORK/state/koredit" | wc -l)" = 1 ] || fail "kept: $(entries "$WORK/state/koredit")"
  rm -f "$WORK/state/koredit/"*
  chmod 755 "$GAME"
  end_run
done <<'CASES'
Escape|q|WEAP.DB
Q|s|kor.exe
CASES
echo "read-only save end-to-end: passed"
