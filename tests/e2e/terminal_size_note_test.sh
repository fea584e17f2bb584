#!/usr/bin/env bash
# The size note at the menu: a window of 80 x 23 or 79 x 25 is too small,
# keys typed while the note shows are dropped, a larger window shows the
# screen centred; a signal or a break while the note shows ends koredit
# with the terminal given back and nothing written.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"

# At the menu: sizes one short in either direction are too small as well,
# keys typed while the note shows are dropped (a Q would have asked to
# save), and a window larger than 80 x 25 shows the screen centred, with
# nothing around it.
start_at_menu
screen_cells > "$WORK/menu"
screen_text | sed 's/ *$//' > "$WORK/menu.text"
resize_window 79 25
wait_for "koredit needs a terminal of 80 x 24; this one is 79 x 25."
resize_window 80 23
wait_for "this one is 80 x 23."
keys_taken Q
resize_window 80 25
wait_for_cells "$WORK/menu"
resize_window 40 10
wait_for "this one is 40 x 10."
resize_window 100 30
# Rows 3 to 27 and columns 11 to 90 of the window.
centred() { screen_text | sed -n '3,27p' | sed -E 's/^ {10}//; s/ *$//'; }
for ((i = 0; i < 100; i++)); do
  centred | cmp -s - "$WORK/menu.text" && break
  sleep 0.1
done
centred | diff "$WORK/menu.text" - >&2 || fail "the menu at 100 x 30"
[ -z "$(screen_text | sed -n '1,2p;28,$p' | tr -d ' \n')" ] || fail "rows above or below the screen not blank"
screen_text | grep -qE '^ {0,9}[^ ]' && fail "columns left of the screen not blank"
resize_window 80 25
wait_for_cells "$WORK/menu"
quit_without_saving
expect_clean_end
end_run

# A SIGTERM while the note shows still ends koredit by the signal, the
# terminal given back and nothing written.
make_game
record_files
start_koredit_watched
wait_for "Enter Choice"
resize_window 40 10
wait_for "this one is 40 x 10."
send_signal TERM
wait_exit
expect_ending "signal 15"
assert_terminal_restored
assert_nothing_written
end_run

# At 80 x 23 the note says how to get out, and a break, by Ctrl+C or by
# SIGINT, with nothing unsaved ends koredit at once, as a break does:
# "*Break*" on standard error, status 1, the terminal given back and nothing
# written. (With a slot change unsaved, see break_keeps_edits.)
for how in C-c INT; do
  make_game
  record_files
  start_koredit_watched
  wait_for "Enter Choice"
  keys Enter
  wait_for "Helicopter:[1] Apache"
  resize_window 80 23
  wait_for "koredit needs a terminal of 80 x 24; this one is 80 x 23. Make it larger, or"
  wait_for "press Ctrl+C to quit."
  if [ "$how" = INT ]; then send_signal INT; else keys C-c; fi
  wait_exit
  expect_ending "exit 1"
  grep -qxF "koredit: *Break*" "$WORK/stderr" || fail "$how at 80 x 23: stderr: $(cat "$WORK/stderr")"
  assert_terminal_restored
  assert_nothing_written
  end_run
done
echo "terminal size note end-to-end: passed"
