# Windows of other sizes than 80 x 25: one short in either direction is too
# small as well, keys typed while the note shows are dropped, a larger one
# shows the screen at its top left; SIGTERM and a break while the note shows
# end koredit as they do on any screen.
source "$(dirname "$0")/lib.sh" "$@"

# At the menu: sizes one short in either direction are too small as well,
# keys typed while the note shows are dropped (a Q would have asked to
# save), and a window larger than 80 x 25 shows the screen at its top left
# with nothing beside or below it.
start_at_menu
screen_cells > "$WORK/menu"
screen_text > "$WORK/menu.text"
resize_window 79 25
wait_for "koredit needs a terminal of 80 x 25; this one is 79 x 25."
resize_window 80 24
wait_for "this one is 80 x 24."
keys_taken Q
resize_window 80 25
wait_for_cells "$WORK/menu"
resize_window 40 10
wait_for "this one is 40 x 10."
resize_window 100 30
menu_at_top_left() { screen_text | head -25 | cmp -s - "$WORK/menu.text"; }
poll menu_at_top_left || true
screen_text | head -25 | diff "$WORK/menu.text" - >&2 || fail "the menu at 100 x 30"
[ -z "$(screen_text | sed -n '26,$p' | tr -d ' \n')" ] || fail "rows below 25 not blank"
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

# At 80 x 24 the note says how to get out, and a break, by Ctrl+C or by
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
  resize_window 80 24
  wait_for "koredit needs a terminal of 80 x 25; this one is 80 x 24. Make it larger, or"
  wait_for "press Ctrl+C to quit."
  if [ "$how" = INT ]; then send_signal INT; else keys C-c; fi
  wait_exit
  expect_ending "exit 1"
  grep -qxF "koredit: *Break*" "$WORK/stderr" || fail "$how at 80 x 24: stderr: $(cat "$WORK/stderr")"
  assert_terminal_restored
  assert_nothing_written
  end_run
done
echo "terminal size end-to-end: passed"
