#!/usr/bin/env bash
# Saves that fail in a folder where nothing may be written: each shows the
# failure, then "Q=quit without saving, Anything else goes to main menu.":
# another key goes back to the menu, Q leaves at once with status 1, the
# reason on standard error and nothing on standard output; nothing is
# written and the terminal is given back.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"

# A folder where nothing may be written, its WEAP.DB and kor.exe read-only
# too (run as an ordinary user: root may write anywhere). Esc Q fails on
# WEAP.DB when it has something to write (here its lines stand in another
# order than koredit writes them), Q S on kor.exe; the words of the failure
# are the file layer's, the reason names the file. (With nothing to write,
# Esc Q ends well there: see read_only_folder.)
if [ "$(id -u)" = 0 ]; then
  LAUNCH_PREFIX=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  chmod 755 "$WORK"
fi
while IFS='|' read -r first second file; do
  make_game
  zero_slot_records
  tac "$GAME/WEAP.DB" >"$WORK/weap.reversed" && cat "$WORK/weap.reversed" >"$GAME/WEAP.DB"
  chmod 444 "$GAME/WEAP.DB" "$GAME/kor.exe"
  chmod 555 "$GAME"
  record_files
  start_koredit_watched
  wait_for "Enter Choice"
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
  assert_terminal_restored
  ! screen_text | grep -qF "koredit:" || fail "standard output: $(screen_text | grep -F koredit:)"
  assert_nothing_written
  chmod 755 "$GAME"
  end_run
done <<'CASES'
Escape|q|WEAP.DB
Q|s|kor.exe
CASES
echo "read-only save end-to-end: passed"
