# The window shrunk to 40 x 10 on each screen shows the size koredit needs;
# grown back to 80 x 25 it shows the screen exactly as before (every cell,
# its colours and the cursor), and the screen goes on working. A window of
# 80 x 23 or 79 x 25 is too small, and a larger one shows the screen centred.
source "$(dirname "$0")/lib.sh" "$@"

# Shrinks the window, waits for the note, grows it back and compares.
shrink_and_grow() {
  screen_cells > "$WORK/before"
  resize_window 40 10
  wait_for "koredit needs a terminal of 80 x 24;"
  wait_for "this one is 40 x 10."
  resize_window 80 25
  wait_for_cells "$WORK/before"
}

# Each screen: how to get there, then how to check it still works and get
# back to the menu.
reach_menu() { :; }
leave_menu() { keys r; }

reach_editor() {
  keys Enter
  wait_for "Helicopter:[1] Apache"
}
leave_editor() {
  keys Down Down Right
  wait_for " 3  │5236 "
  keys Escape
}

reach_picker() {
  reach_editor
  keys Enter
  wait_for "Ctrl-Enter=Edit DB Name"
}
leave_picker() {
  keys Down Down
  wait_for "║[  3] Unknown Item"
  keys Enter
  wait_for " 1  │4664 "
  keys Escape
}

reach_prompt() {
  reach_editor
  keys r
  wait_for "Enter Number of rounds (0 - 32767?):?"
  type_text 12
  wait_for "? 12"
}
leave_prompt() {
  type_text 3
  keys Enter
  wait_for " 1  │4972        123 "
  keys Escape
}

reach_viewer() {
  keys '?'
  wait_for "KOREDIT - THE WEAPON LOADOUT EDITOR FOR KOR"
  keys NPage
  wait_for "or name the folder on the command line:"
}
leave_viewer() {
  keys Home
  wait_for "KOREDIT - THE WEAPON LOADOUT EDITOR FOR KOR"
  keys Escape
}

for screen in menu editor picker prompt viewer; do
  start_at_menu
  "reach_$screen"
  shrink_and_grow
  "leave_$screen"
  wait_for "Enter Choice"
  quit_without_saving
  expect_clean_end
  end_run
done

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
keys Q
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
# SIGINT, ends koredit at once, as a break does: "*Break*" on standard error,
# status 1, the terminal given back and nothing written, an edit in the
# editor included.
for how in C-c INT; do
  make_game
  record_files
  start_koredit_watched
  wait_for "Enter Choice"
  keys Enter
  wait_for "Helicopter:[1] Apache"
  keys Right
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
echo "terminal resize end-to-end: passed"
